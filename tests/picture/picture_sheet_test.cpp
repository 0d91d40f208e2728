// The picture as a sheet to hand in: colours that read on their background, labels that keep a
// legible size and do not print on top of each other, and the panel with the run's conditions.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/window/picture_sheet.h"
#include "picture/aci_colors.h"
#include "picture/drawing_painter.h"
#include "picture/gui_application.h"
#include "picture/picture_export.h"
#include "picture/picture_sheet_paint.h"
#include "tests/app/app_fixture.h"
#include "tests/app/cad_form_fixture.h"

namespace velsorn::gui {
namespace {

cad::Entity Text(const std::string& text, double x, double y, double height, std::string layer, int color = 256) {
    cad::Entity e;
    e.kind = cad::EntityKind::Text;
    cad::TextGeom g;
    g.text = text;
    g.insertion = {x, y, 0};
    g.height = height;
    e.geom = g;
    e.layer = std::move(layer);
    e.color = color;
    return e;
}

cad::Entity Line(double x1, double y1, double x2, double y2, std::string layer, int color = 256) {
    cad::Entity e;
    e.kind = cad::EntityKind::Line;
    e.geom = cad::LineGeom{{x1, y1, 0}, {x2, y2, 0}};
    e.layer = std::move(layer);
    e.color = color;
    return e;
}

double OverlapArea(const QPolygonF& a, const QPolygonF& b) {
    QPainterPath pa, pb;
    pa.addPolygon(a);
    pb.addPolygon(b);
    const QRectF r = pa.intersected(pb).boundingRect();
    return r.width() * r.height();
}

TEST(LegibleColours, EveryIndexReadsOnWhiteAndOnBlackAndKeepsItsHue) {
    ASSERT_TRUE(EnsureGuiApplication());
    for (int aci = 1; aci <= 255; ++aci) {
        for (const QColor background : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor c = EntityColor(aci, background);
            EXPECT_GE(ContrastRatio(c, background), kMinLineContrast - 0.01)
                << "ACI " << aci << " on " << background.name().toStdString();
        }
    }
    const QColor yellow = EntityColor(2, Qt::white);
    EXPECT_NE(yellow, QColor(255, 255, 0));
    EXPECT_EQ(yellow.red(), yellow.green()) << "still yellow, only darker";
    EXPECT_EQ(yellow.blue(), 0);
    const QColor blue = EntityColor(5, Qt::black);
    EXPECT_NE(blue, QColor(0, 0, 255));
    EXPECT_GT(blue.blue(), blue.red()) << "still blue, only lighter";
    // Colours that already read stay as they are.
    EXPECT_EQ(EntityColor(1, Qt::white), QColor(255, 0, 0));
    EXPECT_EQ(EntityColor(2, Qt::black), QColor(255, 255, 0));
}

class LabelLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }
};

cad::Entity Polyline(std::vector<std::pair<double, double>> points, std::string layer, int color) {
    cad::Entity e;
    e.kind = cad::EntityKind::LwPolyline;
    cad::PolylineGeom g;
    for (auto [x, y] : points) g.vertices.push_back({{x, y, 0}});
    e.geom = g;
    e.layer = std::move(layer);
    e.color = color;
    return e;
}

