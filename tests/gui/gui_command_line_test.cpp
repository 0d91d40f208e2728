// Typed input on the drawing window's command line, through real key events: answers at every
// kind of prompt, unknown commands told, and undo and redo from the keyboard.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "cad/scripted_interaction.h"
#include "cad/selection.h"
#include "host/host_error.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

class CommandLine : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        session->Show();
        QApplication::processEvents();
    }
    // Typed as a user types: the keys go to the canvas (which has the focus while the CAD waits)
    // and move on to the command line; Enter there answers.
    void Type(const QString& text) {
        DrawingWindow& w = *session->drawing_window;
        QTest::keyClicks(w.canvas(), text);
        QTest::keyClick(w.input(), Qt::Key_Return);
    }
    std::size_t Entities() const { return session->cad->document()->drawing().model_space.size(); }
    bool Logged(const QString& text) const { return session->drawing_window->log()->toPlainText().contains(text); }
};

TEST_F(CommandLine, NumberTypedAtTheTrueNorthPromptIsTheAngle) {
    Later([&] { Type("80"); });
    Widget<QAbstractButton>("SpeedButton1")->click();
    EXPECT_EQ(session->form.Edit12.text.substr(0, 5), "80.00");
    EXPECT_EQ(session->drawing_window->waiting(), DrawingWindow::Request::None);

    // A word that is no answer says so and keeps waiting; a point then answers.
    Later([&] {
        Type("north");
        EXPECT_TRUE(Logged("角度 (度) または点 X,Y"));
        EXPECT_EQ(session->drawing_window->waiting(), DrawingWindow::Request::Angle);
        Type("0,0");
        Type("-10,0");
    });
    Widget<QAbstractButton>("SpeedButton1")->click();
    EXPECT_EQ(session->form.Edit12.text.substr(0, 3), "180");
}

TEST_F(CommandLine, SelectionPromptTakesAllWindowCrossingAndPoints) {
    DrawingWindow& w = *session->drawing_window;
    const cad::Drawing& d = session->cad->document()->drawing();
    using Mode = host::ScreenSelection::Mode;

    Later([&] {
        Type("all");
        Type("");
    });
    auto chosen = w.SelectObjects("オブジェクトを選択: ");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].mode, Mode::All);
    EXPECT_EQ(cad::ResolveScreenSelection(d, chosen[0], {}).size(), d.model_space.size());

    // Typed boxes, with their corners typed or clicked.
    Later([&] {
        Type("c -1e6,-1e6 1e6,1e6");
        Type("W");
        QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, QPoint(w.canvas()->width() - 2, w.canvas()->height() - 2));
        Type("");
    });
    chosen = w.SelectObjects("オブジェクトを選択: ");
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].mode, Mode::Crossing);
    EXPECT_EQ(cad::ResolveScreenSelection(d, chosen[0], {}).size(), d.model_space.size());
    EXPECT_EQ(chosen[1].mode, Mode::Window);
    EXPECT_EQ(cad::ResolveScreenSelection(d, chosen[1], {}).size(), d.model_space.size());

    Later([&] {
        Type("everything");
        EXPECT_TRUE(Logged("ALL, WINDOW (W), CROSSING (C)"));
        QTest::keyClick(w.canvas(), Qt::Key_Escape);
    });
    EXPECT_THROW(w.SelectObjects("オブジェクトを選択: "), host::HostError);
}

TEST_F(CommandLine, UnknownCommandIsToldAndUndoRedoWorkFromTheKeyboard) {
    DrawingWindow& w = *session->drawing_window;
    Type("nosuchcommand");
    EXPECT_TRUE(Logged("未知のコマンド"));
    EXPECT_EQ(w.waiting(), DrawingWindow::Request::None);

    // A step of the drawing, then undo and redo from the keys, as the window receives them.
    const std::size_t before = Entities();
    session->cad->document()->AddEntity(cad::kModelSpace, cad::Entity{});
    session->cad->document()->EndStep();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.input(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Entities(), before);
    QTest::keyClick(w.canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Entities(), before + 1);
    QTest::keyClick(w.input(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Logged("やり直す操作はありません"));
}

TEST_F(CommandLine, TypedUndoAsksItsCountAndEnterAnswers) {
    DrawingWindow& w = *session->drawing_window;
    const std::size_t before = Entities();
    session->cad->document()->AddEntity(cad::kModelSpace, cad::Entity{});
    session->cad->document()->EndStep();
    Later([&] {
        EXPECT_EQ(w.waiting(), DrawingWindow::Request::Text);
        Type("");
    });
    Type("undo");
    EXPECT_EQ(w.waiting(), DrawingWindow::Request::None);
    EXPECT_EQ(Entities(), before);
}

// A run of the main window pumps events while it draws: what is typed meanwhile must neither
// change the drawing under it nor leave it waiting for text.
TEST_F(CommandLine, TypedCommandsAndUndoWaitWhileARunDraws) {
    DrawingWindow& w = *session->drawing_window;
    AcquireBuilding();

    int frames = 0;
    session->form.Wait = [&](int) {
        if (++frames == 1) {
            Type("undo");
            QTest::keyClick(w.canvas(), Qt::Key_Z, Qt::ControlModifier);
            w.UndoStep();
        }
        QApplication::processEvents();
    };
    const std::size_t before = Entities();
    Widget<QAbstractButton>("Button17")->click();
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(Logged("作図の実行中です"));
    EXPECT_EQ(Entities(), before) << "the animation erased its frames, nothing was undone under it";
    EXPECT_EQ(w.waiting(), DrawingWindow::Request::None);
}

}  // namespace
}  // namespace velsorn::gui
