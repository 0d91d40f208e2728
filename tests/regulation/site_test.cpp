// The site of a regulation check: the outline read from its layer with its edges numbered as
// drawn, the edge options and their errors, and the edges' kinds surviving a save and a reload.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "core/angles.h"
#include "regulation/site.h"
#include "tests/ezdxf_audit.h"

namespace velsorn {
namespace {

namespace fs = std::filesystem;

// Draws outlines through the embedded CAD's document interface, reads them back as a Site, and
// checks its edges and error messages. SetUp starts a new drawing with a SITE layer, and Polyline
// and Line draw through the doc it sets, so it must run before them. The refusal test calls it
// again for each case. Edge numbers in option strings and in Site's edge methods count from 1,
// while site.edges is indexed from 0. The save test takes the drawing through a DXF file into a
// second application before recalling the edges.
class SiteDrawing : public ::testing::Test {
public:
    void SetUp() override {
        app.NewDrawing();
        doc = app.ActiveDocument();
        doc->Database()->Layers()->Add("SITE");
    }
    // The coordinates are a flat list of x, y pairs. The closing side comes from the closed flag,
    // so the first point is not repeated at the end.
    void Polyline(const std::vector<double>& xy, bool closed, const std::string& layer = "SITE") {
        auto pl = doc->ModelSpace()->AddLightWeightPolyline(xy);
        pl->SetClosed(closed);
        pl->SetLayer(layer);
    }
    void Line(double x1, double y1, double x2, double y2) {
        doc->ModelSpace()->AddLine({x1, y1, 0}, {x2, y2, 0})->SetLayer("SITE");
    }
    // Declared before doc, so doc's reference is released before the application is destroyed.
    cad::CadApplication app;
    host::Ref<host::IDocument> doc;
};

TEST_F(SiteDrawing, EdgesAreNumberedAsTheOutlineIsDrawn) {
    // Drawn clockwise from the south-west corner: edge 1 is the west side, facing west.
    Polyline({0, 0, 0, 30000, 20000, 30000, 20000, 0}, true);
    Site site;
    ASSERT_EQ(ReadSiteFromLayer(*doc, "SITE", site), "");
    ASSERT_EQ(site.EdgeCount(), 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(site.EdgeLength(1)), 30000);
    EXPECT_DOUBLE_EQ(static_cast<double>(site.EdgeLength(2)), 20000);
    EXPECT_FALSE(site.CounterClockwise());
    // The north angle is measured from the drawing's +x axis, so a quarter turn puts north at +y.
    const long double north_up = kPi / 2;
    // On a clockwise outline the outside lies to the left of travel: edge 1 runs up from (0, 0) to
    // (0, 30000), so it faces -x.
    EXPECT_EQ(CompassName(site.EdgeOutward(1), north_up), "西");
    EXPECT_EQ(CompassName(site.EdgeOutward(2), north_up), "北");
    EXPECT_EQ(CompassName(site.EdgeOutward(3), north_up), "東");
    EXPECT_EQ(CompassName(site.EdgeOutward(4), north_up), "南");
    // North turned to the drawing's +x: the west side now faces south.
    EXPECT_EQ(CompassName(site.EdgeOutward(1), 0), "南");
    ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Road, "2:6", site), "");
    // Lengths are held in millimetres and listed in metres. Only edge 2 was given a kind, so the
    // others show the default.
    EXPECT_EQ(SiteEdgeListing(site, north_up),
              "辺1  30.000 m  西向き  隣地\n"
              "辺2  20.000 m  北向き  道路 幅員 6 m\n"
              "辺3  30.000 m  東向き  隣地\n"
              "辺4  20.000 m  南向き  隣地\n");
}

TEST_F(SiteDrawing, LinesJoinFromTheFirstOneDrawnWhateverTheirDirection) {
    Line(0, 0, 10000, 0);
    Line(10000, 10000, 10000, 0);  // drawn backwards
    Line(0, 10000, 10000, 10000);  // drawn backwards
    Line(0, 10000, 0, 0.5);        // ends within the join distance of the start
    Site site;
    ASSERT_EQ(ReadSiteFromLayer(*doc, "SITE", site), "");
    ASSERT_EQ(site.EdgeCount(), 4);
    EXPECT_TRUE(site.CounterClockwise());
    // Edge 2 was drawn from (10000, 10000) down to (10000, 0), but it is walked from where edge 1
    // ended, so its start is the drawn end point.
    EXPECT_EQ(site.EdgeStart(2).x, 10000);
    EXPECT_EQ(site.EdgeStart(2).y, 0);
    EXPECT_EQ(site.EdgeStart(3).y, 10000);
    EXPECT_EQ(site.EdgeStart(4).x, 0);
}

