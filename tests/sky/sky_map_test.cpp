// The sky map block drawn into the embedded CAD: frame, scale marks, projected edges, placement
// turned to the site's north and the AREA result texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"
#include "core/geometry.h"
#include "sky/sky_map.h"
#include "sky_fixture.h"

namespace velsorn {
namespace {

using testing::AddBox;
using testing::Edge;

class SkyMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = std::make_shared<cad::ScriptedInteraction>();
        app = std::make_shared<cad::CadApplication>(user);
        app->NewDrawing();
        doc = app->ActiveDocument();
        AddBox(building, 10000, 5000, 20000, 15000, 12000);
    }
    // The default type A map of the conditions at 1:100 with the given scale-mark interval.
    SkyMapRequest TypeA(double mark_step, double north = 90) {
        SiteConditions site;
        site.scale = 100;
        site.map_a.mark_step = mark_step;
        site.true_north_degrees = north;
        return SkyMapRequestFor(site, 0, {0, 0, 0}, 0);
    }
    std::vector<host::Ref<host::IEntity>> Entities(const std::string& block) {
        auto b = doc->Database()->Blocks()->Item(block);
        std::vector<host::Ref<host::IEntity>> out;
        for (int i = 0; i < b->Count(); ++i) out.push_back(b->Item(i));
        return out;
    }
    std::vector<host::Ref<host::IEntity>> ModelSpace() {
        auto m = doc->ModelSpace();
        std::vector<host::Ref<host::IEntity>> out;
        for (int i = 0; i < m->Count(); ++i) out.push_back(m->Item(i));
        return out;
    }

    // Kept beside the application that shares it, so that a test can script the user's answers
    // before a call asks for them.
    std::shared_ptr<cad::ScriptedInteraction> user;
    std::shared_ptr<cad::CadApplication> app;
    host::Ref<host::IDocument> doc;
    std::vector<TLineEnt> building;
    // Reused by successive calls; what a test wants to read from it must be read before the next
    // MakeTenkuzu.
    OutlineWorkspace ws;
};

TEST_F(SkyMapTest, ScaleMarksByInterval) {
    struct Case {
        double step;
        int radials, solid_radials;
        std::vector<double> circles;  // radii over R
        std::vector<bool> solid_circles;
    } cases[] = {
        {0, 0, 0, {}, {}},
        {-15, 0, 0, {}, {}},
        {30, 12, 4, {0.5}, {false}},
        {45, 8, 3, {}, {}},
        {10,
         36,
         12,
         {std::sin(10 * kPi / 180), std::sin(20 * kPi / 180), 0.5, std::sin(40 * kPi / 180), std::sin(50 * kPi / 180),
          std::sin(60 * kPi / 180), std::sin(70 * kPi / 180)},
         {false, false, true, false, false, true, false}},
    };
    for (const Case& c : cases) {
        const SkyMapRequest request = TypeA(c.step);
        const SkyMap map = MakeTenkuzu(*app, building, request, ws);
        const double R = static_cast<double>(request.in.R());
        int radials = 0, solid_radials = 0;
        std::vector<double> circles;
        std::vector<bool> solid_circles;
        for (const auto& e : Entities(map.block)) {
            if (e->Layer() != "SORN_TMEMORI") continue;
            const bool solid = e->Linetype() != "HIDDEN2";
            if (auto* line = dynamic_cast<host::ILine*>(e.get())) {
                ++radials;
                solid_radials += solid;
                EXPECT_NEAR(static_cast<double>(Distance2D(line->StartPoint(), line->EndPoint())), R, 1e-6);
                // At 30 degrees the solid lines are the four axes.
                if (solid && c.step == 30) {
                    const TAcadPoint end = line->EndPoint();
                    EXPECT_TRUE(std::fabs(end.x) < 1e-6 || std::fabs(end.y) < 1e-6) << c.step;
                }
            } else {
                circles.push_back(host::As<host::ICircle>(*e).Radius() / R);
                solid_circles.push_back(solid);
            }
        }
        EXPECT_EQ(radials, c.radials) << c.step;
        EXPECT_EQ(solid_radials, c.solid_radials) << c.step;
        ASSERT_EQ(circles.size(), c.circles.size()) << c.step;
        for (std::size_t i = 0; i < circles.size(); ++i) EXPECT_NEAR(circles[i], c.circles[i], 1e-12) << c.step;
        EXPECT_EQ(solid_circles, c.solid_circles) << c.step;
    }
}

