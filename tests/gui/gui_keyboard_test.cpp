// The keyboard in both windows: the drawing's keys heard from the main window, Esc stopping a run
// from either window, the editing keys of number fields, and Esc on the command line.
#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <vector>

#include "cad/dxf_io.h"
#include "cad/scripted_interaction.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

class Keyboard : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        // A copy, so that Ctrl+S never writes the samples.
        copy = folder / "box.dxf";
        fs::copy_file(Samples() / "box_r2000.dxf", copy);
        ASSERT_EQ(session->drawing_window->OpenFile(copy), "");
        session->Show();
        QApplication::processEvents();
        AcquireBuilding();
    }
    std::size_t Entities() const { return session->cad->document()->drawing().model_space.size(); }
    void ActivateMain() {
        session->main_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(session->main_window.get()));
    }
    fs::path copy;
};

TEST_F(Keyboard, SaveUndoAndRedoWorkFromTheMainWindow) {
    const std::size_t before = Entities();
    Widget<QAbstractButton>("Button3")->click();
    const std::size_t drawn = Entities();
    ASSERT_GT(drawn, before);
    ActivateMain();
    // The focus on a button, not in an edit field that keeps Ctrl+Z for its own text.
    Widget<QAbstractButton>("Button2")->setFocus();

    QTest::keyClick(session->main_window.get(), Qt::Key_S, Qt::ControlModifier);
    cad::Drawing saved = cad::EmptyDrawing();
    cad::LoadDxf(copy, saved);
    EXPECT_EQ(saved.model_space.size(), drawn) << "Ctrl+S saved the drawing to its own file";

    QTest::keyClick(session->main_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Entities(), before);
    QTest::keyClick(session->main_window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Entities(), drawn);
}

// Esc is pressed at the run's first pump of events, in the window named by the case. The pump is
// throttled, so a fast run may have drawn a line or two by then: what counts is that it stops short.
TEST_F(Keyboard, EscStopsARunningDiagramFromEitherWindow) {
    std::vector<std::size_t> stopped_runs;
    for (const bool in_drawing_window : {false, true}) {
        SCOPED_TRACE(in_drawing_window ? "drawing window" : "main window");
        QWidget* target = in_drawing_window ? static_cast<QWidget*>(session->drawing_window.get())
                                            : static_cast<QWidget*>(session->main_window.get());
        target->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(target));
        const std::size_t before = Entities();
        bool pressed_while_running = false;
        Later([&] {
            pressed_while_running = session->main_window->Running();
            QTest::keyClick(in_drawing_window ? session->drawing_window->canvas() : target, Qt::Key_Escape);
        });
        Widget<QAbstractButton>("Button6")->click();
        EXPECT_TRUE(pressed_while_running);
        stopped_runs.push_back(Entities() - before);
        EXPECT_TRUE(
            session->drawing_window->log()->toPlainText().contains(QStringLiteral("中止しました: 等時間日影図")));
        EXPECT_TRUE(Widget<QAbstractButton>("Button6")->isEnabled()) << "the buttons are back after the stop";
    }
    // Without a run Esc does nothing to the next one.
    ActivateMain();
    QTest::keyClick(session->main_window.get(), Qt::Key_Escape);
    const std::size_t before = Entities();
    Widget<QAbstractButton>("Button6")->click();
    const std::size_t whole_run = Entities() - before;
    EXPECT_GT(whole_run, 0u);
    for (const std::size_t drawn : stopped_runs)
        EXPECT_LT(drawn, whole_run) << "a stopped run drew less than a whole one";
}

TEST_F(Keyboard, NumberFieldsTakeSelectAllCopyPasteAndUndo) {
    ActivateMain();
    auto* start = Widget<QLineEdit>("Edit2");
    start->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("9a.5\nsecond line"));
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(start->text(), QStringLiteral("9.5")) << "the filter keeps what the field could have typed";
    EXPECT_EQ(session->form.Edit2.text, "9.5");

    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(start, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("9.5"));

    QTest::keyClick(start, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(start->text(), QStringLiteral("8.0"));
    EXPECT_EQ(session->form.Edit2.text, "8.0") << "the undone text reaches the model";

    // A paste of nothing the field takes leaves it as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(start->text(), QStringLiteral("8.0"));
}

