// What the windows tell while and after a diagram runs: the phase and time left on the main
// window's progress bar, the end in the drawing window's history, and the whole diagram undone
// and redone by one key each.
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include "cad/scripted_interaction.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

class RunFeedback : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        session->Show();
        QApplication::processEvents();
        AcquireBuilding();
    }
    std::size_t Entities() const { return session->cad->document()->drawing().model_space.size(); }
    bool Logged(const QString& text) const { return session->drawing_window->log()->toPlainText().contains(text); }
};

TEST_F(RunFeedback, TheBarNamesThePhaseTheHistoryTheEndAndOneKeyUndoesTheDiagram) {
    auto* bar = Widget<QProgressBar>("ProgressBar1");
    QStringList shown;
    // The run pumps the events at each moment; the bar is read as the user sees it then.
    session->ui.pump_interval = std::chrono::milliseconds(0);
    double now = 0;
    session->form.Clock = [&] { return now; };
    session->ui.after_events = [&, refresh = session->ui.after_events] {
        refresh();
        now += 1;
        if (bar->isTextVisible()) shown << bar->text();
        if (const char* shots = std::getenv("VELSORN_GUI_SHOTS"); shots && shown.size() == 3)
            session->main_window->grab().save(QString::fromStdString((fs::path(shots) / "main_progress.png").string()));
    };
    const std::size_t before = Entities();
    Widget<QAbstractButton>("Button3")->click();
    ASSERT_GT(Entities(), before);
    EXPECT_TRUE(shown.filter(QStringLiteral("時刻日影図: 時刻ごとの日影")).size() > 0) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("残り 約")).size() > 0) << shown.join('|').toStdString();
    EXPECT_FALSE(bar->isTextVisible()) << "the bar says nothing once the run has ended";
    EXPECT_TRUE(Logged(QStringLiteral("完了: 時刻日影図 9 本, 所要時間 ")));
    if (const char* shots = std::getenv("VELSORN_GUI_SHOTS"))
        session->drawing_window->grab().save(QString::fromStdString((fs::path(shots) / "drawing_done.png").string()));

    DrawingWindow& w = *session->drawing_window;
    const std::size_t drawn = Entities();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Entities(), before);
    QTest::keyClick(w.canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Entities(), drawn);
}

}  // namespace
}  // namespace velsorn::gui