TEST_F(SiteDrawing, OutlinesThatCannotBeASiteAreRefusedSayingWhy) {
    struct Case {
        const char* what;
        // Takes the fixture as an argument so that the lambdas need no capture and draw into
        // whatever document is current when they run.
        std::function<void(SiteDrawing&)> draw;
        const char* message_part;
    };
    const std::vector<Case> cases = {
        {"nothing on the layer",
         [](SiteDrawing& t) {
             // Drawn on layer 0, so SITE stays without entities.
             t.Polyline({0, 0, 1, 1}, false, "0");
         },
         "ありません"},
        {"open polyline",
         [](SiteDrawing& t) {
             t.Polyline({0, 0, 10000, 0, 10000, 10000}, false);
         },
         "閉じていません"},
        {"lines with a gap",
         [](SiteDrawing& t) {
             t.Line(0, 0, 10000, 0);
             t.Line(10000, 0, 10000, 10000);
             // Joins the line before it but ends 9000 mm from the first line's start, so the chain
             // never closes.
             t.Line(10000, 10000, 0, 9000);
         },
         "途切れています"},
        {"two closed outlines",
         [](SiteDrawing& t) {
             t.Polyline({0, 0, 10000, 0, 10000, 10000}, true);
             t.Polyline({20000, 0, 30000, 0, 30000, 10000}, true);
         },
         "複数"},
        {"an outline and a stray line",
         [](SiteDrawing& t) {
             t.Polyline({0, 0, 10000, 0, 10000, 10000}, true);
             t.Line(20000, 0, 30000, 0);
         },
         "複数"},
        {"a flat outline",
         [](SiteDrawing& t) {
             // The polyline is closed, but its three points lie on y = 0 and enclose nothing.
             t.Polyline({0, 0, 10000, 0, 20000, 0}, true);
         },
         "面積がありません"},
    };
    for (const Case& c : cases) {
        // A fresh drawing for each case; otherwise outlines from earlier cases would still be on
        // the layer and change the message.
        SetUp();
        c.draw(*this);
        Site site;
        const std::string e = ReadSiteFromLayer(*doc, "SITE", site);
        EXPECT_NE(e.find(c.message_part), std::string::npos) << c.what << ": " << e;
        EXPECT_NE(e.find("SITE"), std::string::npos) << c.what << ": the layer is named";
    }
    SetUp();
    Polyline({0, 0, 10000, 0, 10000, 10000}, true);
    auto pl = std::dynamic_pointer_cast<host::IPolyline>(doc->ModelSpace()->Item(0));
    // A bulge is the tangent of a quarter of the arc's angle, so 0.5 bends the first side through
    // about 106 degrees. The triangle is otherwise closed and has area, which leaves the arc as
    // the reason for refusal.
    pl->SetBulge(0, 0.5);
    Site site;
    EXPECT_NE(ReadSiteFromLayer(*doc, "SITE", site).find("円弧"), std::string::npos);
}