// Nested lines labelled on one spot (the equal-time durations near the north point), a table
// beside them and a pair of labels without a line.
TEST_F(LabelLayout, CrowdedLabelsSlideAShortWayAlongTheirOwnLinesAndNeverOntoATable) {
    cad::Drawing d;
    d.layers = {{"0", 7}, {"LABELS", 3}, {"TABLE", 7}};
    for (int k = 0; k < 3; ++k) {
        d.model_space.push_back(Polyline({{0, 100.0 + 6 * k}, {500, 100.0 + 6 * k}}, "LABELS", k + 1));
        d.model_space.push_back(Text(std::to_string(k + 2) + ".0Hr", 100, 100 + 6 * k, 1, "LABELS", k + 1));
    }
    d.model_space.push_back(Text("cell", 126, 106, 1, "TABLE"));
    d.model_space.push_back(Text("lonely", 100, 400, 1, "LABELS"));
    d.model_space.push_back(Text("a", 300, 300, 1, "LABELS", 7));
    d.model_space.push_back(Text("b", 300, 300, 1, "LABELS", 7));
    PaintOptions options;
    options.label_layers = {"LABELS"};
    options.min_text_height = 12;
    DrawingPainter painter(options);
    const ViewTransform view = ViewTransform::Fit({0, 0, 500, 500}, QRectF(0, 0, 1000, 1000), 0);  // 2 px a unit
    PaintOptions table_options;
    table_options.label_layers = {"TABLE"};
    const std::vector<PlacedLabel> table = DrawingPainter(table_options).LayoutLabels(d, view);
    ASSERT_EQ(table.size(), 1u);

    const std::vector<PlacedLabel> labels = painter.LayoutLabels(d, view);
    ASSERT_EQ(labels.size(), 6u) << "the table's text is no label";
    for (const PlacedLabel& l : labels) EXPECT_NEAR(l.height, 12, 0.01);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_LT(OverlapArea(labels[i].box, table[0].box), 1e-6) << i << " lies on the table";
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_LT(OverlapArea(labels[i].box, labels[j].box), 1e-6) << i << " and " << j;
    }
    EXPECT_EQ(labels[0].shift, QPointF(0, 0)) << "the first keeps its place";
    EXPECT_LT(labels[1].shift.x(), 0) << "the table stands on its right";
    EXPECT_NEAR(labels[1].shift.y(), 0, 1e-6) << "along its own (level) line only";
    EXPECT_LE(std::abs(labels[1].shift.x()), 6 * 12 + 1e-6) << "a short way";
    EXPECT_EQ(labels[2].shift, QPointF(0, 0)) << "free once the middle one moved";
    EXPECT_EQ(labels[3].shift, QPointF(0, 0)) << "a label with room keeps its place";
    EXPECT_NE(labels[5].shift, QPointF(0, 0));
    EXPECT_NEAR(labels[5].shift.y(), 0, 1e-9) << "without a line, along its baseline";

    // A label with no free place within reach stays where it was rather than wander off.
    d.model_space.push_back(Text("2.0Hr", 100, 100, 1, "LABELS", 1));
    for (int k = 0; k < 6; ++k) d.model_space.push_back(Text("cell", 64 + 12 * k, 100, 1, "TABLE"));
    const std::vector<PlacedLabel> crowded = painter.LayoutLabels(d, view);
    EXPECT_EQ(crowded.back().shift, QPointF(0, 0));

    // Without label layers nothing is enlarged or moved.
    EXPECT_TRUE(DrawingPainter().LayoutLabels(d, view).empty());
}

class SheetPicture : public velsorn::testing::AppFolder {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }
};

TEST_F(SheetPicture, PanelCarriesTheConditionsTheLegendAndNorth) {
    TForm1& f = Start();
    f.Edit3.text = "35";
    f.Edit5.text = "30";
    f.Edit23.text = "0";
    f.Edit12.text = "75";
    f.RadioGroup1.index = 2;
    f.Edit4.text = "1.5";
    f.Edit2.text = "9";
    f.Edit7.text = "15";
    f.RadioGroup5.index = 0;
    const PictureSheet sheet = SheetOfForm(f, "site.dxf");
    ASSERT_TRUE(sheet.north_deg);
    EXPECT_EQ(*sheet.north_deg, 75);

    cad::Drawing d;
    d.layers = {{"0", 7}, {"SORN_TOUJI", 7}, {"SORN_JIKOKU", 7}};
    d.model_space = {Line(0, 0, 100, 0, "SORN_TOUJI", 2),      Text("2.5Hr", 0, 0, 5, "SORN_TOUJI", 2),
                     Line(0, 10, 100, 10, "SORN_TOUJI", 4),    Text("5.0Hr", 0, 10, 5, "SORN_TOUJI", 4),
                     Text("3.0Hr", 0, 20, 5, "SORN_TOUJI", 4), Line(0, 50, 100, 80, "SORN_JIKOKU")};
    const std::vector<LegendRow> legend = LegendRows(d, sheet, Qt::white, 1000);
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].text, "時刻日影図");
    EXPECT_EQ(legend[1].text, "等時間日影図  2.5Hr");
    EXPECT_EQ(legend[2].text, "等時間日影図  3.0Hr 5.0Hr");
    EXPECT_EQ(legend[1].colour, EntityColor(2, Qt::white)) << "the legend shows the colour the picture paints";

    const std::filesystem::path svg = root / "sheet.svg";
    ASSERT_FALSE(ExportPicture(d, svg.string(), {}, nullptr, &sheet));
    std::stringstream bytes;
    bytes << std::ifstream(svg).rdbuf();
    const std::string text = bytes.str();
    for (const char* expected : {"site.dxf", "35°30′0″", "75°", "夏至", "1.5 m", "9 ～ 15 時", "10秒", "凡例", ">N<"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

// The point table: rows drawn 1, 2, 3, 4 close together stay in that order at their places,
// whatever the labels do; only the lines' layers are label layers.
TEST_F(SheetPicture, PointTableRowsNeverMove) {
    TForm1& form = Start();
    const PictureSheet sheet = SheetOfForm(form, "t.dxf");
    const std::string table_layer = form.Edit32.text;
    EXPECT_EQ(std::count(sheet.label_layers.begin(), sheet.label_layers.end(), table_layer), 0);
    cad::Drawing d;
    d.layers = {{"0", 7}, {table_layer, 7}, {sheet.label_layers.front(), 7}};
    for (int row = 1; row <= 4; ++row)
        d.model_space.push_back(Text(std::to_string(row), 0, -0.8 * row, 1, table_layer));
    d.model_space.push_back(Text("10:00", 0, -1.6, 1, sheet.label_layers.front()));
    PaintOptions options;
    options.label_layers = sheet.label_layers;
    options.min_text_height = 12;
    const ViewTransform view = ViewTransform::Fit({0, -5, 50, 0}, QRectF(0, 0, 500, 50), 0);
    const std::vector<PlacedLabel> labels = DrawingPainter(options).LayoutLabels(d, view);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].visit, 4u) << "only the line's label is laid out";
}