TEST_F(Keyboard, AfterAMessageAboutAFieldTheCursorIsInItOnItsTab) {
    ActivateMain();
    session->form.Edit4.text = "4,0";  // the plane height of the first tab
    session->form.PageControl1.active_page = 1;
    session->main_window->Refresh();
    Widget<QAbstractButton>("Button6")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(session->main_window->tabs()->currentIndex(), 0);
    auto* plane = Widget<QLineEdit>("Edit4");
    EXPECT_TRUE(plane->hasFocus());
    EXPECT_EQ(plane->selectedText(), QStringLiteral("4,0")) << "typing replaces the faulty value";

    // A message about something else leaves the focus where it is.
    session->form.Edit4.text = "4.0";
    session->main_window->Refresh();
    auto* interval = Widget<QLineEdit>("Edit11");
    interval->setFocus();
    messages.clear();
    session->main_window->Act([&] { session->ui.MessageBox("Form1", "VELSORN 2011", "建物データがありません．"); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(interval->hasFocus());
}

TEST_F(Keyboard, EscClearsTheCommandLineAndGivesTheFocusToTheDrawing) {
    DrawingWindow& w = *session->drawing_window;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A pick waits; the user types half an answer, then gives up with Esc.
    bool cancelled = false;
    Later([&] {
        w.input()->setFocus();
        QTest::keyClicks(w.input(), QStringLiteral("12,"));
        QTest::keyClick(w.input(), Qt::Key_Escape);
    });
    try {
        w.GetPoint("点を指示: ", std::nullopt);
    } catch (const std::exception&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(w.input()->text().isEmpty()) << "nothing typed is left for the next request";
    EXPECT_TRUE(w.canvas()->hasFocus());

    // Without a request: the text goes all the same.
    QTest::keyClicks(w.input(), QStringLiteral("LINE"));
    QTest::keyClick(w.input(), Qt::Key_Escape);
    EXPECT_TRUE(w.input()->text().isEmpty());
}

}  // namespace
}  // namespace velsorn::gui

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

// The row of sky maps shows "k / N" on the bar while it runs, and Esc (here in the drawing window,
// which has the focus after the centre was picked) ends it after the map in hand; the bar is
// empty again afterwards.
TEST_F(GuiWindows, TheRowOfSkyMapsCountsOnTheBarAndEscStopsIt) {
    ASSERT_EQ(session->drawing_window->OpenFile(Samples() / "tower_r2018.dxf"), "");
    session->Show();
    QApplication::processEvents();
    session->main_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(session->main_window.get()));
    session->ui.pump_interval = std::chrono::milliseconds(0);  // every pump is seen
    auto user = std::make_shared<cad::ScriptedInteraction>();
    session->cad->SetInteraction(user);
    user->AnswerSelectLayers({"BUILDING"});
    Widget<QAbstractButton>("Button2")->click();
    user->AnswerSelectLayers({"POINTS"});
    Widget<QAbstractButton>("Button16")->click();
    Widget<QAbstractButton>("Button9")->click();
    user->AnswerPoint({0, -60000, 0});
    QStringList shown;
    session->ui.after_events = [&, refresh = session->ui.after_events] {
        refresh();
        const QString bar = QString::fromStdString(session->form.ProgressBar1.text);
        // The second map is about to start: the user has seen enough.
        if (bar.endsWith(QStringLiteral("2 / 4")) && !shown.contains(bar))
            QTest::keyClick(session->drawing_window->canvas(), Qt::Key_Escape);
        shown << bar;
    };
    const auto maps = [&] {
        std::size_t n = 0;
        for (const cad::Entity& e : session->cad->document()->drawing().model_space) {
            const auto* t = std::get_if<cad::TextGeom>(&e.geom);
            n += t && t->text.rfind("天空率 = ", 0) == 0;
        }
        return n;
    };
    Widget<QAbstractButton>("Button18")->click();
    session->cad->SetInteraction(session->drawing_window->interaction());
    EXPECT_TRUE(shown.contains(QStringLiteral("天空図一括作図  1 / 4"))) << shown.join('|').toStdString();
    EXPECT_EQ(maps(), 1u) << "the first map was drawn, the rest not";
    EXPECT_EQ(session->form.ProgressBar1.position, 0);
    EXPECT_EQ(session->form.ProgressBar1.text, "");
}

}  // namespace
}  // namespace velsorn::gui
