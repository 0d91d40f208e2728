// The two windows on Qt's offscreen platform: buttons run the model's handlers and the widgets
// follow, key filters act on typed keys, the drawing window answers the CAD's requests from
// mouse and keyboard, and both windows paint something.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "cad/dxf_io.h"
#include "cad/scripted_interaction.h"
#include "cad/selection.h"
#include "core/angles.h"
#include "gui/gui_session.h"
#include "host/host_error.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

int CountNotColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) ++n;
    return n;
}

TEST_F(GuiWindows, AcquireThenHourlyDiagramThroughTheButtonsAndBothWindowsPaint) {
    auto user = std::make_shared<cad::ScriptedInteraction>();
    session->cad->SetInteraction(user);
    user->AnswerSelectLayers({"BUILDING"});
    session->Show();

    auto* hourly = Widget<QPushButton>("Button3");
    ASSERT_NE(hourly, nullptr);
    EXPECT_FALSE(hourly->isEnabled());
    Widget<QPushButton>("Button2")->click();
    EXPECT_FALSE(session->form.BuildingEdges.empty());
    EXPECT_TRUE(hourly->isEnabled()) << "the widget follows the model after the handler";
    EXPECT_TRUE(Widget<QPushButton>("Button17")->isEnabled());
    // The preview picture is drawn and shown.
    const QPixmap preview = Widget<QLabel>("Image2")->pixmap();
    EXPECT_FALSE(preview.isNull());

    const std::size_t before = session->cad->document()->drawing().model_space.size();
    hourly->click();
    const auto& entities = session->cad->document()->drawing().model_space;
    EXPECT_GT(entities.size(), before);
    const bool on_layer =
        std::any_of(entities.begin(), entities.end(), [](const cad::Entity& e) { return e.layer == "SORN_JIKOKU"; });
    EXPECT_TRUE(on_layer);
    EXPECT_TRUE(messages.empty()) << messages.front();

    session->drawing_window->Fit();
    const QImage main = session->main_window->grab().toImage();
    const QImage drawing = session->drawing_window->grab().toImage();
    ASSERT_FALSE(main.isNull());
    ASSERT_FALSE(drawing.isNull());
    EXPECT_TRUE(main.save(QString::fromStdString((folder / "main.png").string())));
    EXPECT_TRUE(drawing.save(QString::fromStdString((folder / "drawing.png").string())));
    if (const char* keep = std::getenv("VELSORN_GUI_SHOTS")) {
        main.save(QString::fromStdString((fs::path(keep) / "main.png").string()));
        drawing.save(QString::fromStdString((fs::path(keep) / "drawing.png").string()));
        for (int page = 1; page < session->main_window->tabs()->count(); ++page) {
            session->main_window->tabs()->setCurrentIndex(page);
            session->main_window->grab().save(
                QString::fromStdString((fs::path(keep) / ("main" + std::to_string(page) + ".png")).string()));
        }
    }
    EXPECT_GT(CountNotColour(main, main.pixel(main.width() / 2, main.height() - 2)), 1000);
    // The canvas shows the building and the diagram: many pixels differ from its background.
    const QImage canvas = session->drawing_window->canvas()->grab().toImage();
    EXPECT_GT(CountNotColour(canvas, canvas.pixel(1, 1)), 200);
}

TEST_F(GuiWindows, KeysTypedIntoEditsGoThroughTheirFilters) {
    session->Show();
    auto* latitude = Widget<QLineEdit>("Edit3");
    ASSERT_NE(latitude, nullptr);
    latitude->setFocus();
    latitude->setCursorPosition(latitude->text().size());
    QTest::keyClicks(latitude, "a5-");
    EXPECT_EQ(latitude->text(), "365");
    EXPECT_EQ(session->form.Edit3.text, "365");

    auto* north = Widget<QLineEdit>("Edit12");
    north->setCursorPosition(0);
    QTest::keyClicks(north, "-x");
    EXPECT_EQ(session->form.Edit12.text, "-90.0");
    EXPECT_EQ(north->text(), "-90.0");

    // Enter in the latitude moves on to the minutes, as the filter says.
    latitude->setFocus();
    QTest::keyClick(latitude, Qt::Key_Return);
    EXPECT_EQ(session->form.FocusedControl, "Edit5");

    // Fields without a filter take anything.
    auto* layer = Widget<QLineEdit>("Edit27");
    layer->setCursorPosition(layer->text().size());
    QTest::keyClicks(layer, "_x");
    EXPECT_EQ(session->form.Edit27.text, "SORN_JIKOKU_x");
}

