// Placing a block from the drawing window: the block follows the cursor before the click, and
// the view the user chose stays as it was after it.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

TEST_F(GuiWindows, APlacedBlockIsPreviewedUnderTheCursorAndTheViewIsKept) {
    session->Show();
    QApplication::processEvents();
    AcquireBuilding();
    DrawingWindow& w = *session->drawing_window;
    auto* canvas = w.canvas();
    w.Fit();
    // Left of the building and lower, where the view shows nothing yet.
    const QPointF at(canvas->width() * 0.1, canvas->height() * 0.9);
    const ViewTransform before = w.view();
    bool previewed = false, drawn_under_cursor = false, asked_rotation = false;
    Later([&] {
        ASSERT_EQ(w.waiting(), DrawingWindow::Request::Insertion);
        const QImage without = canvas->grab().toImage();
        SendMouse(canvas, QEvent::MouseMove, at, Qt::NoButton);
        const QImage with = canvas->grab().toImage();
        const cad::Drawing& preview = w.PlacementPreview();
        previewed =
            preview.model_space.size() == 1 && std::holds_alternative<cad::InsertGeom>(preview.model_space[0].geom);
        // The building's picture appears to the upper right of the cursor (its corner is the base).
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
        drawn_under_cursor = changed > 50;
        // After the position the angle is asked, its default standing typed; Enter keeps it.
        Later([&] {
            asked_rotation = w.waiting() == DrawingWindow::Request::Text;
            QTest::keyClick(w.input(), Qt::Key_Return);
        });
        SendMouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
    });
    const std::size_t entities = session->cad->document()->drawing().model_space.size();
    Widget<QAbstractButton>("SpeedButton2")->click();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(drawn_under_cursor);
    EXPECT_TRUE(asked_rotation);
    EXPECT_TRUE(w.log()->toPlainText().contains("の挿入位置を指定して下さい"));
    EXPECT_GT(session->cad->document()->drawing().model_space.size(), entities) << "the block was placed";
    EXPECT_TRUE(w.PlacementPreview().model_space.empty()) << "no preview once placed";
    EXPECT_EQ(w.view().scale, before.scale) << "the view does not jump to what was placed";
    EXPECT_EQ(w.view().world_center.x, before.world_center.x);
    EXPECT_EQ(w.view().world_center.y, before.world_center.y);
}

}  // namespace
}  // namespace velsorn::gui
