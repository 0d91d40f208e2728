// What documents a placed sky map: hatching, triangles and their texts, corner marks and the two
// table blocks, checked against the factors measured on the same outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"
#include "core/geometry.h"
#include "sky/sky_tables.h"
#include "sky_fixture.h"

namespace velsorn {
namespace {

using testing::AddBox;

class SkyTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = std::make_shared<cad::ScriptedInteraction>();
        app = std::make_shared<cad::CadApplication>(user);
        app->NewDrawing();
        doc = app->ActiveDocument();
        AddBox(building, 10000, 5000, 20000, 15000, 12000);
        SiteConditions site;
        site.scale = 100;
        request = SkyMapRequestFor(site, 0, {0, 0, 0}, 0);  // R 2500, T 300, P 600
        texts.mark_step = "0";
        texts.point_name = "7";
    }
    // Builds the map of the box with its covered region.
    void Trace() {
        map = MakeTenkuzu(*app, building, request, ws);
        ASSERT_FALSE(map.projection.cover.Empty());
    }
    SkyAnnotation Annotate(const SkyAnnotationOptions& o, TAcadPoint placement = {}) {
        return InsertLineEnt(*app, request, o, map.projection.cover, map.projection.positions, placement,
                             [this](const std::string& block, const std::string& what) {
                                 tables.push_back(block);
                                 table_names.push_back(what);
                                 return true;
                             });
    }
    template <class T>
    std::vector<std::shared_ptr<T>> Of(host::IBlock& b, const std::string& layer) {
        std::vector<std::shared_ptr<T>> out;
        for (int i = 0; i < b.Count(); ++i)
            if (auto e = std::dynamic_pointer_cast<T>(b.Item(i)); e && e->Layer() == layer) out.push_back(e);
        return out;
    }
    host::Ref<host::IBlock> Block(const std::string& name) { return doc->Database()->Blocks()->Item(name); }
    // Texts of a block by their alignment point, rounded to a tenth of a band.
    static std::map<std::pair<long, long>, std::string> TextGrid(const std::vector<host::Ref<host::IText>>& texts,
                                                                 double P) {
        std::map<std::pair<long, long>, std::string> out;
        for (const auto& t : texts) {
            const TAcadPoint p = t->TextAlignmentPoint();
            out[{std::lround(static_cast<double>(p.x) / P * 100), std::lround(static_cast<double>(p.y) / P * 100)}] =
                t->TextString();
        }
        return out;
    }

    std::shared_ptr<cad::ScriptedInteraction> user;
    std::shared_ptr<cad::CadApplication> app;
    host::Ref<host::IDocument> doc;
    std::vector<TLineEnt> building;
    SkyMapRequest request;
    SkyMapTexts texts;
    OutlineWorkspace ws;
    SkyMap map;
    std::vector<std::string> tables, table_names;
};

