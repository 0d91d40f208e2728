// The sky list in the window: a conforming building picked in the drawing window, columns wide
// enough for what they show, widths the user set kept, headers that stay as they are.
#include <QAbstractButton>
#include <QHeaderView>
#include <QTableWidget>

#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

constexpr int kConformingColumn = 8, kVerdictColumn = 10;

class SkyList : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        // The conforming building: one closed polyline, 6 m high, around the 10 m box.
        cad::Entity e;
        e.kind = cad::EntityKind::LwPolyline;
        e.layer = "CONF";
        e.thickness = 6000;
        cad::PolylineGeom g;
        for (auto [x, y] : {std::pair{-2000.0, -2000.0}, {12000.0, -2000.0}, {12000.0, 12000.0}, {-2000.0, 12000.0}})
            g.vertices.push_back({TAcadPoint{x, y, 0}});
        g.closed = true;
        e.geom = g;
        session->cad->document()->AddEntity(cad::kModelSpace, e);
        // And one without thickness further west.
        for (cad::PolyVertex& v : g.vertices) v.pt.x -= 30000;
        e.geom = g;
        e.thickness = 0;
        session->cad->document()->AddEntity(cad::kModelSpace, e);
        session->Show();
        QApplication::processEvents();
        AcquireBuilding();
        StringGrid& grid = session->form.StringGrid1;
        grid.SetRowCount(3);
        grid.SetCell(1, 1, "5000");
        grid.SetCell(2, 1, "-8000");
        grid.SetCell(1, 2, "-2000");
        grid.SetCell(2, 2, "-9000");
        session->main_window->Refresh();
    }
    QString Header(int column) { return table()->horizontalHeaderItem(column)->text(); }
    QTableWidget* table() { return Widget<QTableWidget>("StringGrid1"); }
    // Whether the column shows the whole text of each of its cells and its header.
    bool Fits(int column) {
        QTableWidget* t = table();
        const QFontMetrics m = t->fontMetrics();
        int wanted = t->horizontalHeader()->fontMetrics().horizontalAdvance(Header(column));
        for (int r = 0; r < t->rowCount(); ++r)
            if (QTableWidgetItem* item = t->item(r, column))
                wanted = std::max(wanted, m.horizontalAdvance(item->text()));
        return t->columnWidth(column) >= wanted;
    }
};

TEST_F(SkyList, AConformingPolylinePickedInTheDrawingWindowIsCompared) {
    DrawingWindow& w = *session->drawing_window;
    Later([&] {
        w.ClickAt({12000, 5000, 0});  // on the polyline's east side
        w.Submit("");
    });
    Widget<QAbstractButton>("AcquireConforming")->click();
    ASSERT_FALSE(session->form.ConformingEdges.empty()) << session->form.ConformingLabel.caption;
    Widget<QAbstractButton>("Button9")->click();
    const StringGrid& grid = session->form.StringGrid1;
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(grid.Cell(kConformingColumn, r).empty()) << grid.Cell(kVerdictColumn + 1, r);
        EXPECT_FALSE(grid.Cell(kVerdictColumn, r).empty());
    }

    // A polyline without thickness hides no sky: each row says why it has no comparison.
    Later([&] {
        w.ClickAt({-18000, 5000, 0});
        w.Submit("");
    });
    Widget<QAbstractButton>("AcquireConforming")->click();
    Widget<QAbstractButton>("Button9")->click();
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(grid.Cell(kConformingColumn, r), "");
        EXPECT_NE(grid.Cell(kVerdictColumn + 1, r).find("測定面より高い部分がありません"), std::string::npos)
            << grid.Cell(kVerdictColumn + 1, r);
    }
}

TEST_F(SkyList, ColumnsFitTheirTextsKeepTheUsersWidthsAndTheirHeaders) {
    const QString planned = Header(5), conforming = Header(6);
    Widget<QAbstractButton>("Button9")->click();
    EXPECT_EQ(Header(5), planned) << "the headers stay as they were at start";
    EXPECT_EQ(Header(6), conforming);
    for (int c = 0; c < table()->columnCount(); ++c) EXPECT_TRUE(Fits(c)) << "column " << c;

    // The user widens a column; the next recalculation keeps it.
    table()->horizontalHeader()->resizeSection(3, 150);
    Widget<QAbstractButton>("Button9")->click();
    EXPECT_EQ(table()->columnWidth(3), 150);
}

}  // namespace
}  // namespace velsorn::gui