// A sheet's PNG has its paper's size at its resolution: A3 at 200 dpi unless told, A4 at 300 dpi
// when asked; labels keep their 2 mm on that paper.
TEST_F(SheetPicture, PngHasThePapersSizeAtTheSheetsResolution) {
    TForm1& f = Start();
    cad::Drawing d;
    d.layers = {{"0", 7}, {"SORN_JIKOKU", 7}};
    d.model_space = {Line(0, 0, 1000, 0, "SORN_JIKOKU"), Line(0, 0, 0, 500, "SORN_JIKOKU")};
    struct Case {
        const char* paper;
        int dpi;
        int long_side;
    };
    for (const Case c : {Case{"A3", 200, 3307}, Case{"A4", 300, 3508}, Case{"A4", 100, 1169}}) {
        PictureSheet sheet = SheetOfForm(f, "paper.dxf");
        sheet.paper = c.paper;
        sheet.dpi = c.dpi;
        const std::filesystem::path png = root / "paper.png";
        ASSERT_FALSE(ExportPicture(d, png.string(), {}, nullptr, &sheet));
        const QImage image(QString::fromStdString(png.string()));
        EXPECT_EQ(std::max(image.width(), image.height()), c.long_side) << c.paper << " " << c.dpi;
    }
    EXPECT_EQ(PictureSheet{}.paper, "A3");
    EXPECT_EQ(PictureSheet{}.dpi, 200);
    EXPECT_EQ(CheckPictureSize("A4", 300), "");
    EXPECT_NE(CheckPictureSize("B5", 300), "");
    EXPECT_NE(CheckPictureSize("A3", 5000), "");
}

std::string SvgText(const cad::Drawing& d, const PictureSheet& sheet, const std::filesystem::path& file) {
    EXPECT_FALSE(ExportPicture(d, file.string(), {}, nullptr, &sheet));
    std::stringstream bytes;
    bytes << std::ifstream(file).rdbuf();
    return bytes.str();
}

// The printed texts of an SVG run together: its painter splits a line where the font changes.
bool Has(const std::string& svg, const std::string& part) {
    std::string printed;
    bool inside = false;
    for (char c : svg) {
        if (c == '<') inside = true;
        else if (c == '>') inside = false;
        else if (!inside && c != '\n') printed += c;
    }
    return printed.find(part) != std::string::npos;
}

