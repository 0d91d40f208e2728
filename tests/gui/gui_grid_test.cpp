// The point lists of the window typed into by hand: X, Y and a name in the empty row at the end,
// a row deleted, a column of points pasted, and points picked in the drawing window that snap
// to a mark's centre and are shown rounded.
#include <QAbstractButton>
#include <QClipboard>
#include <QTableWidget>
#include <QTest>

#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

class PointLists : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        session->Show();
        QApplication::processEvents();
        session->main_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(session->main_window.get()));
    }
    QTableWidget* Table(const char* name) { return Widget<QTableWidget>(name); }
    // Types the text into the cell as a user does: the cell made current, the text typed, Enter.
    void Type(QTableWidget* t, int row, int col, const QString& text) {
        t->setCurrentCell(row, col);
        t->setFocus();
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClicks(t, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, t) << "the cell opened an editor";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the cell's editor hands its text over queued
    }
    std::vector<std::string> Row(const StringGrid& g, int r, int columns) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) cells.push_back(g.Cell(c, r));
        return cells;
    }
};

TEST_F(PointLists, PointsAreTypedDeletedAndPastedOnBothLists) {
    struct Case {
        const char* control;
        StringGrid TForm1::*grid;
        int plane_column;  // -1: the list has none
    } cases[] = {{"StringGrid1", &TForm1::StringGrid1, 4}, {"StringGrid2", &TForm1::StringGrid2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        StringGrid& g = session->form.*c.grid;
        QTableWidget* t = Table(c.control);
        // Typed into the only row, then into the empty row that follows it.
        Type(t, 0, 1, QStringLiteral("1000"));
        Type(t, 0, 2, QStringLiteral("-2000.5"));
        ASSERT_EQ(t->rowCount(), 2) << "an empty row to type the next point into";
        Type(t, 1, 1, QStringLiteral("3000"));
        Type(t, 1, 2, QStringLiteral("4000"));
        Type(t, 1, 3, QStringLiteral("B"));
        EXPECT_EQ(Row(g, 1, 4), (std::vector<std::string>{"1", "1000", "-2000.5", "1"}));
        EXPECT_EQ(Row(g, 2, 4), (std::vector<std::string>{"2", "3000", "4000", "B"}));
        // The number column is no one's to type into.
        EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);

        // A column of points from a spreadsheet, one with its plane (and name) on the sky list.
        QGuiApplication::clipboard()->setText(QStringLiteral("5000\t6000\t1.5\tC\n7000,8000\n"));
        t->setCurrentCell(0, 0);
        t->setFocus();
        QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(g.row_count, 5);
        EXPECT_EQ(g.Cell(1, 3), "5000");
        EXPECT_EQ(g.Cell(2, 4), "8000");
        if (c.plane_column >= 0) {
            EXPECT_EQ(g.Cell(c.plane_column, 3), "1.5");
            EXPECT_EQ(g.Cell(3, 3), "C");
        }
        // A paste with a line that is no point, or one too far out, changes nothing and says which line.
        for (const auto& [pasted, said] : {std::pair{"1,2\nX座標\n", "2 行目"},
                                           std::pair{"1,2\n3,-4e15\n", "2 行目 \"3,-4e15\" の座標が大きすぎます"}}) {
            messages.clear();
            QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
            QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(g.row_count, 5);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(said), std::string::npos) << messages[0];
        }

        // Delete removes the current row; the numbers close up.
        t->setCurrentCell(1, 1);
        QTest::keyClick(t, Qt::Key_Delete);
        ASSERT_EQ(g.row_count, 4);
        EXPECT_EQ(Row(g, 2, 3), (std::vector<std::string>{"2", "5000", "6000"}));
        EXPECT_EQ(t->rowCount(), 4) << "three points and the empty row";
    }
}

TEST_F(PointLists, APickOnAMarkSnapsToItsCentreAndIsShownRounded) {
    AcquireBuilding();
    cad::Entity mark;
    mark.kind = cad::EntityKind::Circle;
    mark.geom = cad::CircleGeom{{12345.67891, -5000.43219, 0}, 300};
    session->cad->document()->AddEntity(cad::kModelSpace, mark);
    DrawingWindow& w = *session->drawing_window;
    w.Fit();
    QApplication::processEvents();
    Later([&] {
        // On the mark's curve, a little off it.
        const QPointF at = w.view().Map({12345.67891 + 300 + 2, -5000.43219});
        SendMouse(w.canvas(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(w.canvas(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        Later([&] { w.Submit(""); });
    });
    Widget<QAbstractButton>("Button12")->click();
    const StringGrid& g = session->form.StringGrid1;
    EXPECT_EQ(g.Cell(1, 1), "12345.679");
    EXPECT_EQ(g.Cell(2, 1), "-5000.432");
}

}  // namespace
}  // namespace velsorn::gui