TEST_F(GuiWindows, CheckBoxesAndSpinnersWriteIntoTheModel) {
    auto* rotate = Widget<QCheckBox>("CheckBox10");
    ASSERT_NE(rotate, nullptr);
    rotate->click();
    EXPECT_FALSE(session->form.CheckBox10.checked);
    // A spinner with an edit moves its position, and the edit shows it.
    const int before = session->form.UpDown5.position;
    auto* smoothing = Widget<QLineEdit>("Edit9");
    QWidget* row = smoothing->parentWidget();
    const auto arrows = row->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    arrows[1]->click();
    EXPECT_EQ(session->form.UpDown5.position, before + 1);
    EXPECT_EQ(smoothing->text().toStdString(), std::to_string(before + 1));
}

TEST_F(GuiWindows, DrawingWindowAnswersPointsAnglesSelectionsAndEscape) {
    DrawingWindow& w = *session->drawing_window;
    session->Show();
    QApplication::processEvents();  // the layout settles before the view is read
    QWidget* canvas = w.canvas();
    const QPointF at(100, 80);
    const Point2 expected = w.view().Unmap(at);

    Later([&] { QTest::mouseClick(canvas, Qt::LeftButton, {}, at.toPoint()); });
    const TAcadPoint p = w.GetPoint("点を指示: ", std::nullopt);
    EXPECT_NEAR(static_cast<double>(p.x), expected.x, 1e-6);
    EXPECT_NEAR(static_cast<double>(p.y), expected.y, 1e-6);

    // Without a base point an angle takes two clicks; here straight up on the screen.
    Later([&] {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 40));
    });
    EXPECT_NEAR(w.GetAngle("角度: ", std::nullopt), kPiDouble / 2, 1e-9);

    // Typed input: a point as X,Y and an angle in degrees.
    Later([&] { w.Submit("12.5,-3"); });
    const TAcadPoint typed = w.GetPoint("点: ", std::nullopt);
    EXPECT_DOUBLE_EQ(static_cast<double>(typed.x), 12.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(typed.y), -3.0);

    // A drag from left to right over the whole canvas is a window holding the building.
    Later([&] {
        SendMouse(canvas, QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseMove, QPointF(canvas->width() - 2, canvas->height() - 2), Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseButtonRelease, QPointF(canvas->width() - 2, canvas->height() - 2), Qt::NoButton);
        QTest::keyClick(canvas, Qt::Key_Return);
    });
    const auto selection = w.SelectObjects("オブジェクトを選択: ");
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].mode, host::ScreenSelection::Mode::Window);
    EXPECT_EQ(cad::ResolveScreenSelection(session->cad->document()->drawing(), selection[0], {}).size(), 1u);

    // Escape cancels, and Enter where a point is required cancels too.
    Later([&] { QTest::keyClick(canvas, Qt::Key_Escape); });
    try {
        w.GetPoint("点: ", std::nullopt);
        ADD_FAILURE() << "Escape answered a point";
    } catch (const host::HostError& e) {
        EXPECT_TRUE(e.cancelled());
    }
    Later([&] { w.Submit(""); });
    EXPECT_THROW(w.GetInsertionPoint("挿入点: ", {}), host::HostError);
    EXPECT_EQ(w.waiting(), DrawingWindow::Request::None);
    EXPECT_NE(w.log()->toPlainText().indexOf("挿入点:"), -1) << "prompts are written on the command line";
}

TEST_F(GuiWindows, TrueNorthPickedInTheDrawingWindowFillsTheField) {
    session->Show();
    QWidget* canvas = session->drawing_window->canvas();
    // Two clicks in the drawing while the handler waits for them: a direction to the left.
    Later([&] {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(150, 100));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(50, 100));
    });
    qobject_cast<QAbstractButton*>(session->main_window->WidgetOf("SpeedButton1"))->click();
    EXPECT_EQ(session->form.Edit12.text.substr(0, 3), "180");
    EXPECT_EQ(Widget<QLineEdit>("Edit12")->text().toStdString(), session->form.Edit12.text);
    EXPECT_EQ(session->form.State, WindowState::Normal);
}

TEST_F(GuiWindows, ButtonsWithoutAHandlerAreDisabledAndSaySo) {
    // Every button with nothing behind it is greyed with the hint; none with a handler is.
    int unbuilt = 0;
    for (const auto& [name, ref] : session->form.Controls()) {
        const auto* button = std::get_if<Button*>(&ref);
        if (!button) continue;
        QWidget* w = session->main_window->WidgetOf(name);
        ASSERT_NE(w, nullptr) << name;
        if (session->form.HasHandler(name + "Click")) {
            EXPECT_EQ(w->isEnabled(), (*button)->enabled) << name;
            EXPECT_NE(w->toolTip(), "未実装") << name;
        } else {
            ++unbuilt;
            (*button)->enabled = true;  // even when the model would enable it
            session->main_window->Refresh();
            EXPECT_FALSE(w->isEnabled()) << name;
            EXPECT_EQ(w->toolTip(), "未実装") << name;
        }
    }
    RecordProperty("unbuilt_buttons", unbuilt);
}