class RecordedConditions : public velsorn::testing::CadForm {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }
    // A 10 m box acquired as the building, north 90, winter.
    TForm1& Acquired() {
        TForm1& f = StartWithCad();
        Doc()->Database()->Layers()->Add("BUILDING");
        auto box = ModelSpace()->AddLightWeightPolyline({0, 0, 10000, 0, 10000, 10000, 0, 10000});
        box->SetClosed(true);
        box->SetThickness(10000);
        box->SetLayer("BUILDING");
        user->AnswerSelectLayers({"BUILDING"});
        f.Button2Click();
        f.Edit12.text = "90";
        f.RadioGroup1.index = 0;
        return f;
    }
    // An equal-time diagram drawn at north 90, winter, 30 s.
    TForm1& DrawEqualTime() {
        TForm1& f = Acquired();
        f.RadioGroup5.index = 1;
        f.CheckListBox1.checked.assign(f.CheckListBox1.items.size(), false);
        f.CheckListBox1.checked[1] = true;  // 2.0Hr
        f.Button6Click();
        return f;
    }
    // A row of type B maps for two points, one on the ground and one on a 1.5 m plane.
    void DrawSkyMaps(TForm1& f) {
        f.StringGrid1.SetRowCount(3);
        const std::vector<std::vector<std::string>> rows = {{"1", "-5000", "15000", "P1", "0"},
                                                            {"2", "5000", "-6000", "P2", "1.5"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c) f.StringGrid1.SetCell(c, r + 1, rows[r][c]);
        user->AnswerPoint({0, -80000, 0});
        f.Button18Click("Button24");
        ASSERT_EQ(f.SkyMapRows.size(), 2u);
    }
    static std::vector<std::string> Labels(const PictureSheet& sheet) {
        std::vector<std::string> labels;
        for (const auto& row : sheet.conditions) labels.push_back(row.first);
        return labels;
    }
    // The drawing as saved to file and read back.
    cad::Drawing SavedAndReloaded(const std::filesystem::path& file) {
        cad::SaveDxf(cad->document()->drawing(), file);
        cad::Drawing reloaded;
        cad::LoadDxf(file, reloaded);
        return reloaded;
    }
    static void ChangeWindow(TForm1& f) {
        f.Edit12.text = "75.5";
        f.RadioGroup1.index = 1;
        f.RadioGroup5.index = 0;
    }
};

// The sheet states what the diagram was computed with, not what the window says now, in the
// drawing and in the file saved and read again; the record survives an independent reader too.
TEST_F(RecordedConditions, SheetStatesTheDiagramsConditionsAfterTheWindowChangesAndAfterReload) {
    TForm1& f = DrawEqualTime();
    ChangeWindow(f);
    const std::filesystem::path file = root / "diagram.dxf";
    const cad::Drawing reloaded = SavedAndReloaded(file);
    const cad::Drawing* live = &cad->document()->drawing();
    for (const cad::Drawing* d : {live, static_cast<const cad::Drawing*>(&reloaded)}) {
        const PictureSheet sheet = SheetOfDrawing(*d, f, "diagram.dxf");
        ASSERT_TRUE(sheet.north_deg);
        EXPECT_EQ(*sheet.north_deg, 90);
        const std::string svg = SvgText(*d, sheet, root / "sheet.svg");
        for (const char* expected : {"90°", "冬至", "30秒ごと", "等時間日影図"})
            EXPECT_TRUE(Has(svg, expected)) << expected;
        for (const char* stale : {"75.5°", "秋春", "10秒ごと"}) EXPECT_FALSE(Has(svg, stale)) << stale;
        ASSERT_FALSE(sheet.legend.empty());
        EXPECT_EQ(sheet.legend.front().label, "等時間日影図");
    }
    // Debian's ezdxf lives with the system interpreter (run.sh installs it).
    if (std::filesystem::exists("/usr/bin/python3") &&
        std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0) {
        const std::string check =
            "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); a=d.audit(); "
            "e=[x for x in d.modelspace() if x.has_xdata('VELSORN')]; "
            "sys.exit(3 if a.has_errors or not e else 0)\" " +
            file.string();
        EXPECT_EQ(std::system(check.c_str()), 0) << "ezdxf reads the file, finds the record and no fault";
    }
}