TEST(SiteEdgeOptions, SetTheEdgeOrSayWhatIsWrong) {
    Site site;
    site.layer = "SITE";
    site.vertices = {{0, 0, 0}, {10000, 0, 0}, {10000, 10000, 0}, {0, 10000, 0}};
    site.edges.assign(4, {});
    struct Case {
        SiteEdgeKind kind;
        const char* value;
        const char* error_part;  // "" when accepted
    };
    const std::vector<Case> cases = {
        {SiteEdgeKind::Road, "1:6", ""},
        {SiteEdgeKind::Waterway, "2:12.5:1", ""},
        {SiteEdgeKind::Railway, "4:20", ""},
        {SiteEdgeKind::Road, "5:6", "敷地に辺 5 はありません (辺は 1～4)."},
        {SiteEdgeKind::Road, "0:6", "辺 0 はありません"},
        {SiteEdgeKind::Road, "1.5:6", "道路の辺番号は整数で指定して下さい (\"1.5\")"},
        {SiteEdgeKind::Road, "1:0", "辺 1 の道路の幅員は 0 m より大きい値を指定して下さい (0)"},
        {SiteEdgeKind::Waterway, "1:-4", "辺 1 の水路の幅員は 0 m より大きい値を指定して下さい (-4)"},
        {SiteEdgeKind::Road, "1:wide", "m 単位の数値で指定して下さい (\"wide\")"},
        {SiteEdgeKind::Road, "1", "辺番号:幅員[:後退距離]"},
        {SiteEdgeKind::Railway, "1:6:-1", "辺 1 の後退距離は 0～1000 m で指定して下さい (\"-1\")"},
    };
    // The cases share one site and their order matters: refused options for edge 1 come after it
    // became a 6 m road, so the checks below also show that a refusal changes nothing.
    for (const Case& c : cases) {
        const std::string e = ApplySiteEdgeOption(c.kind, c.value, site);
        if (*c.error_part == 0) {
            EXPECT_EQ(e, "") << c.value;
        } else {
            EXPECT_NE(e.find(c.error_part), std::string::npos) << c.value << ": " << e;
        }
    }
    // The fields are kind, width and setback in metres: "2:12.5:1" lands in edges[1] as 12.5 and
    // 1, and an omitted setback reads as 0.
    EXPECT_EQ(site.edges[0], (SiteEdge{SiteEdgeKind::Road, 6, 0}));
    EXPECT_EQ(site.edges[1], (SiteEdge{SiteEdgeKind::Waterway, 12.5, 1}));
    EXPECT_EQ(site.edges[2], SiteEdge{});
    EXPECT_EQ(site.edges[3], (SiteEdge{SiteEdgeKind::Railway, 20, 0}));
}

TEST_F(SiteDrawing, EdgeKindsSurviveSavingAndReopening) {
    Polyline({0, 0, 20000, 0, 20000, 30000, 0, 30000}, true);
    Site site;
    ASSERT_EQ(ReadSiteFromLayer(*doc, "SITE", site), "");
    ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Road, "1:6:0.5", site), "");
    ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Waterway, "3:12", site), "");
    StoreSiteEdges(*doc, site);
    // Changes edge 3 from a 12 m waterway to a 15 m railway, so the comparison after reloading
    // tells the second record from a stale first one.
    ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Railway, "3:15", site), "");
    StoreSiteEdges(*doc, site);  // replaces the record, adds no second one

    // The process id keeps test runs going on at the same time from sharing a file.
    const fs::path file = fs::temp_directory_path() / ("velsorn_site_" + std::to_string(::getpid()) + ".dxf");
    cad::SaveDxf(app.document()->drawing(), file);
    cad::Drawing reread;
    cad::LoadDxf(file, reread);
    cad::CadApplication other;
    other.OpenDrawing(reread, "reread.dxf");
    auto doc2 = other.ActiveDocument();
    Site again;
    ASSERT_EQ(ReadSiteFromLayer(*doc2, "SITE", again), "");
    // The outline has to be read first, because the stored edges are matched against its vertex
    // count.
    ASSERT_TRUE(RecallSiteEdges(*doc2, again));
    EXPECT_EQ(again.edges, site.edges);
    int records = 0;
    for (const cad::Entity& e : reread.model_space) records += e.layer == kSiteRecordLayer;
    EXPECT_EQ(records, 1);
    // The record's layer is off, so it never prints.
    for (const cad::Layer& l : reread.layers)
        if (l.name == kSiteRecordLayer) {
            // DXF marks a layer as off by a negative colour number.
            EXPECT_LT(l.color, 0);
        }

    // The audit is given the file's path, so it has to run before the removal.
    const std::string complaints = EzdxfComplaints({file});
    fs::remove(file);
    // The answer SKIP leaves the audit out of the result instead of failing the test.
    if (complaints != "SKIP") {
        EXPECT_EQ(complaints, "");
    }

    // A redrawn outline (another vertex count) does not take the old edges.
    Site redrawn = again;
    redrawn.vertices.push_back({-5000, 15000, 0});
    // Resets the kinds copied from again, so the last comparison would show any edge that the
    // refused recall had written.
    redrawn.edges.assign(5, {});
    EXPECT_FALSE(RecallSiteEdges(*doc2, redrawn));
    EXPECT_EQ(redrawn.edges, std::vector<SiteEdge>(5));
}

}  // namespace
}  // namespace velsorn