TEST_F(GuiWindows, ClosingWritesTheSettingsFile) {
    session->form.Edit4.text = "7.5";
    EXPECT_EQ(session->Close(), "");
    ASSERT_TRUE(fs::exists(folder / "velsorn.ini"));
    AppPaths paths;
    paths.executable = folder / "velsorn";
    GuiSession again(paths, folder / "velsorn.ini");
    EXPECT_EQ(again.form.Edit4.text, "7.5");
    EXPECT_EQ(qobject_cast<QLineEdit*>(again.main_window->WidgetOf("Edit4"))->text(), "7.5");
    again.Close();
}

// The user's answers to the unsaved-drawing questions, counted; the drawing opened from a copy so
// that saving never writes the samples.
class UnsavedDrawing : public GuiWindows {
protected:
    using Answer = DrawingWindow::UnsavedAnswer;

    void SetUp() override {
        GuiWindows::SetUp();
        copy = folder / "box.dxf";
        fs::copy_file(Samples() / "box_r2000.dxf", copy);
        DrawingWindow& w = *session->drawing_window;
        ASSERT_EQ(w.OpenFile(copy), "");
        w.ask_unsaved = [this] {
            ++asked;
            return answer;
        };
        w.ask_save_path = [this]() -> std::optional<fs::path> {
            ++asked_path;
            return save_as;
        };
        w.ask_open_path = [this]() -> std::optional<fs::path> { return Samples() / "box_r2000.dxf"; };
        w.show_error = [this](const std::string& error) { errors.push_back(error); };
        session->Show();
    }

    // A step of the CAD, followed by the repaint the session makes after every step.
    void Draw() {
        session->cad->document()->AddEntity(cad::kModelSpace, cad::Entity{});
        session->drawing_window->DocumentChanged();
    }
    std::size_t Entities(const fs::path& file) {
        cad::Drawing d = cad::EmptyDrawing();
        cad::LoadDxf(file, d);
        return d.model_space.size();
    }

    fs::path copy;
    Answer answer = Answer::Cancel;
    std::optional<fs::path> save_as;
    int asked = 0, asked_path = 0;
    std::vector<std::string> errors;
};

TEST_F(UnsavedDrawing, ClosingEitherWindowAsksAndCancelKeepsEverythingOpen) {
    DrawingWindow& w = *session->drawing_window;
    EXPECT_FALSE(w.Modified());
    EXPECT_TRUE(w.close()) << "an unchanged drawing closes without a question";
    EXPECT_EQ(asked, 0);
    w.show();

    Draw();
    EXPECT_TRUE(w.Modified());
    EXPECT_TRUE(w.isWindowModified());
    const std::size_t drawn = session->cad->document()->drawing().model_space.size();
    for (QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(session->main_window.get())}) {
        asked = 0;
        EXPECT_FALSE(window->close());
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(session->cad->document()->drawing().model_space.size(), drawn);

    answer = Answer::Discard;
    EXPECT_TRUE(session->main_window->close());
    EXPECT_FALSE(session->main_window->isVisible());
    EXPECT_EQ(Entities(copy), drawn - 1) << "discarding writes nothing";
}

TEST_F(UnsavedDrawing, SaveWritesToTheDrawingsFileOrAsksForOne) {
    DrawingWindow& w = *session->drawing_window;
    Draw();
    answer = Answer::Save;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(asked_path, 0) << "an opened drawing is saved to its own file";
    EXPECT_EQ(Entities(copy), session->cad->document()->drawing().model_space.size());
    EXPECT_FALSE(w.Modified());

    // A change after the save, still within the same undo step, is noticed; so is an undo.
    Draw();
    EXPECT_TRUE(w.Modified());
    ASSERT_EQ(w.SaveFile(copy), "");
    ASSERT_TRUE(session->cad->document()->Undo());
    EXPECT_TRUE(w.Modified());

    // A new drawing has no file yet: the save dialog is asked, and cancelling it keeps the window.
    w.show();
    session->cad->NewDrawing();
    EXPECT_FALSE(w.Modified());
    Draw();
    asked = 0;
    EXPECT_FALSE(w.close());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(asked_path, 1);
    save_as = folder / "new.dxf";
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Entities(folder / "new.dxf"), 1u);

    // A save that fails is shown and the drawing stays.
    w.show();
    session->cad->NewDrawing();
    Draw();
    save_as = folder / "missing" / "new.dxf";
    EXPECT_FALSE(w.close());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(w.Modified());
}