// An hourly diagram drawn after the window changed: the sheet shows both sets of conditions,
// the shared rows once, and one north arrow for each.
TEST_F(RecordedConditions, TwoDiagramsOfDifferentConditionsShowEachSet) {
    TForm1& f = DrawEqualTime();
    ChangeWindow(f);
    f.Button3Click();
    const PictureSheet sheet = SheetOfDrawing(cad->document()->drawing(), f, "two.dxf");
    EXPECT_FALSE(sheet.north_deg);
    ASSERT_EQ(sheet.norths.size(), 2u);
    EXPECT_EQ(sheet.norths[0].second, 90);
    EXPECT_EQ(sheet.norths[1].second, 75.5);
    const auto row = [&](const std::string& label) {
        std::vector<std::string> values;
        for (const auto& [l, v] : sheet.conditions)
            if (l == label) values.push_back(v);
        return values;
    };
    EXPECT_EQ(row("緯度").size(), 1u) << "shared rows are said once";
    EXPECT_EQ(row("条件 1"), std::vector<std::string>{"等時間日影図"});
    EXPECT_EQ(row("条件 2"), std::vector<std::string>{"時刻日影図"});
    EXPECT_EQ(row("  真北"), (std::vector<std::string>{"90°", "75.5°"}));
    EXPECT_EQ(row("  季節"), (std::vector<std::string>{"冬至", "秋春"}));
    const std::string svg = SvgText(cad->document()->drawing(), sheet, root / "two.svg");
    for (const char* expected : {"条件 1", "条件 2", "90°", "75.5°", "冬至", "秋春"})
        EXPECT_TRUE(Has(svg, expected)) << expected;
}

// The shadow check records its own conditions: after the window changes and after the file is
// read again (the window then knows no check), the sheet states the rule, plane and verdict the
// check was computed with, each once, and never says the conditions are the window's.
TEST_F(RecordedConditions, ShadowCheckSheetStatesTheConditionsItWasComputedWith) {
    TForm1& f = DrawEqualTime();
    Doc()->Database()->Layers()->Add("SITE");
    auto site = ModelSpace()->AddLightWeightPolyline({-5000, -5000, 15000, -5000, 15000, 15000, -5000, 15000});
    site->SetClosed(true);
    site->SetLayer("SITE");
    f.KiseiSiteLayer.text = "SITE";
    f.KiseiClass.index = 1;  // (2): 4 h / 2.5 h
    f.KiseiPlane.text = "4";
    f.KiseiGround.text = "0";
    f.KiseiZone.text = "第一種中高層住居専用地域";
    f.KiseiRunClick();
    ASSERT_TRUE(f.KiseiChecked);
    ChangeWindow(f);
    f.KiseiClass.index = 2;
    f.KiseiZone.text = "商業地域";
    const cad::Drawing reloaded = SavedAndReloaded(root / "check.dxf");
    const PictureSheet live = SheetOfDrawing(cad->document()->drawing(), f, f.KiseiDrawing);
    f.KiseiChecked = false;  // as in a window opened afresh on the saved file
    const PictureSheet later = SheetOfDrawing(reloaded, f, f.KiseiDrawing);
    for (const PictureSheet* sheet : {&live, &later}) {
        const auto count = [&](const std::string& label) {
            return std::count_if(sheet->conditions.begin(), sheet->conditions.end(),
                                 [&](const auto& row) { return row.first == label || row.first == "  " + label; });
        };
        EXPECT_EQ(count("判定"), 1);
        EXPECT_EQ(count("日影規制"), 1);
        EXPECT_EQ(count("計算条件"), 0);
        const std::string svg = SvgText(reloaded, *sheet, root / "check.svg");
        for (const char* expected :
             {"日影規制チェック", "(2) 4時間 / 2時間30分", "第一種中高層住居専用地域", "4 m", "90°"})
            EXPECT_TRUE(Has(svg, expected)) << expected;
        for (const char* stale : {"(3) 5時間", "商業地域", "75.5°", "図面に記録がない"})
            EXPECT_FALSE(Has(svg, stale)) << stale;
        EXPECT_TRUE(std::any_of(sheet->legend.begin(), sheet->legend.end(), [](const LegendLayer& l) {
            return l.label == "日影規制チェック" && !l.texts_by_colour;
        }));
    }
}

