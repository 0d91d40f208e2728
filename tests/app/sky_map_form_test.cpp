// Sky maps drawn from the window: a picked point, the selected list row and the whole list in a
// row, against the embedded CAD; what a cancelled pick leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/window/sky_list_columns.h"
#include "cad_form_fixture.h"
#include "core/geometry.h"
#include "sky/sky_factor.h"

namespace velsorn {
namespace {

TLineEnt Edge(long double x1, long double y1, long double x2, long double y2, long double z) {
    TLineEnt e;
    e.st = {x1, y1, z};
    e.ed = {x2, y2, z};
    return e;
}

class SkyMapForm : public testing::CadForm {
protected:
    TForm1& Ready() {
        TForm1& f = StartWithCad();
        f.BuildingEdges = {Edge(8000, 8000, 20000, 8000, 15000), Edge(20000, 8000, 20000, 20000, 15000),
                           Edge(20000, 20000, 8000, 20000, 15000), Edge(8000, 20000, 8000, 8000, 15000)};
        return f;
    }
    static void List(TForm1& f, const std::vector<std::vector<std::string>>& rows) {
        f.StringGrid1.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                f.StringGrid1.SetCell(static_cast<int>(c), static_cast<int>(r + 1), rows[r][c]);
    }
    // Centres of the map circles (the largest circles on the map layer) in model space.
    std::vector<TAcadPoint> MapCentres(double R) {
        std::vector<TAcadPoint> out;
        auto m = ModelSpace();
        for (int i = 0; i < m->Count(); ++i)
            if (auto c = std::dynamic_pointer_cast<host::ICircle>(m->Item(i));
                c && c->Layer() == "SORN_TENKU" && c->Radius() == R)
                out.push_back(c->Center());
        return out;
    }
    std::set<std::string> Texts(const std::string& layer) {
        std::set<std::string> out;
        auto m = ModelSpace();
        for (int i = 0; i < m->Count(); ++i)
            if (auto t = std::dynamic_pointer_cast<host::IText>(m->Item(i)); t && t->Layer() == layer)
                out.insert(t->TextString());
        return out;
    }
    int Blips() { return std::get<int>(Doc()->GetVariable("BLIPMODE")); }
};

// Type A at pitch 75 and scale 200: maps 15 000 apart from the picked centre, one per filled row up
// to the first incomplete one, turned to the site's north when asked, all in one undo step.
TEST_F(SkyMapForm, BatchDrawsARowOfMapsAtThePitchInOneUndoStep) {
    struct Case {
        const char* north;
        bool rotate;
        double n_angle;  // where the N letter lies, seen from its map's centre
    } cases[] = {{"120", true, 120}, {"120", false, 90}, {"90", true, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.north + std::string(c.rotate ? " turned" : ""));
        cad->NewDrawing();
        TForm1& f = Ready();
        List(f, {{"1", "0", "0", "A", "0"},
                 {"2", "-3000", "1000", "B", ""},
                 {"3", "2000", "-4000", "C", "1.5"},
                 {"4", "", "", "", ""},
                 {"5", "100", "100", "E", ""}});
        f.Edit8.text = "75";
        f.Edit19.text = "200";
        f.Edit12.text = c.north;
        f.CheckBox10.checked = c.rotate;
        const std::size_t steps = cad->document()->undo_steps();
        user->AnswerPoint({1000, 2000, 0});
        f.Button18Click();
        EXPECT_TRUE(LastUi().messages.empty());
        const std::vector<TAcadPoint> centres = MapCentres(5000);
        ASSERT_EQ(centres.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(centres[k], (TAcadPoint{1000 + 15000.0L * k, 2000, 0})) << k;
        // Each map has its texts (the batch draws no tables).
        EXPECT_TRUE(Texts("SORN_TENKU").count("測定点 C"));
        EXPECT_TRUE(Texts("SORN_TSANSYA").empty());
        auto m = ModelSpace();
        int letters = 0;
        for (int i = 0; i < m->Count(); ++i)
            if (auto t = std::dynamic_pointer_cast<host::IText>(m->Item(i)); t && t->TextString() == "N") {
                const TAcadPoint at = t->InsertionPoint();
                const TAcadPoint centre{1000 + 15000.0L * letters++, 2000, 0};
                EXPECT_NEAR(static_cast<double>(Angle2D(centre, at) * 180 / kPi), c.n_angle, 1e-9);
            }
        EXPECT_EQ(letters, 3);
        EXPECT_EQ(cad->document()->undo_steps(), steps + 1);
        EXPECT_FALSE(cad->document()->group_open());
        EXPECT_EQ(Blips(), 0);
        EXPECT_EQ(f.State, WindowState::Normal);
    }
}

// 再計算 right after a row of maps takes the maps' measurements; the list it writes is the one
// it writes measuring every point itself, also when a row was moved after the maps or the maps
// were of the smaller type (measured at another radius than the list's).
TEST_F(SkyMapForm, RecalculationAfterARowOfMapsListsWhatItMeasures) {
    struct Case {
        const char* name;
        const char* button;
        bool move_row;
    } cases[] = {{"as drawn", "Button24", false}, {"a row moved", "Button24", true}, {"type A", "Button18", false}};
    const auto listed = [](const TForm1& f) {
        std::vector<std::string> cells;
        for (int r = 1; r < f.StringGrid1.row_count; ++r)
            for (int c = sky_list::kPlanned; c <= sky_list::kArea; ++c) cells.push_back(f.StringGrid1.Cell(c, r));
        return cells;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<std::string>> rows = {{"1", "0", "0", "A", "0"},
                                                            {"2", "-3000", "1000", "B", ""},
                                                            {"3", "2000", "-4000", "C", "1.5"}};
        cad->NewDrawing();
        TForm1& fresh = Ready();
        List(fresh, rows);
        if (c.move_row) fresh.StringGrid1.SetCell(1, 2, "-2500");
        fresh.Button9Click();
        const std::vector<std::string> measured = listed(fresh);
        ASSERT_FALSE(measured[0].empty());

        cad->NewDrawing();
        TForm1& f = Ready();
        List(f, rows);
        user->AnswerPoint({1000, 2000, 0});
        f.Button18Click(c.button);
        ASSERT_TRUE(LastUi().messages.empty());
        if (c.move_row) f.StringGrid1.SetCell(1, 2, "-2500");
        f.Button9Click();
        EXPECT_EQ(listed(f), measured);
    }
}

// Escape at the point request ends the handler with nothing drawn, and nothing left hanging: the
// window is back, the markers are off and the undo group is closed.
TEST_F(SkyMapForm, CancelledPointRequestLeavesNothingOpen) {
    for (const char* handler : {"Button8Click", "Button11Click", "Button18Click"}) {
        SCOPED_TRACE(handler);
        cad->NewDrawing();
        TForm1& f = Ready();
        List(f, {{"1", "0", "0", "A", "0"}});
        const int counter = f.UpDown2.position;
        user->AnswerCancel();
        ASSERT_TRUE(f.RunHandler(handler));
        EXPECT_TRUE(LastUi().messages.empty());
        EXPECT_EQ(ModelSpace()->Count(), 0);
        EXPECT_FALSE(cad->document()->group_open());
        EXPECT_EQ(Blips(), 0);
        EXPECT_EQ(f.State, WindowState::Normal);
        EXPECT_GE(restored, minimised);
        EXPECT_EQ(f.UpDown2.position, counter);
        EXPECT_EQ(user->pending(), 0u);
    }
}

// A row whose point is no number or lies too far out is named, and no map at all is drawn: the
// batch checks every row before its first map, the selected row's map checks that row.
TEST_F(SkyMapForm, BadRowsAreNamedBeforeAnyMapIsDrawn) {
    struct Case {
        const char* handler;
        const char* x;
        const char* message;
    } cases[] = {{"Button18Click", "1e13", "測定点 2 の座標が大きすぎます（絶対値が 1e12 を超えています）．"},
                 {"Button18Click", "abc", "測定点 2 の座標が数値ではありません．"},
                 {"Button13Click", "-1e13", "測定点 2 の座標が大きすぎます（絶対値が 1e12 を超えています）．"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " " + c.x);
        cad->NewDrawing();
        TForm1& f = Ready();
        List(f, {{"1", "0", "0", "A", "0"}, {"2", c.x, "0", "B", "0"}});
        f.StringGrid1.row = 2;
        user->AnswerPoint({1000, 2000, 0});
        ASSERT_TRUE(f.RunHandler(c.handler));
        ASSERT_EQ(LastUi().messages.size(), 1u);
        EXPECT_EQ(LastUi().messages[0].text, c.message);
        EXPECT_EQ(ModelSpace()->Count(), 0);
        EXPECT_FALSE(cad->document()->group_open());
        EXPECT_EQ(f.State, WindowState::Normal);
    }
}

// A point picked next to the text "12" draws a type B map named 12 with both tables; the factor on
// the map is the one 再計算 lists for the same point, and the number field counts on.
TEST_F(SkyMapForm, PickedPointMapAgreesWithTheRecalculatedList) {
    TForm1& f = Ready();
    f.RadioGroup2.index = 1;
    f.RadioGroup2Click();
    ModelSpace()->AddText("12", {-400, 300, 0}, 200);
    user->AnswerPoint({0, 0, 0});
    user->AnswerInsertion({50000, 0, 0});       // the map
    user->AnswerInsertion({70000, 0, 0});       // the area table
    user->AnswerInsertion({70000, -40000, 0});  // the position table
    f.Button8Click("Button11");
    EXPECT_TRUE(LastUi().messages.empty());
    EXPECT_EQ(user->pending(), 0u);
    // The map is named 12; the number field then shows the next number.
    EXPECT_EQ(f.Edit14.text, "13");
    EXPECT_EQ(f.UpDown6.position, 13);
    EXPECT_EQ(f.IDPOINT2, (TAcadPoint{50000, 0, 0}));
    EXPECT_FALSE(cad->document()->group_open());

    List(f, {{"1", "0", "0", "12", "0"}});
    f.Button9Click();
    const std::set<std::string> map_texts = Texts("SORN_TENKU");
    EXPECT_TRUE(map_texts.count("天空率 = " + f.StringGrid1.Cell(5, 1) + "%")) << f.StringGrid1.Cell(5, 1);
    EXPECT_TRUE(map_texts.count("測定点 12"));
    EXPECT_TRUE(map_texts.count("求積:計画"));
    EXPECT_TRUE(Texts("SORN_TSANSYA").count("三斜面積合計"));
    EXPECT_TRUE(Texts("SORN_TTATEITI").count("建物位置確認表"));
}

// The selected row is drawn and, with ↓ ticked, the next one is selected (after the last, the
// first); without a selected row the list says so.
TEST_F(SkyMapForm, SelectedRowIsDrawnAndTheSelectionMovesOn) {
    TForm1& f = Ready();
    f.CheckBox3.checked = f.CheckBox5.checked = false;
    List(f, {{"1", "0", "0", "A", "0"}, {"2", "-2000", "0", "B", "1.0"}});
    f.CheckBox9.checked = true;
    f.StringGrid1.row = 2;
    user->AnswerInsertion({0, 30000, 0});
    f.Button13Click("Button13");
    EXPECT_EQ(f.StringGrid1.row, 1);
    EXPECT_EQ(f.IDPOINT1, (TAcadPoint{-2000, 0, 0}));
    EXPECT_EQ(f.MENTAKA, "1.0");
    EXPECT_TRUE(Texts("SORN_TENKU").count("測定点 B"));
    EXPECT_FALSE(cad->document()->group_open());

    f.StringGrid1.row = 0;
    f.Button13Click("Button14");
    ASSERT_EQ(LastUi().messages.size(), 1u);
    EXPECT_EQ(LastUi().messages[0].text, "測定点データが選択されていません．");
}

}  // namespace
}  // namespace velsorn
