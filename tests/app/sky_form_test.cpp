// 再計算 and the measurement point list on the window, against the embedded CAD.
#include <gtest/gtest.h>

#include "cad_form_fixture.h"
#include "sky/sky_points.h"

namespace velsorn {
namespace {

TLineEnt Edge(long double x1, long double y1, long double x2, long double y2, long double z) {
    TLineEnt e;
    e.st = {x1, y1, z};
    e.ed = {x2, y2, z};
    return e;
}

std::vector<TLineEnt> Box(long double x1, long double y1, long double x2, long double y2, long double h) {
    return {Edge(x1, y1, x2, y1, h), Edge(x2, y1, x2, y2, h), Edge(x2, y2, x1, y2, h), Edge(x1, y2, x1, y1, h)};
}

class SkyForm : public testing::CadForm {
protected:
    TForm1& Ready() {
        TForm1& f = StartWithCad();
        f.BuildingEdges = Box(8000, 8000, 20000, 20000, 15000);
        return f;
    }
    static void List(TForm1& f, const std::vector<std::vector<std::string>>& rows) {
        f.StringGrid1.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                f.StringGrid1.SetCell(static_cast<int>(c), static_cast<int>(r + 1), rows[r][c]);
    }
    // The factors of one point computed directly, as the row should show them.
    static SkyPointResult Direct(const std::vector<TLineEnt>& b, double x, double y, double plane_m, double radius) {
        SkyInput in;
        in.point = {x, y, 0};
        in.plane = plane_m * 1000;
        in.radius = radius;
        OutlineWorkspace ws;
        return MeasureSkyPoint(b, in, ws);
    }
};

TEST_F(SkyForm, RecalculationFillsTheListWithTheLargerMap) {
    TForm1& f = Ready();
    List(f, {{"1", "0", "0", "A", ""}, {"2", "-3000", "1000", "B", "1.5"}, {"3", "2000", "-4000", "C", "1:30"}});
    f.Button13.enabled = false;
    f.Button9Click();
    EXPECT_TRUE(LastUi().messages.empty());
    ASSERT_EQ(f.StringGrid1.col_count, 9);
    EXPECT_EQ(f.StringGrid1.Cell(5, 0), " 計画");
    EXPECT_EQ(f.StringGrid1.Cell(6, 0), " 適合");
    EXPECT_EQ(f.StringGrid1.Cell(7, 0), " AREA");
    EXPECT_EQ(f.StringGrid1.col_widths[7], f.StringGrid1.col_widths[6]);
    EXPECT_EQ(f.StringGrid1.Cell(4, 3), "0");  // a time is no height
    const double planes[] = {0, 1.5, 0};
    const double xy[][2] = {{0, 0}, {-3000, 1000}, {2000, -4000}};
    for (int r = 1; r <= 3; ++r) {
        const SkyPointResult d = Direct(f.BuildingEdges, xy[r - 1][0], xy[r - 1][1], planes[r - 1], 100);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(f.StringGrid1.Cell(5, r), FormatFixed(d.factors.naisetu, 3)) << r;
        EXPECT_EQ(f.StringGrid1.Cell(6, r), FormatFixed(d.factors.gaisetu, 3)) << r;
        // The CAD's polyline area of the outline lies between the two triangle methods here.
        const double area = std::stod(f.StringGrid1.Cell(7, r));
        EXPECT_LE(d.factors.naisetu - 1e-3, area);
        EXPECT_GE(d.factors.gaisetu + 1e-3, area);
        EXPECT_EQ(f.StringGrid1.Cell(8, r), "");
    }
    EXPECT_EQ(f.StringGrid1.row, 3);
    EXPECT_TRUE(f.Button9.enabled && f.Button13.enabled);
    EXPECT_TRUE(f.Outline.ShowProgress);
    // The temporary polyline is gone again; its layer stays.
    EXPECT_EQ(ModelSpace()->Count(), 0);
    // Type A when its radius is the larger one.
    f.Edit15.text = "120";
    f.Button9Click();
    const SkyPointResult a = Direct(f.BuildingEdges, 0, 0, 0, 120);
    EXPECT_EQ(f.StringGrid1.Cell(5, 1), FormatFixed(a.factors.naisetu, 3));
}

TEST_F(SkyForm, RowsSayWhatTheyCouldNotUse) {
    TForm1& f = Ready();
    List(f, {{"1", "0", "0", "A", "abc"},
             {"2", "x", "0", "B", "0"},
             {"3", "0", "-2e12", "F", "0"},
             {"4", "", "0", "C", "0"},
             {"5", "0", "0", "D", "0"}});
    f.StringGrid1.SetColCount(8);
    f.StringGrid1.SetCell(7, 5, "old");
    f.Button9Click();
    EXPECT_EQ(f.StringGrid1.Cell(8, 1), "測定面が数値でないため 0 m で計算");
    const SkyPointResult d = Direct(f.BuildingEdges, 0, 0, 0, 100);
    EXPECT_EQ(f.StringGrid1.Cell(5, 1), FormatFixed(d.factors.naisetu, 3));
    EXPECT_EQ(f.StringGrid1.Cell(8, 2), "座標が数値ではありません");
    EXPECT_EQ(f.StringGrid1.Cell(5, 2), "");
    // Farther out than a building may lie: not measured, and said.
    EXPECT_EQ(f.StringGrid1.Cell(8, 3), "座標が大きすぎます（絶対値が 1e12 を超えています）");
    EXPECT_EQ(f.StringGrid1.Cell(5, 3), "");
    // The row without X stops the loop: message owned by the list, the rows below untouched.
    ASSERT_EQ(LastUi().messages.size(), 1u);
    EXPECT_EQ(LastUi().messages[0].owner, "StringGrid1");
    EXPECT_EQ(LastUi().messages[0].text, "測定点データがありません．");
    EXPECT_EQ(f.StringGrid1.Cell(5, 5), "");
    EXPECT_EQ(f.StringGrid1.Cell(7, 5), "old");
}

TEST_F(SkyForm, NoBuildingNoHostCourtyardAndNothingAbove) {
    TForm1& f = StartWithCad();
    List(f, {{"1", "0", "0", "A", "0"}});
    f.Button9Click();
    ASSERT_EQ(LastUi().messages.size(), 1u);
    EXPECT_EQ(LastUi().messages[0].text, "建物データがありません．");
    EXPECT_EQ(f.StringGrid1.col_count, 7);  // the list stays as it was
    EXPECT_TRUE(f.Button9.enabled);

    // Without the CAD program the AREA method has no polyline: its projected area counts as 0.
    f.Host.application.reset();
    f.BuildingEdges = Box(8000, 8000, 20000, 20000, 15000);
    for (auto& e : Box(-20000, -20000, 20000, -15000, 9000)) f.ConformingEdges.push_back(e);
    f.Button9Click();
    EXPECT_EQ(f.StringGrid1.Cell(7, 1), "100.000");

    // A courtyard point, building all round it: the sky above it is measured by every method.
    std::vector<TLineEnt> court = Box(-20000, -20000, 20000, -15000, 9000);
    for (auto part : {Box(-20000, 15000, 20000, 20000, 9000), Box(-20000, -15000, -15000, 15000, 9000),
                      Box(15000, -15000, 20000, 15000, 9000)})
        court.insert(court.end(), part.begin(), part.end());
    f.ConformingEdges.clear();
    f.BuildingEdges = court;
    f.Button9Click();
    const double planned = std::stod(f.StringGrid1.Cell(5, 1)), conforming = std::stod(f.StringGrid1.Cell(6, 1));
    EXPECT_GT(planned, 30);
    EXPECT_LT(planned, 100);
    EXPECT_LE(planned, conforming);
    EXPECT_EQ(f.StringGrid1.Cell(8, 1), "");

    // Nothing above the plane: open sky, 100 by every method, and the row says why.
    f.StringGrid1.SetCell(4, 1, "10");
    f.Button9Click();
    for (int c : {5, 6, 7}) EXPECT_EQ(f.StringGrid1.Cell(c, 1), "100.000") << c;
    EXPECT_EQ(f.StringGrid1.Cell(8, 1), "測定面より上に建物がありません");
}

TEST_F(SkyForm, ComparisonWithAConformingBuilding) {
    TForm1& f = Ready();
    List(f, {{"1", "0", "0", "A", "0"}, {"2", "30000", "0", "B", "0"}});
    // The envelope: the same site, lower but wider on one side.
    f.ConformingEdges = Box(8000, 8000, 26000, 20000, 11000);
    f.Button9Click();
    ASSERT_EQ(f.StringGrid1.col_count, 12);
    EXPECT_EQ(f.StringGrid1.Cell(8, 0), " 適合建物");
    EXPECT_EQ(f.StringGrid1.Cell(9, 0), " 差");
    EXPECT_EQ(f.StringGrid1.Cell(10, 0), " 判定");
    EXPECT_EQ(f.StringGrid1.Cell(11, 0), " 状態");
    for (int r = 1; r <= 2; ++r) {
        const double x = r == 1 ? 0 : 30000;
        const SkyPointResult mine = Direct(f.BuildingEdges, x, 0, 0, 100);
        const SkyPointResult theirs = Direct(f.ConformingEdges, x, 0, 0, 100);
        const double a = RoundDecimals(mine.factors.naisetu, 3), b = RoundDecimals(theirs.factors.gaisetu, 3);
        EXPECT_EQ(f.StringGrid1.Cell(5, r), FormatFixed(mine.factors.naisetu, 3));
        EXPECT_EQ(f.StringGrid1.Cell(8, r), FormatFixed(theirs.factors.gaisetu, 3));
        EXPECT_EQ(f.StringGrid1.Cell(9, r), FormatFixed(a - b, 3));
        EXPECT_EQ(f.StringGrid1.Cell(10, r), a >= b ? "適合" : "不適合");
    }
    // From the west the planned box is the taller sight; from the east the envelope's wing is nearer.
    EXPECT_EQ(f.StringGrid1.Cell(10, 1), "不適合");
    EXPECT_EQ(f.StringGrid1.Cell(10, 2), "適合");
}

TEST_F(SkyForm, ListEditing) {
    TForm1& f = Ready();
    List(f, {{"1", "10", "20", "P1", "0"}, {"2", "30", "40", "P2", "1.5"}, {"3", "", "", "", ""}});
    f.StringGrid1.row = 2;
    f.StringGrid1Click();
    EXPECT_EQ(f.Edit10.text, "P2");
    EXPECT_EQ(f.Edit26.text, "1.5");
    // Showing the height changed the field from "0": like typing, that disables the drawing buttons.
    EXPECT_FALSE(f.Button13.enabled);
    f.Button13.enabled = f.Button14.enabled = f.Button18.enabled = f.Button24.enabled = true;
    f.TypeText("Edit10", "x");
    EXPECT_EQ(f.StringGrid1.Cell(3, 2), "P2x");
    f.TypeText("Edit26", "5");
    EXPECT_EQ(f.StringGrid1.Cell(4, 2), "1.55");
    for (const Button* b : {&f.Button13, &f.Button14, &f.Button18, &f.Button24}) EXPECT_FALSE(b->enabled);
    // Enter moves on, after the last row back to the first.
    f.TypeText("Edit26", "\r");
    EXPECT_EQ(f.StringGrid1.row, 3);
    EXPECT_EQ(f.FocusedControl, "Edit10");
    f.StringGrid1.row = 1;
    f.TypeText("Edit26", "\b\b\b2\r");
    f.Button9Click();
    for (const Button* b : {&f.Button13, &f.Button14, &f.Button18, &f.Button24}) EXPECT_TRUE(b->enabled);
    // A row without a point takes no edits.
    f.StringGrid1.row = 3;
    f.Edit10.text = "none";
    f.Edit10Change();
    EXPECT_EQ(f.StringGrid1.Cell(3, 3), "");
}

TEST_F(SkyForm, CopyAndReverse) {
    TForm1& f = Ready();
    List(f, {{"1", "10", "20", "P1", "0"}, {"2", "30", "40", "P2", "0"}});
    f.N1Click();
    EXPECT_EQ(f.sg, &f.StringGrid1);
    EXPECT_EQ(LastUi().clipboard,
              "番号\t X座標\t Y座標\t 測定点\t 測定面\t 計画\t 適合\r\n"
              "1\t10\t20\tP1\t0\t\t\r\n"
              "2\t30\t40\tP2\t0\t\t\r\n");
    EXPECT_NE(printed.str().find("clipboard: 1\t10\t20\tP1\t0\t\t\n"), std::string::npos);
    List(f, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    f.N2Click();
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(f.StringGrid1.Cell(0, r), std::to_string(6 - r));
    EXPECT_EQ(f.StringGrid1.Cell(0, 0), "番号");
    // On the specific-point tab both act on its grid.
    f.PageControl1.active_page = 2;
    f.StringGrid2.SetRowCount(3);
    f.StringGrid2.SetCell(0, 1, "a");
    f.StringGrid2.SetCell(0, 2, "b");
    f.N2Click();
    EXPECT_EQ(f.sg, &f.StringGrid2);
    EXPECT_EQ(f.StringGrid2.Cell(0, 1), "b");
}

TEST_F(SkyForm, DrawingScaleFromDimscale) {
    TForm1& f = Ready();
    Doc()->SetVariable("DIMSCALE", 50.0);
    f.SpeedButton8Click();
    EXPECT_EQ(f.Edit19.text, "50.0000");
    Doc()->SetVariable("DIMSCALE", 0.0);
    f.SpeedButton8Click();
    EXPECT_EQ(f.Edit19.text, "50.0000");
}

}  // namespace
}  // namespace velsorn

namespace velsorn {
namespace {

// The conforming building comes from its own selection; clearing it ends the comparison.
TEST_F(SkyForm, ConformingBuildingFromItsOwnSelection) {
    TForm1& f = Ready();
    Doc()->Database()->Layers()->Add("ENVELOPE");
    auto pl = ModelSpace()->AddLightWeightPolyline({8000, 8000, 26000, 8000, 26000, 20000, 8000, 20000});
    pl->SetClosed(true);
    pl->SetThickness(11000);
    pl->SetLayer("ENVELOPE");
    EXPECT_FALSE(f.ClearConforming.enabled);
    user->AnswerSelectLayers({"ENVELOPE"});
    f.AcquireConformingClick();
    ASSERT_FALSE(f.ConformingEdges.empty());
    EXPECT_EQ(f.BuildingEdges.size(), 4u);  // the planned building stays
    EXPECT_TRUE(f.ClearConforming.enabled);
    EXPECT_EQ(f.ConformingLabel.caption, "適合建物 " + std::to_string(f.ConformingEdges.size()) + " 線分");
    List(f, {{"1", "0", "0", "A", "0"}});
    f.Button9Click();
    EXPECT_EQ(f.StringGrid1.col_count, 12);
    EXPECT_FALSE(f.StringGrid1.Cell(10, 1).empty());
    f.ClearConformingClick();
    EXPECT_TRUE(f.ConformingEdges.empty());
    EXPECT_EQ(f.ConformingLabel.caption, "適合建物なし");
    f.Button9Click();
    EXPECT_EQ(f.StringGrid1.col_count, 9);
    // Nothing selected: the held building stays as it was.
    f.ConformingEdges = Box(0, 0, 1, 1, 1);
    user->AnswerSelectLayers({"NOTHING"});
    f.AcquireConformingClick();
    EXPECT_EQ(f.ConformingEdges.size(), 4u);
}

}  // namespace
}  // namespace velsorn