// An R12 file with a block attribute (not loaded) and a SOLID (kept, but not safe to write back
// from R12 data): the report is shown once on opening, and the first lossy save of the drawing
// asks; a refusal writes nothing.
TEST_F(UnsavedDrawing, LossesAreShownOnOpeningAndAskedBeforeSaving) {
    DrawingWindow& w = *session->drawing_window;
    std::vector<std::vector<std::string>> shown, questions;
    bool allow = false;
    w.show_load_report = [&](const std::vector<std::string>& lines) { shown.push_back(lines); };
    w.confirm_lossy_save = [&](const std::vector<std::string>& lines) {
        questions.push_back(lines);
        return allow;
    };
    const fs::path r12 = folder / "old.dxf";
    std::ofstream(r12) << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                          "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n 70\n2\n 10\n0\n 20\n0\n"
                          "  0\nATTDEF\n  2\nTAG\n  0\nENDBLK\n  0\nENDSEC\n"
                          "  0\nSECTION\n  2\nENTITIES\n"
                          "  0\nINSERT\n  8\n0\n  2\nB\n 66\n1\n 10\n0\n 20\n0\n"
                          "  0\nATTRIB\n  8\n0\n  1\nv\n  2\nTAG\n  0\nSEQEND\n"
                          "  0\nSOLID\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n 12\n0\n 22\n1\n"
                          "  0\nENDSEC\n  0\nEOF\n";
    ASSERT_EQ(w.OpenFile(r12), "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].front().find("ATTRIB"), std::string::npos) << shown[0].front();

    const fs::path out = folder / "kept.dxf";
    EXPECT_NE(w.SaveFile(out), "");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].back().find("SOLID"), std::string::npos) << questions[0].back();
    EXPECT_FALSE(fs::exists(out));

    allow = true;
    EXPECT_EQ(w.SaveFile(out), "");
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(w.SaveFile(out), "");
    EXPECT_EQ(questions.size(), 2u) << "not asked again once the loss was accepted";
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(UnsavedDrawing, OpeningAnotherFileAsksFirst) {
    DrawingWindow& w = *session->drawing_window;
    Draw();
    const auto before = session->cad->document();
    w.OpenWithDialog();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(session->cad->document(), before) << "cancel keeps the changed drawing";

    answer = Answer::Discard;
    w.OpenWithDialog();
    EXPECT_EQ(asked, 2);
    EXPECT_NE(session->cad->document(), before);
    EXPECT_FALSE(w.Modified());
    EXPECT_TRUE(errors.empty());
}

TEST_F(UnsavedDrawing, DiscardingOnCloseIsAskedOnceForBothWindows) {
    Draw();
    answer = Answer::Discard;
    EXPECT_TRUE(session->main_window->close());
    EXPECT_TRUE(session->drawing_window->close());
    EXPECT_EQ(asked, 1);
}

TEST_F(UnsavedDrawing, SaveAsAddsTheExtensionAndTheDrawingFollowsItsNewFile) {
    DrawingWindow& w = *session->drawing_window;
    const std::size_t original = Entities(copy);
    Draw();
    save_as = folder / "plan";
    ASSERT_TRUE(w.SaveWithDialog());
    const fs::path plan = folder / "plan.dxf";
    ASSERT_TRUE(fs::exists(plan));
    EXPECT_EQ(session->cad->document()->name(), "plan.dxf");
    EXPECT_TRUE(w.windowTitle().contains("plan.dxf"));

    // 保存 on close and Ctrl+S write the new file, never the one the drawing was opened from.
    Draw();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.canvas(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Entities(plan), original + 2);
    EXPECT_FALSE(w.Modified());
    Draw();
    answer = Answer::Save;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(asked_path, 1);
    EXPECT_EQ(Entities(plan), original + 3);
    EXPECT_EQ(Entities(copy), original);
}

TEST_F(UnsavedDrawing, CancelledPickAndAcquisitionLeaveTheDrawingUnmodified) {
    DrawingWindow& w = *session->drawing_window;
    // A true-north pick cancelled with Escape.
    Later([&] { QTest::keyClick(w.canvas(), Qt::Key_Escape); });
    qobject_cast<QAbstractButton*>(session->main_window->WidgetOf("SpeedButton1"))->click();
    EXPECT_FALSE(w.Modified());
    AcquireBuilding();
    EXPECT_FALSE(w.Modified());
    // The animation draws frames and erases them again: the drawing ends as it was.
    session->form.Wait = nullptr;
    Widget<QPushButton>("Button17")->click();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(w.Modified());
    // A real change is one.
    Widget<QPushButton>("Button3")->click();
    EXPECT_TRUE(w.Modified());
}

}  // namespace
}  // namespace velsorn::gui