// The area table lists exactly the triangles the sky factor was measured with, their sums and the
// final arithmetic, and the map's text shows the same factor; for both triangle methods.
TEST_F(SkyTablesTest, AreaTableAgreesWithTheMeasuredFactors) {
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        tables.clear();
        table_names.clear();
        Trace();
        const SkyFactors f = GetTenkuRitu(map.projection.cover, request.in);
        ASSERT_TRUE(f.ok());
        ASSERT_EQ(f.parts.size(), 1u);
        const std::vector<TSansya>& rows = method == 2 ? f.parts[0].gaisetu : f.parts[0].naisetu;
        const double factor = method == 2 ? f.gaisetu : f.naisetu;

        SkyAnnotationOptions o;
        o.method = method;
        o.tables = o.area_table = true;
        o.texts = texts;
        const SkyAnnotation a = Annotate(o, {5000, 0, 0});
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(table_names, std::vector<std::string>{"求積表"});
        auto block = Block(tables[0]);
        const double P = 600;
        const int n = static_cast<int>(rows.size());
        ASSERT_GT(n, 2);

        // Grid: n + 3 horizontal lines; outer verticals to -(n + 2) P, the two inner ones a band less.
        int horizontal = 0;
        std::map<long, double> vertical_bottom;
        for (const auto& l : Of<host::ILine>(*block, "SORN_TSANSYA")) {
            const TAcadPoint s = l->StartPoint(), e = l->EndPoint();
            if (s.y == e.y) ++horizontal;
            else vertical_bottom[std::lround(static_cast<double>(s.x) / P)] = static_cast<double>(std::min(s.y, e.y));
        }
        EXPECT_EQ(horizontal, n + 3);
        EXPECT_EQ(vertical_bottom, (std::map<long, double>{{0, -(n + 2) * P},
                                                           {4, -(n + 1) * P},
                                                           {8, -(n + 1) * P},
                                                           {12, -(n + 2) * P},
                                                           {16, -(n + 2) * P}}));

        auto cells = TextGrid(Of<host::IText>(*block, "SORN_TSANSYA"), P);
        const auto at = [&cells](long x, long y) { return cells[{x, y}]; };
        double sum = 0;
        for (int l = 0; l < n; ++l) {
            const long y = -std::lround((l + 1.5) * 100);
            EXPECT_EQ(at(200, y), std::to_string(rows[l].no));
            EXPECT_EQ(at(750, y), FormatFixed(rows[l].teihen / 100, 5));
            // The full height is listed; the area takes half of it.
            EXPECT_EQ(at(1150, y), FormatFixed(rows[l].takasa / 100, 5));
            EXPECT_EQ(at(1550, y), FormatFixed(rows[l].menseki, 3));
            EXPECT_NEAR(std::stod(at(750, y)) * std::stod(at(1150, y)) / 2, rows[l].menseki, 1e-3);
            sum += rows[l].menseki;
        }
        const long h = n - 1;
        EXPECT_EQ(at(1550, -(h * 100 + 250)), FormatFixed(sum, 3));
        EXPECT_EQ(at(50, -(h * 100 + 350)), "扇形面積 (扇形中心角 = " + FormatFixed(f.parts[0].sector_deg, 3) + "%%d)");
        const std::string V = FormatFixed(method == 2 ? f.projected_gaisetu : f.projected_naisetu, 3);
        EXPECT_EQ(at(1550, -(h * 100 + 450)), V);
        const std::string C = FormatFixed(f.circle_area, 3);
        EXPECT_EQ(at(50, -(h * 100 + 750)),
                  "(" + C + " - " + V + " ) / " + C + " * 100 = " + FormatFixed(factor, 3) + "%");

        // The map's own texts say the same factor, and a triangle is drawn per row.
        std::set<std::string> map_texts;
        for (const auto& t : Of<host::IText>(*doc->ModelSpace(), "SORN_TENKU")) map_texts.insert(t->TextString());
        EXPECT_TRUE(map_texts.count("天空率 = " + FormatFixed(factor, 3) + "%"));
        EXPECT_EQ(Of<host::ICircle>(*doc->ModelSpace(), "SORN_TSANSYA").size(), rows.size());
        EXPECT_EQ(a.rows.size(), rows.size());
        app->NewDrawing();
        doc = app->ActiveDocument();
    }
}

