// The sky-factor check on the window's "天空２" tab against the embedded CAD: the zone's numbers,
// the points into the list with their marks, the conforming buildings on their layers that 再計算
// compares with, the edge kinds kept with the drawing, and what stops the check.
#include <gtest/gtest.h>

#include "cad_form_fixture.h"
#include "host/acquisition.h"
#include "regulation/site.h"
#include "regulation/sky_envelope.h"

namespace velsorn {
namespace {

std::vector<TLineEnt> Box(long double x1, long double y1, long double x2, long double y2, long double h) {
    const auto edge = [h](long double a, long double b, long double c, long double d) {
        TLineEnt e;
        e.st = {a, b, h};
        e.ed = {c, d, h};
        return e;
    };
    return {edge(x1, y1, x2, y1), edge(x2, y1, x2, y2), edge(x2, y2, x1, y2), edge(x1, y2, x1, y1)};
}

class SkyCheckForm : public testing::CadForm {
protected:
    // A 20 m × 15 m site (edge 1 south) with a 10 m box 2 m inside it.
    TForm1& Ready() {
        cad->NewDrawing();
        TForm1& f = StartWithCad();
        Doc()->Database()->Layers()->Add("SITE");
        auto site = ModelSpace()->AddLightWeightPolyline({0, 0, 20000, 0, 20000, 15000, 0, 15000});
        site->SetClosed(true);
        site->SetLayer("SITE");
        f.BuildingEdges = Box(2000, 2000, 18000, 13000, 10000);
        return f;
    }
    int OnLayer(const std::string& layer, const std::string& entity) {
        auto set = host::BuildingSelectionSet(*Doc());
        set->Select(host::SelectMode::All, {}, {}, {{8, layer}, {0, entity}});
        const int n = set->Count();
        set->Delete();
        return n;
    }
};

TEST_F(SkyCheckForm, ZonePresetFillsTheNumbers) {
    TForm1& f = Ready();
    // The first start shows a zone with all three limits.
    EXPECT_EQ(f.SkyZone.text, "第一種中高層住居専用地域");
    EXPECT_EQ(f.SkyNeighbourRise.text, "20");
    EXPECT_EQ(f.SkyNorthRise.text, "10");
    EXPECT_TRUE(f.SkyLimitRoad.checked && f.SkyLimitNeighbour.checked && f.SkyLimitNorth.checked);
    f.SkyZone.index = 0;  // 第一種低層住居専用地域: the absolute height instead of the neighbour plane
    f.SkyZoneChange();
    EXPECT_EQ(f.SkyRoadSlope.text, "1.25");
    EXPECT_EQ(f.SkyRoadDistance.text, "20");
    EXPECT_EQ(f.SkyNeighbourRise.text, "");
    EXPECT_EQ(f.SkyNorthRise.text, "5");
    EXPECT_EQ(f.SkyAbsoluteHeight.text, "10");
    EXPECT_FALSE(f.SkyLimitNeighbour.checked);
    f.SkyZone.index = 9;  // 商業地域
    f.SkyZoneChange();
    EXPECT_EQ(f.SkyRoadSlope.text, "1.5");
    EXPECT_EQ(f.SkyNeighbourSlope.text, "2.5");
    EXPECT_EQ(f.SkyNeighbourRise.text, "31");
    EXPECT_FALSE(f.SkyLimitNorth.checked);
}

TEST_F(SkyCheckForm, CheckListsMarksAndComparesWithEachLimitsBuilding) {
    TForm1& f = Ready();
    f.SkyRoads.text = "1:6";
    // A point of the user's own, and one of an earlier check that the new one replaces.
    f.StringGrid1.SetRowCount(3);
    for (int c = 1; c <= 4; ++c)
        f.StringGrid1.SetCell(c, 1, std::vector<std::string>{"5000", "-9000", "A", "1.5"}[c - 1]);
    for (int c = 1; c <= 4; ++c) f.StringGrid1.SetCell(c, 2, std::vector<std::string>{"0", "0", "道40", "0"}[c - 1]);
    f.SkyCheckClick();
    EXPECT_TRUE(LastUi().messages.empty()) << LastUi().messages.at(0).text;
    EXPECT_FALSE(HasSelectionSet("ssSorn"));  // the layers were read without leaving a selection
    const StringGrid& g = f.StringGrid1;
    // Road 20 m at most 3 m apart: 8; neighbour east, north, west (15, 20, 15 m at most 8 m
    // apart): 3 + 4 + 3; north 20 m at most 2 m apart: 11.
    ASSERT_EQ(g.row_count, 1 + 8 + 10 + 11 + 1);
    EXPECT_EQ(g.Cell(3, 30), "A");
    EXPECT_EQ(g.Cell(4, 30), "1.5");
    EXPECT_EQ(g.Cell(0, 30), "30");
    EXPECT_FALSE(g.Cell(5, 30).empty());  // measured, with nothing to compare it with
    EXPECT_TRUE(g.Cell(8, 30).empty());
    EXPECT_EQ(g.Cell(3, 1), "道1");
    EXPECT_EQ(g.Cell(2, 1), "-6000.000");
    EXPECT_EQ(g.Cell(3, 9), "隣1");
    EXPECT_EQ(g.Cell(3, 29), "北11");
    EXPECT_EQ(g.Cell(4, 29), "0.000");
    for (int r = 1; r < g.row_count - 1; ++r) {
        EXPECT_FALSE(g.Cell(8, r).empty()) << r;  // its limit's conforming building, measured
        EXPECT_TRUE(g.Cell(10, r) == "適合" || g.Cell(10, r) == "不適合") << r;
    }
    for (SkyLimit l : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North})
        EXPECT_GT(OnLayer(SkyEnvelopeLayer(l), "3DFACE"), 0) << SkyEnvelopeLayer(l);
    EXPECT_EQ(OnLayer(kSkyPointLayer, "CIRCLE"), g.row_count - 2);
    EXPECT_EQ(OnLayer(kSkyPointLayer, "TEXT"), g.row_count - 2);
    ASSERT_EQ(f.SkyVerdict.limits.size(), 3u);
    EXPECT_EQ(f.SkyCheckLabel.caption, f.SkyVerdict.Text());