// Sky maps alone: the sheet states what the maps were drawn with, the planes of both maps among
// it, in the drawing and read again, and says nothing of a shadow diagram's season or hours.
TEST_F(RecordedConditions, SkyMapsSheetStatesTheSkyConditionsAndNoShadowRows) {
    TForm1& f = Acquired();
    f.Edit19.text = "300";
    DrawSkyMaps(f);
    ChangeWindow(f);
    f.Edit19.text = "500";
    const cad::Drawing reloaded = SavedAndReloaded(root / "sky.dxf");
    const cad::Drawing* live = &cad->document()->drawing();
    for (const cad::Drawing* d : {live, static_cast<const cad::Drawing*>(&reloaded)}) {
        const PictureSheet sheet = SheetOfDrawing(*d, f, "sky.dxf");
        ASSERT_TRUE(sheet.north_deg);
        EXPECT_EQ(*sheet.north_deg, 90);
        const std::vector<std::string> labels = Labels(sheet);
        for (const char* shadow : {"季節", "時刻", "時刻図の間隔", "等時間の評価", "計算条件", "日影図", "条件 1"})
            EXPECT_EQ(std::count(labels.begin(), labels.end(), shadow), 0) << shadow;
        const auto value = [&](const std::string& label) {
            for (const auto& [l, v] : sheet.conditions)
                if (l == label) return v;
            return std::string("(none)");
        };
        EXPECT_EQ(value("測定面の高さ"), "0.000、1.500 m");
        EXPECT_EQ(value("尺度"), "1/300");
        EXPECT_EQ(value("真北"), "90°");
        EXPECT_EQ(value("天空図").rfind("B 半径 ", 0), 0u) << value("天空図");
        const std::string svg = SvgText(*d, sheet, root / "sky.svg");
        for (const char* expected : {"0.000、1.500 m", "1/300", "90°"}) EXPECT_TRUE(Has(svg, expected)) << expected;
        for (const char* stale : {"冬至", "秋春", "1/500", "75.5°", "図面に記録がない"})
            EXPECT_FALSE(Has(svg, stale)) << stale;
        EXPECT_EQ(std::count_if(sheet.legend.begin(), sheet.legend.end(),
                                [](const LegendLayer& l) { return l.label == "天空図" && !l.texts_by_colour; }),
                  1);
        EXPECT_TRUE(std::none_of(sheet.legend.begin(), sheet.legend.end(),
                                 [](const LegendLayer& l) { return l.label == "時刻日影図"; }));
    }
}

// An hourly diagram and sky maps in one drawing: the shared site rows once, the season and
// hours under the hourly diagram only, the planes under the maps only.
TEST_F(RecordedConditions, HourlyDiagramAndSkyMapsEachStateTheirOwnRows) {
    TForm1& f = Acquired();
    f.Edit4.text = "4";
    f.Button3Click();
    DrawSkyMaps(f);
    const PictureSheet sheet = SheetOfDrawing(cad->document()->drawing(), f, "both.dxf");
    ASSERT_TRUE(sheet.north_deg);
    // The rows under each diagram, by the diagram's name.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> under;
    std::string current;
    for (const auto& [label, value] : sheet.conditions) {
        if (label.rfind("条件 ", 0) == 0) current = value;
        else if (!current.empty()) under[current].push_back({label, value});
    }
    ASSERT_EQ(under.size(), 2u) << "the diagrams: " << ::testing::PrintToString(sheet.conditions);
    const auto has = [&](const std::string& diagram, const std::string& label) {
        const auto& rows = under[diagram];
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == "  " + label; });
    };
    EXPECT_TRUE(has("時刻日影図", "季節"));
    EXPECT_TRUE(has("時刻日影図", "時刻"));
    EXPECT_FALSE(has("天空図", "季節"));
    EXPECT_FALSE(has("天空図", "時刻"));
    EXPECT_TRUE(has("天空図", "尺度"));
    const auto& sky = under["天空図"];
    EXPECT_NE(std::find(sky.begin(), sky.end(),
                        std::pair<std::string, std::string>{"  測定面の高さ", "0.000、1.500 m"}),
              sky.end());
    const auto& hourly = under["時刻日影図"];
    EXPECT_NE(std::find(hourly.begin(), hourly.end(), std::pair<std::string, std::string>{"  測定面の高さ", "4 m"}),
              hourly.end());
    const std::vector<std::string> labels = Labels(sheet);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "緯度"), 1) << "shared rows are said once";
    const std::string svg = SvgText(cad->document()->drawing(), sheet, root / "both.svg");
    for (const char* expected : {"時刻日影図", "天空図", "冬至", "0.000、1.500 m", "4 m"})
        EXPECT_TRUE(Has(svg, expected)) << expected;
}

// Without any record (a drawing from elsewhere) the sheet says that it shows the window's settings.
TEST_F(RecordedConditions, DrawingWithoutRecordsSaysTheConditionsAreTheWindows) {
    TForm1& f = StartWithCad();
    const PictureSheet sheet = SheetOfDrawing(cad->document()->drawing(), f, "plain.dxf");
    ASSERT_GE(sheet.conditions.size(), 2u);
    EXPECT_EQ(sheet.conditions[1].first, "計算条件");
}

}  // namespace
}  // namespace velsorn::gui