// A box seen from outside: three top corners are corners of the outline, each listed once (the two
// edges and the vertical edge meeting there give three rows); the far corner is hidden and unmarked.
TEST_F(SkyTablesTest, PositionMarksOnePerVisibleCornerSortedInTheTable) {
    Trace();
    ASSERT_GT(map.projection.positions.size(), 3u);
    SkyAnnotationOptions o;
    o.method = 1;
    o.tables = o.position_table = true;
    o.texts = texts;
    Annotate(o, {1000, 2000, 0});
    EXPECT_TRUE(map.projection.positions.empty());
    ASSERT_EQ(tables.size(), 1u);  // no area table wanted: the position table alone
    EXPECT_EQ(table_names, std::vector<std::string>{"位置表"});

    auto space = doc->ModelSpace();
    std::vector<int> marks;
    for (const auto& t : Of<host::IText>(*space, "SORN_TTATEITI")) {
        const std::string s = t->TextString();
        marks.push_back(std::stoi(s.substr(1, s.size() - 2)));
    }
    EXPECT_EQ(marks.size(), 3u);
    EXPECT_EQ(std::set<int>(marks.begin(), marks.end()).size(), 3u);
    EXPECT_EQ(Of<host::ICircle>(*space, "SORN_TTATEITI").size(), 3u);

    auto block = Block(tables[0]);
    const double P = 600;
    auto cells = TextGrid(Of<host::IText>(*block, "SORN_TTATEITI"), P);
    const auto at = [&cells](long x, long y) { return cells[{x, y}]; };
    std::vector<int> listed;
    std::set<std::string> distances;
    for (int l = 0; l < 3; ++l) {
        const long y = -std::lround((l + 3.5) * 100);
        const std::string no = at(150, y);
        listed.push_back(std::stoi(no.substr(1, no.size() - 2)));
        distances.insert(at(575, y));
        EXPECT_EQ(at(875, y), "12.000");
    }
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    // The near corner and the two side corners; not the far one (25.000 m away).
    EXPECT_EQ(distances, (std::set<std::string>{"11.180", "20.616", "18.028"}));
}

// Each triangle's number sits the triangle's height from the middle of its height line, towards
// the centre; mark [1] and triangle 1 lie at the same end of the sector, whatever true north.
TEST_F(SkyTablesTest, TriangleNumbersAndMarksCountFromTheSameEnd) {
    for (double north : {90.0, 30.0, 200.0}) {
        SCOPED_TRACE(north);
        app->NewDrawing();
        doc = app->ActiveDocument();
        tables.clear();
        request.in.north = north;
        Trace();
        SkyAnnotationOptions o;
        o.method = 1;
        o.tables = o.area_table = o.position_table = true;
        o.texts = texts;
        const SkyAnnotation a = Annotate(o);
        auto space = doc->ModelSpace();
        // The triangles in drawing order: circle, number, then the height line first of four lines.
        std::vector<TAcadPoint> labels;
        std::size_t row = 0;
        for (int i = 0; i < space->Count(); ++i) {
            auto e = space->Item(i);
            if (e->Layer() != "SORN_TSANSYA") continue;
            if (auto c = std::dynamic_pointer_cast<host::ICircle>(e)) labels.push_back(c->Center());
            if (auto l = std::dynamic_pointer_cast<host::ILine>(e); l && labels.size() == row + 1) {
                const TAcadPoint mid = ScalePoint(AddPoints(l->StartPoint(), l->EndPoint()), 0.5L);
                ASSERT_LT(row, a.rows.size());
                EXPECT_NEAR(static_cast<double>(Distance2D(labels.back(), mid)), a.rows[row].takasa, 1e-6);
                EXPECT_LT(Distance2D({0, 0, 0}, labels.back()), Distance2D({0, 0, 0}, mid));
                ++row;
            }
        }
        ASSERT_EQ(row, a.rows.size());
        std::map<int, TAcadPoint> marks;
        for (const auto& t : Of<host::IText>(*space, "SORN_TTATEITI")) {
            const std::string s = t->TextString();
            marks[std::stoi(s.substr(1, s.size() - 2))] = t->InsertionPoint();
        }
        ASSERT_GE(marks.size(), 2u);
        const TAcadPoint first = marks.begin()->second, last = marks.rbegin()->second;
        EXPECT_LT(Distance2D(first, labels.front()), Distance2D(last, labels.front()));
        EXPECT_LT(Distance2D(last, labels.back()), Distance2D(first, labels.back()));
    }
}