    // The road edge is kept with the drawing.
    Site site;
    ASSERT_EQ(ReadSiteFromLayer(*Doc(), "SITE", site), "");
    ASSERT_TRUE(RecallSiteEdges(*Doc(), site));
    EXPECT_EQ(site.edges[0].kind, SiteEdgeKind::Road);
    EXPECT_EQ(site.edges[0].width_m, 6);

    // A far taller building fails everywhere against the same layers, without a new selection;
    // a second check replaces the first one's output.
    f.BuildingEdges = Box(2000, 2000, 18000, 13000, 80000);
    f.Button9Click();
    EXPECT_FALSE(f.SkyVerdict.complies());
    for (const SkyLimitVerdict& l : f.SkyVerdict.limits) EXPECT_EQ(l.complying, 0) << SkyLimitName(l.limit);
    const int faces = OnLayer(SkyEnvelopeLayer(SkyLimit::Road), "3DFACE");
    f.SkyCheckClick();
    EXPECT_EQ(OnLayer(SkyEnvelopeLayer(SkyLimit::Road), "3DFACE"), faces);
    EXPECT_EQ(OnLayer(kSkyPointLayer, "CIRCLE"), g.row_count - 2);
    EXPECT_EQ(g.row_count, 31);
}

TEST_F(SkyCheckForm, WhatStopsTheCheck) {
    struct Case {
        std::function<void(TForm1&)> set;
        std::string says;
    };
    const std::vector<Case> cases = {
        {[](TForm1&) {}, "道路の辺がありません"},
        {[](TForm1& f) { f.SkyRoads.text = "1:0"; }, "幅員は 0 m より大きい値"},
        {[](TForm1& f) { f.SkyRoads.text = "5:6"; }, "敷地に辺 5 はありません"},
        {[](TForm1& f) { f.SkySiteLayer.text = "NOTHING"; }, "NOTHING"},
        {[](TForm1& f) { f.SkyRoads.text = "1:6", f.SkyAbsoluteHeight.text = "9"; }, "絶対高さ 9.000 m"},
        {[](TForm1& f) { f.SkyRoads.text = "1:6", f.SkyNorthSlope.text = "steep"; }, "「北側 勾配」は数値"},
        {[](TForm1& f) {
             f.SkyRoads.text = "1:6";
             f.SkyLimitRoad.checked = f.SkyLimitNeighbour.checked = f.SkyLimitNorth.checked = false;
         },
         "斜線の種類"},
    };
    for (const Case& c : cases) {
        TForm1& f = Ready();
        c.set(f);
        f.SkyCheckClick();
        ASSERT_EQ(LastUi().messages.size(), 1u) << c.says;
        EXPECT_NE(LastUi().messages[0].text.find(c.says), std::string::npos) << LastUi().messages[0].text;
        EXPECT_EQ(OnLayer(kSkyPointLayer, "CIRCLE"), 0);
        EXPECT_TRUE(f.SkyVerdict.limits.empty());
    }
}

}  // namespace
}  // namespace velsorn