// The default type A sizes (radius 25 mm, text 3 mm) at 1:100: R 2500, T 300, ticks and letters 0.8 T.
TEST_F(SkyMapTest, DefaultTypeAFrameAtOneToHundred) {
    const SkyMap map = MakeTenkuzu(*app, building, TypeA(0), ws);
    // rfind limited to position 0 is a prefix test: the rest of the block name is left open.
    EXPECT_EQ(map.block.rfind("TENKU_", 0), 0u);
    int circles = 0, ticks = 0;
    std::map<std::string, TAcadPoint> letters;
    for (const auto& e : Entities(map.block)) {
        if (e->Layer() != "SORN_TENKU") continue;
        if (auto* c = dynamic_cast<host::ICircle*>(e.get())) {
            ++circles;
            EXPECT_EQ(c->Radius(), 2500);
        } else if (auto* l = dynamic_cast<host::ILine*>(e.get())) {
            ++ticks;
            EXPECT_NEAR(static_cast<double>(Distance2D(l->StartPoint(), l->EndPoint())), 240, 1e-9);
            // Ticks start on the rim, at distance R from the block's origin. The letters checked
            // further down stand at R + T = 2500 + 300 = 2800.
            EXPECT_NEAR(static_cast<double>(Distance2D({}, l->StartPoint())), 2500, 1e-9);
        } else if (auto* t = dynamic_cast<host::IText*>(e.get())) {
            EXPECT_EQ(t->Height(), 240);
            EXPECT_EQ(t->ScaleFactor(), 0.8);
            EXPECT_EQ(t->TextAlignmentPoint(), t->InsertionPoint());
            letters[t->TextString()] = t->InsertionPoint();
        }
    }
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(letters["N"], (TAcadPoint{0, 2800, 0}));
    EXPECT_EQ(letters["W"], (TAcadPoint{-2800, 0, 0}));
    EXPECT_EQ(letters["E"], (TAcadPoint{2800, 0, 0}));
    EXPECT_EQ(letters["S"], (TAcadPoint{0, -2800, 0}));
    // Every layer the later annotation draws on is there already.
    auto layers = doc->Database()->Layers();
    // Step 0 puts nothing on SORN_TMEMORI, yet the layer must exist: layers are made whether or
    // not this map draws on them.
    std::vector<std::string> names;
    for (int i = 0; i < layers->Count(); ++i) names.push_back(layers->Item(i)->Name());
    for (const char* n : {"SORN_TENKU", "SORN_TMEMORI", "SORN_THATCH", "SORN_TSANSYA", "SORN_TTATEITI"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

// One polyline per edge above the plane and one for the rim arc; an edge lying at the plane
// only shapes the rim arc.
TEST_F(SkyMapTest, EdgesAtThePlaneDrawNoPolyline) {
    std::vector<TLineEnt> wall = {Edge(5000, -5000, 3000, 5000, 5000, 3000),  // top of a wall
                                  Edge(5000, -5000, 0, 5000, 5000, 0),        // its foot at the plane
                                  Edge(-8000, 2000, 0, -8000, 9000, 0)};      // a kerb at the plane
    const SkyMap map = MakeTenkuzu(*app, wall, TypeA(0), ws);
    int polylines = 0;
    for (const auto& e : Entities(map.block))
        if (auto* p = dynamic_cast<host::IPolyline*>(e.get())) {
            ++polylines;
            EXPECT_EQ(e->Layer(), "SORN_TENKU");
            // Every point lies within the map.
            const std::vector<double> xy = p->Coordinates();
            for (std::size_t i = 0; i + 1 < xy.size(); i += 2) EXPECT_LE(std::hypot(xy[i], xy[i + 1]), 2500 + 1e-6);
        }
    // The top and its two vertical edges (the base edges are at the plane), plus the rim under it.
    EXPECT_EQ(polylines, 4);
    ASSERT_EQ(map.projection.cover.parts.size(), 1u);
    EXPECT_FALSE(map.projection.positions.empty());

    SkyMap none = MakeTenkuzu(*app, {}, TypeA(0), ws);
    EXPECT_TRUE(none.block.empty());
}

// The edges are projected side by side on several threads: the block, the position rows and the
// covered region are those of one thread, in the same order. A 200-sided tower and a box make
// enough edges for several runs.
TEST_F(SkyMapTest, OneThreadOrSeveralDrawTheSameMap) {
    std::vector<TLineEnt> tower = building;
    for (int k = 0; k < 200; ++k) {
        const long double a = 2 * kPi * k / 200, b = 2 * kPi * (k + 1) / 200;
        tower.push_back(Edge(-9000 + 6000 * std::cos(a), 4000 + 6000 * std::sin(a), 45000, -9000 + 6000 * std::cos(b),
                             4000 + 6000 * std::sin(b), 45000));
    }
    SkyMapRequest request = TypeA(30, 73.5);
    request.in.point = {1000, -2000, 0};
    std::vector<std::vector<std::vector<double>>> polylines;
    std::vector<SkyMap> maps;
    for (const unsigned threads : {1u, 3u}) {
        request.threads = threads;
        maps.push_back(MakeTenkuzu(*app, tower, request, ws));
        auto& lines = polylines.emplace_back();
        for (const auto& e : Entities(maps.back().block))
            if (auto* p = dynamic_cast<host::IPolyline*>(e.get())) lines.push_back(p->Coordinates());
    }
    ASSERT_GT(polylines[0].size(), 400u);
    EXPECT_TRUE(polylines[0] == polylines[1]);
    ASSERT_EQ(maps[0].projection.positions.size(), maps[1].projection.positions.size());
    for (std::size_t i = 0; i < maps[0].projection.positions.size(); ++i) {
        const TTateiti &a = maps[0].projection.positions[i], &b = maps[1].projection.positions[i];
        EXPECT_TRUE(a.no == b.no && a.kyori == b.kyori && a.takasa == b.takasa && a.houido == b.houido &&
                    a.miagedo == b.miagedo && a.rcosh == b.rcosh)
            << i;
    }
    EXPECT_EQ(maps[0].projection.cover.Area(), maps[1].projection.cover.Area());
}

// A row of maps projects the next map while the current one is written: the map drawn from that
// projection is the one drawn without it, and a projection made for another point is not used.
TEST_F(SkyMapTest, AMapProjectedAheadIsTheMapOfItsOwnPoint) {
    const auto lines = [&](const SkyMap& map) {
        std::vector<std::vector<double>> out;
        for (const auto& e : Entities(map.block))
            if (auto* p = dynamic_cast<host::IPolyline*>(e.get())) out.push_back(p->Coordinates());
        return out;
    };
    SkyMapRequest first = TypeA(30), second = TypeA(30), other = TypeA(30);
    first.in.point = {0, 0, 0};
    second.in.point = {3000, -2000, 0};
    other.in.point = {3000, -2000.5L, 0};
    for (SkyMapRequest* r : {&first, &second, &other}) r->threads = 2;
    for (const SkyMapRequest* drawn : {&second, &other}) {
        SCOPED_TRACE(drawn == &second ? "the point asked for" : "another point");
        SkyMapShare share;
        share.DrawNext(second);
        MakeTenkuzu(*app, building, first, ws, &share);
        const SkyMap ahead = MakeTenkuzu(*app, building, *drawn, ws, &share);
        const SkyMap alone = MakeTenkuzu(*app, building, *drawn, ws);
        EXPECT_GT(lines(alone).size(), 4u);
        EXPECT_TRUE(lines(ahead) == lines(alone));
        EXPECT_EQ(ahead.projection.cover.Area(), alone.projection.cover.Area());
        EXPECT_EQ(ahead.projection.positions.size(), alone.projection.positions.size());
    }
}

// The turn is north - 90 degrees: 120 gives 30 and 37.5 gives -52.5, while rotate = false gives 0
// whatever the north. The tail is compared as text, so its spacing and twelve decimals matter too.
TEST_F(SkyMapTest, PlacementTurnsNorthToTheSite) {
    struct Case {
        double north;
        bool rotate;
        const char* tail;
    } cases[] = {{90, true, " S 1.0 R 0.000000000000"},
                 {120, true, " S 1.0 R 30.000000000000"},
                 {120, false, " S 1.0 R 0.000000000000"},
                 {37.5, true, " S 1.0 R -52.500000000000"}};
    for (const Case& c : cases) {
        const SkyMapRequest request = TypeA(0, c.north);
        EXPECT_EQ(SkyMapInsertTail(SkyMapRotation(request.in.north, c.rotate)), c.tail) << c.north;
    }

    // North 120 placed with the turn: the N letter ends up towards the site's north.
    const SkyMapRequest request = TypeA(0, 120);
    const SkyMap map = MakeTenkuzu(*app, building, request, ws);
    // The answer has to be scripted before PlaceSkyMap, which takes its insertion point from the
    // interaction.
    user->AnswerInsertion({1000, 2000, 0});
    const host::Placement placed = PlaceSkyMap(*app, map, SkyMapRotation(request.in.north, true));
    ASSERT_TRUE(placed.placed);
    EXPECT_EQ(placed.insertion, (TAcadPoint{1000, 2000, 0}));
    bool found = false;
    for (const auto& e : ModelSpace())
        if (auto* t = dynamic_cast<host::IText*>(e.get()); t && t->TextString() == "N") {
            found = true;
            const TAcadPoint at = t->InsertionPoint();
            // In the block N lies straight above the centre, at 90 degrees; the 30 degree turn
            // brings it to 120 as seen from the insertion point, and the letter itself leans by
            // the same 30.
            EXPECT_NEAR(static_cast<double>(Angle2D({1000, 2000, 0}, at) * 180 / kPi), 120, 1e-9);
            EXPECT_NEAR(t->Rotation(), 30 * kPi / 180, 1e-9);
        }
    EXPECT_TRUE(found);
}

TEST_F(SkyMapTest, AreaTextsBelowThePlacedMap) {
    const SkyMapRequest request = TypeA(10);
    SkyMapTexts texts;
    texts.mark_step = "10";
    texts.latitude_degrees = "35";
    texts.latitude_minutes = "40";
    texts.latitude_seconds = "0";
    // A number, unlike the string fields around it; it appears in the text with three decimals, as
    // 1.500 m.
    texts.plane_metres = 1.5;
    texts.point_name = "P3";
    // A quarter of the circle hidden: R = 2500 at 1:100 is 25 mm, so 490.874 mm² on paper.
    const double menseki = 2500.0 * 2500.0 * kPi / 4;
    // The area goes in at drawing size and is the hidden part: 100 (1 - 1/4) = 75. The area row
    // shows paper sizes, divided by 100 squared: the full circle 25 * 25 * pi = 1963.495, then the
    // hidden 490.874.
    const double factor = DrawTenkuText(*app, menseki, request, {1000, 0, 0}, texts);
    EXPECT_NEAR(factor, 75, 1e-9);
    std::map<std::string, host::Ref<host::IText>> by_text;
    for (const auto& e : ModelSpace()) {
        auto t = std::dynamic_pointer_cast<host::IText>(e);
        ASSERT_TRUE(t);
        EXPECT_EQ(e->Layer(), "SORN_TENKU");
        EXPECT_EQ(t->VerticalAlignment(), 2);
        by_text[t->TextString()] = t;
    }
    // The rows begin 1.25 R below the centre, at -3125. The first is one text height (300) lower
    // and the following ones 1.5 heights (450) apart: -3425, -3875 and so on to -5675.
    const double y0 = -1.25 * 2500;
    struct Expected {
        const char* text;
        double y, height;
    } rows[] = {{"目盛間隔 10%%d", y0 - 300, 300},
                {"緯度 = 35%%d40'0\"", y0 - 750, 300},
                {"正射影 測定面高さ = 1.500 m", y0 - 1200, 300},
                {"水平円射影面積 1963.495 , 490.874", y0 - 1650, 300},
                {"天空率 = 75.000%", y0 - 2100, 300},
                {"測定点 P3", y0 - 2550, 300}};
    for (const Expected& r : rows) {
        // Checked before by_text[r.text], since operator[] would insert a null reference for a
        // missing row and the lines after it would dereference that.
        ASSERT_TRUE(by_text.count(r.text)) << r.text;
        const auto& t = by_text[r.text];
        EXPECT_EQ(t->InsertionPoint(), (TAcadPoint{1000, r.y, 0})) << r.text;
        EXPECT_EQ(t->HorizontalAlignment(), 1) << r.text;
        EXPECT_EQ(t->Height(), r.height) << r.text;
    }
    ASSERT_TRUE(by_text.count("求積:AREA"));
    // The heading mirrors the rows: 1.25 R above the centre, starting at the map's left edge x =
    // 1000 - 2500, at three quarters of the text height (225 of 300) and with a different
    // horizontal alignment.
    EXPECT_EQ(by_text["求積:AREA"]->InsertionPoint(), (TAcadPoint{1000 - 2500, 3125, 0}));
    EXPECT_EQ(by_text["求積:AREA"]->Height(), 225);
    EXPECT_EQ(by_text["求積:AREA"]->HorizontalAlignment(), 0);
}

// A building whose edges would divide into more points than the bound gets no map block, and
// the reason comes back with the bound named.
TEST_F(SkyMapTest, NoMapOfABuildingPastTheBound) {
    building.push_back(Edge(20000, 15000, 3000, 900000000, 15000, 3000));
    const int blocks = doc->Database()->Blocks()->Count();
    const SkyMap map = MakeTenkuzu(*app, building, TypeA(10), ws);
    EXPECT_TRUE(map.block.empty());
    EXPECT_EQ(doc->Database()->Blocks()->Count(), blocks);
    EXPECT_NE(map.projection.refused.find("上限 2000000 点"), std::string::npos) << map.projection.refused;
}

}  // namespace
}  // namespace velsorn