TEST_F(SkyTablesTest, PositionTableSortsRowsAndShowsAzimuthAndMetres) {
    struct Case {
        double houido, north, shown;
    } cases[] = {{0, 90, 0},     {300, 90, -60}, {0, 0, 90},    {180, 90, 180},
                 {271, 90, -89}, {270, 90, 270}, {90, 270, 270}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ShownAzimuth(c.houido, c.north), c.shown) << c.houido << " " << c.north;

    std::vector<TTateiti> rows(4);
    const int numbers[] = {5, 2, 0, 7};
    for (int i = 0; i < 4; ++i) {
        rows[i].no = numbers[i];
        rows[i].kyori = 12345;
        rows[i].takasa = 1000 * i;
        rows[i].houido = 300;
        rows[i].rcosh = 1250;
    }
    const std::string name =
        DrawTateiti(*app, request, texts, rows, [](const std::string&, const std::string&) { return true; });
    EXPECT_TRUE(rows.empty());
    auto block = Block(name);
    const double P = 600;
    auto cells = TextGrid(Of<host::IText>(*block, "SORN_TTATEITI"), P);
    const auto at = [&cells](long x, long y) { return cells[{x, y}]; };
    const char* order[] = {"[2]", "[5]", "[7]"};
    const char* heights[] = {"1.000", "0.000", "3.000"};
    for (int l = 0; l < 3; ++l) {
        const long y = -std::lround((l + 3.5) * 100);
        EXPECT_EQ(at(150, y), order[l]);
        EXPECT_EQ(at(575, y), "12.345");
        EXPECT_EQ(at(875, y), heights[l]);
        EXPECT_EQ(at(1175, y), "-60.000");
        EXPECT_EQ(at(1775, y), "12.500");
    }
    // Three rows: horizontal lines at k = 0, 1, 3 ... 6 (k = 1 from the second column on), every
    // vertical line down to -6 P.
    std::set<long> horizontal;
    for (const auto& l : Of<host::ILine>(*block, "SORN_TTATEITI")) {
        const TAcadPoint s = l->StartPoint(), e = l->EndPoint();
        if (s.y == e.y) {
            horizontal.insert(std::lround(static_cast<double>(-s.y) / P));
            EXPECT_EQ(s.x, s.y == -P ? 3 * P : 0);
        } else {
            EXPECT_EQ(std::min(s.y, e.y), -6 * P);
        }
    }
    EXPECT_EQ(horizontal, (std::set<long>{0, 1, 3, 4, 5, 6}));

    // No marked row: no block at all.
    std::vector<TTateiti> unmarked(2);
    EXPECT_EQ(DrawTateiti(*app, request, texts, unmarked, [](const std::string&, const std::string&) { return true; }),
              "");
}

// Hatch rays every 20 degrees: only those that meet the building draw, from the outline out to the
// rim, turned and moved with the map.
TEST_F(SkyTablesTest, HatchRaysMeetTheOutlineAndEndOnThePlacedRim) {
    Trace();
    const std::vector<TLineEnt> outline = map.projection.cover.parts.at(0).ring;
    SkyAnnotationOptions o;
    o.method = 0;
    o.hatch_step = 20;
    o.rotation_degrees = 30;
    const TAcadPoint at{1000, 2000, 0};
    const SkyAnnotation a = Annotate(o, at);
    EXPECT_GT(a.menseki, 0);
    EXPECT_NEAR(a.menseki, testing::ChainArea(outline), 1e-6 * a.menseki);
    std::vector<double> angles;
    for (const auto& l : Of<host::ILine>(*doc->ModelSpace(), "SORN_THATCH")) {
        EXPECT_NEAR(static_cast<double>(Distance2D(at, l->EndPoint())), 2500, 1e-6);
        EXPECT_LT(static_cast<double>(Distance2D(at, l->StartPoint())), 2500 - 1);
        angles.push_back(std::round(static_cast<double>(Angle2D(at, l->EndPoint()) * 180 / kPi) * 1e6) / 1e6);
    }
    // The box spans 14.0 ... 56.3 degrees seen from the point: the rays at 20 and 40, turned by 30.
    EXPECT_EQ(angles, (std::vector<double>{50, 70}));
    EXPECT_TRUE(tables.empty());
}

}  // namespace
}  // namespace velsorn
