// Both windows come back where the user left them, restart after restart.
#include <QScreen>

#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

TEST_F(GuiWindows, BothWindowsKeepTheirPlaceAndSizeAcrossRestarts) {
    session->Show();
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint main_at = area.topLeft() + QPoint(150, 120);
    const QRect drawing_at(area.topLeft() + QPoint(520, 90), QSize(640, 480));
    // Only the main window's position is set and later compared, its size stays as it is; the
    // drawing window is held to its whole rectangle.
    session->main_window->setGeometry(QRect(main_at, session->main_window->size()));
    session->drawing_window->setGeometry(drawing_at);
    QApplication::processEvents();
    // The second round starts from what the first one restored, so a small shift that repeats at
    // each restart would add up here.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        ASSERT_EQ(session->Close(), "");
        AppPaths paths;
        paths.executable = folder / "velsorn";
        // The new session is constructed before the assignment destroys the old one, so the old
        // one has to be closed by then.
        session = std::make_unique<GuiSession>(paths, folder / "velsorn.ini");
        session->Show();
        QApplication::processEvents();
        EXPECT_EQ(session->main_window->geometry().topLeft(), main_at);
        EXPECT_EQ(session->drawing_window->geometry(), drawing_at);
    }
}

}  // namespace
}  // namespace velsorn::gui
