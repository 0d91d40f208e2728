// The specific-point tab against the embedded CAD: points picked or read from marks into the
// grids, their shadow times, the stop, the table block and the name correction.
#include <gtest/gtest.h>

#include "app/window/main_window_steps.h"
#include "cad_form_fixture.h"
#include "host/host.h"
#include "sun/point_times.h"

namespace velsorn::testing {
namespace {

// Drives the specific-point tab through its button handlers, with scripted answers standing in for
// the user's picks, selections and cancels. Answers are queued first and consumed by the handler
// called next, so their order is the order of the prompts. Points land in a grid sorted and
// numbered, a computation fills the columns from 4 on, and the table block is written from those
// same cells. The tests check the cells, the messages, the enabled state of the buttons and the
// entities left in the drawing.
class PointsForm : public CadForm {
protected:
    // The tower sample with its building acquired; its four marks stand 20 m north of it.
    TForm1& TowerWithBuilding() {
        OpenSample("tower_r2018.dxf");
        TForm1& f = StartWithCad();
        user->AnswerSelectLayers({"BUILDING"});
        f.Button2Click();
        // Acquiring the building counts too, so the counters restart here and a later value of 1
        // belongs to the action under test.
        minimised = restored = 0;
        return f;
    }
    static std::vector<std::string> Row(const StringGrid& g, int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < g.col_count; ++c) cells.push_back(g.Cell(c, r));
        return cells;
    }
    // What the computation gives for the grid's points with the window's settings.
    static PointTimes Expected(TForm1& f) {
        std::vector<PlanPoint> points;
        // Row 0 is the header. Columns 1 and 2 must hold numbers, since std::stold throws on an
        // empty cell.
        for (int r = 1; r < f.StringGrid2.row_count; ++r)
            points.push_back({std::stold(f.StringGrid2.Cell(1, r)), std::stold(f.StringGrid2.Cell(2, r))});
        // The step follows the form, but the hours 8 and 16 are fixed, so a test that changes the
        // time range cannot compare with this result.
        const PointSamples s = PlanPointSamples(8, 16, PointStepMinutes(f.RadioGroup3.index, f.CheckBox2.checked));
        // Edit6 is in metres, the geometry in millimetres: "5" becomes 5000.
        return ComputePointTimes(f.BuildingEdges, points, f.Sun, s, std::stold(f.Edit6.text) * 1000);
    }
};

TEST_F(PointsForm, TempPointsToSGDropsDuplicatesSortsAndNumbers) {
    TForm1& f = Start();
    // In the third case y spans 7000 and x only 200, so y is the key. The two points at y = 5000
    // tie and stay in picked order: names "3" and "2" end up in rows 2 and 3. Row numbers are
    // given after sorting, while names travel with their points.
    struct Case {
        const char* name;
        std::vector<TTempPoint> points;
        std::vector<std::vector<std::string>> rows;  // columns 0 ... 4
    } cases[] = {
        {"spread more in x: by x; coincident picks give one row, named by the last, at a thousandth; no name: the row",
         {{0, {5000, 0, 0}, "A"}, {0, {1000, 10, 1500}, ""}, {0, {5000.000001L, 0, 0}, "B"}},
         {{"1", "1000", "10", "1", "1.5"}, {"2", "5000", "0", "B", "0"}}},
        {"equal ranges: by y",
         {{0, {0, 1000, 0}, "top"}, {0, {1000, 0, 0}, "right"}},
         {{"1", "1000", "0", "right", "0"}, {"2", "0", "1000", "top", "0"}}},
        {"spread more in y, equal keys keep their order",
         {{0, {0, 5000, 0}, "3"}, {0, {100, -2000, 0}, "1"}, {0, {200, 5000, 0}, "2"}},
         {{"1", "100", "-2000", "1", "0"}, {"2", "0", "5000", "3", "0"}, {"3", "200", "5000", "2", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nine rows and a text in column 5 play the leftovers of an earlier run, which the call
        // must drop or blank.
        f.StringGrid2.SetRowCount(9);
        f.StringGrid2.SetCell(5, 1, "old");
        f.Outline.TempPoints = c.points;
        f.TempPointsToSG(1);
        EXPECT_EQ(f.sg, &f.StringGrid2);
        // One more than the points, for the header. It must hold before the loop below reads the
        // rows.
        ASSERT_EQ(f.StringGrid2.row_count, static_cast<int>(c.rows.size()) + 1);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            std::vector<std::string> row = Row(f.StringGrid2, static_cast<int>(r) + 1);
            EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 5), c.rows[r]);
            for (int col = 5; col <= 10; ++col) EXPECT_EQ(row[col], "");
        }
        // The list is consumed, so the next picking does not bring these points in again.
        EXPECT_TRUE(f.Outline.TempPoints.empty());
    }
}

TEST_F(PointsForm, ContinuousPickingNamesThePointsAndComputesTheirTimes) {
    TForm1& f = TowerWithBuilding();
    user->AnswerPoint({15100, 50100, 0});   // beside the text "3"
    user->AnswerPoint({-40000, 50000, 0});  // no text within 1000: its sequence number
    user->AnswerPoint({100, 49900, 0});     // beside "2"
    user->AnswerEnter();
    // Several buttons share this handler, and the name passed tells them apart: "Button21" fills
    // StringGrid2, "Button12" StringGrid1.
    f.Button21Click("Button21");

    ASSERT_EQ(f.StringGrid2.row_count, 4);
    // Names need not be unique. Here one "2" is a sequence number and the next one comes from a
    // text in the drawing.
    EXPECT_EQ(f.StringGrid2.Cell(3, 1), "2");  // sorted by x: the second pick first
    EXPECT_EQ(f.StringGrid2.Cell(3, 2), "2");
    EXPECT_EQ(f.StringGrid2.Cell(3, 3), "3");
    EXPECT_EQ(f.StringGrid2.Cell(1, 1), "-40000");
    // Computed from the grid after sorting, so grid row r matches point r - 1. The seven cells of
    // a point go to columns 4 to 10.
    const PointTimes expected = Expected(f);
    for (int r = 1; r <= 3; ++r) {
        const auto cells = PointTimeCells(expected, r - 1);
        for (int c = 0; c < 7; ++c) EXPECT_EQ(f.StringGrid2.Cell(4 + c, r), cells[c]) << r << ' ' << c;
    }
    EXPECT_NE(f.StringGrid2.Cell(4, 3), "00:00'00\"");  // the tower's shadow reaches the point
    EXPECT_EQ(host::VariableInt(Doc()->GetVariable("BLIPMODE")), 0);
    EXPECT_NE(History().find("座標が指示されました.\r\n"), std::string::npos);
    EXPECT_EQ(minimised, 1);
    EXPECT_EQ(restored, 1);
    // After a run the start button offers a recalculation, the stop button is off and the other
    // commands are available again.
    EXPECT_EQ(f.Button23.caption, "再計算");
    EXPECT_FALSE(f.Button7.enabled);
    EXPECT_TRUE(f.Button15.enabled && f.Button3.enabled && f.Button6.enabled);
    // Eight hours are 480 minutes, so 960 steps mean one every half minute, or 120 an hour.
    EXPECT_EQ(f.ProgressBar1.max, 960);
    EXPECT_EQ(f.ProgressBar1.position, 0);
    EXPECT_TRUE(LastUi().messages.empty());
}

TEST_F(PointsForm, MarksFillEitherGrid) {
    TForm1& f = TowerWithBuilding();
    int sky_runs = 0;
    // Counting the calls shows which grid starts this handler: filling StringGrid1 does, filling
    // StringGrid2 does not.
    f.RegisterHandler("Button9Click", [&] { ++sky_runs; });

    user->AnswerSelectLayers({"POINTS"});
    f.Button22Click("Button22");
    ASSERT_EQ(f.StringGrid2.row_count, 5);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(f.StringGrid2.Cell(3, r), std::to_string(r));
        // The marks share one y, so the sort is by x and the names 1 to 4 come out in row order.
        EXPECT_EQ(f.StringGrid2.Cell(2, r), "50000");
        EXPECT_FALSE(f.StringGrid2.Cell(4, r).empty());
    }
    EXPECT_EQ(sky_runs, 0);
    EXPECT_EQ(restored, 1);

    user->AnswerSelectLayers({"POINTS"});
    f.Button22Click("Button16");
    ASSERT_EQ(f.StringGrid1.row_count, 5);
    // The cells after the height stay blank, as this grid gets no shadow times from the marks.
    EXPECT_EQ(Row(f.StringGrid1, 4), (std::vector<std::string>{"4", "30000", "50000", "4", "0", "", ""}));
    EXPECT_EQ(f.sg, &f.StringGrid1);
    EXPECT_EQ(sky_runs, 1);

    user->AnswerPoint({7, 8, 2500});
    user->AnswerEnter();
    f.Button21Click("Button12");
    // No text lies near the pick, so its name is the sequence number, and the height 2500 is shown
    // in metres.
    EXPECT_EQ(Row(f.StringGrid1, 1), (std::vector<std::string>{"1", "7", "8", "1", "2.5", "", ""}));
    EXPECT_EQ(sky_runs, 2);
    EXPECT_NE(History().find("測定点を指示 <Enter=終了> : "), std::string::npos);

    // A cancelled selection keeps the grid and brings the window back.
    restored = 0;
    user->AnswerCancel();
    f.Button22Click("Button22");
    EXPECT_EQ(f.StringGrid2.row_count, 5);
    EXPECT_EQ(f.State, WindowState::Normal);
}

TEST_F(PointsForm, RecalculateRefusesWithoutBuildingOrPoints) {
    TForm1& f = StartWithCad();
    // Neither building nor points exist yet, and the building is the one reported: that check
    // comes first.
    f.Button23Click();
    f.StringGrid2.SetCell(1, 1, "0");
    f.StringGrid2.SetCell(2, 1, "5000");
    f.Button15Click();
    ASSERT_EQ(LastUi().messages.size(), 2u);
    EXPECT_EQ(LastUi().messages[0].text, "建物データがありません．");
    EXPECT_EQ(LastUi().messages[1].text, "建物データがありません．");

    TForm1& g = TowerWithBuilding();
    g.Button23Click();
    // Messages belong to the latest form's window, so the count starts again with the second form.
    ASSERT_EQ(LastUi().messages.size(), 1u);
    EXPECT_EQ(LastUi().messages[0].text, "測定点データがありません．");
    EXPECT_EQ(LastUi().messages[0].caption, kApplicationTitle);

    // The point entered below is valid, so the refusal can come from the hour alone.
    g.Edit7.text = "17";
    g.StringGrid2.SetCell(1, 1, "0");
    g.StringGrid2.SetCell(2, 1, "50000");
    g.Button23Click();
    EXPECT_EQ(LastUi().messages.back().text, "時刻は 8:00～16:00 の範囲で指定して下さい．");
    EXPECT_EQ(g.StringGrid2.Cell(4, 1), "");

    // A point farther out than a building may lie is named, and nothing is computed.
    g.Edit7.text = "8";
    g.StringGrid2.SetRowCount(3);
    g.StringGrid2.SetCell(0, 2, "2");
    g.StringGrid2.SetCell(1, 2, "1e13");
    g.StringGrid2.SetCell(2, 2, "0");
    g.Button23Click();
    EXPECT_EQ(LastUi().messages.back().text, "測定点 2 の座標が大きすぎます（絶対値が 1e12 を超えています）．");
    EXPECT_EQ(g.StringGrid2.Cell(4, 1), "");
}

// A window whose pump presses a stop button at the given pump.
class StoppingUI : public HeadlessUI {
public:
    void ProcessMessages() override {
        // The equality presses the button once, at that pump and no later one. The handler runs
        // inside the computation's own pump, as a real click would.
        if (++pumps == stop_at && form) form->RunHandler(stop_with);
    }
    // Not owned. While it is null, pumps are counted but press nothing.
    TForm1* form = nullptr;
    int stop_at = 0;
    std::string stop_with;
};

TEST_F(PointsForm, StopKeepsTheEntriesWithoutTotals) {
    OpenSample("tower_r2018.dxf");
    // A run can be stopped by its own start button pressed again or by the separate stop button,
    // and both must leave the same state.
    for (const char* stop : {"Button23Click", "Button7Click"}) {
        SCOPED_TRACE(stop);
        StoppingUI ui;
        // Built by hand, since the form needs this test's window in place of the fixture's.
        TForm1 f(ui, paths);
        f.SetSettingsFile({});
        f.FormCreate();
        f.Host.application = cad;
        user->AnswerSelectLayers({"BUILDING"});
        f.Button2Click();
        f.StringGrid2.SetCell(1, 1, "5000");
        f.StringGrid2.SetCell(2, 1, "35000");
        ui.form = &f;
        ui.stop_with = stop;
        ui.stop_at = 120;  // the pump of the sample at 9:00
        f.Button23Click();
        // A total over part of the day would look like a finished result, so it stays blank while
        // the entry time already found is kept.
        EXPECT_EQ(f.StringGrid2.Cell(4, 1), "");  // no total
        EXPECT_EQ(f.StringGrid2.Cell(5, 1), "08:00'00\"");
        EXPECT_EQ(f.StringGrid2.Cell(6, 1), "");  // still in shadow when stopped
        EXPECT_EQ(f.Button23.caption, "再計算");
        EXPECT_FALSE(f.Button7.enabled);
        EXPECT_EQ(f.ProgressBar1.position, 0);
    }
}

TEST_F(PointsForm, TableBlockOnThePointLayerWithFooter) {
    TForm1& f = TowerWithBuilding();
    user->AnswerSelectLayers({"POINTS"});
    f.Button22Click("Button22");
    f.CheckBox2.checked = true;
    // The finer step takes effect with a new run, and the footer must then report it.
    f.Button23Click();
    f.StringGrid2.row = 2;
    // Selecting a row loads its name into Edit41, and typing there writes back to that row: "2"
    // and "b" give "2b".
    f.StringGrid2Click();
    EXPECT_EQ(f.Edit41.text, "2");
    f.TypeText("Edit41", "b");
    EXPECT_EQ(f.StringGrid2.Cell(3, 2), "2b");

    user->AnswerInsertion({100000, 0, 0});
    f.Button15Click();
    std::vector<std::string> texts;
    // Only model space is searched, so the placed table has to be there as loose texts.
    for (const cad::Entity& e : cad->document()->drawing().model_space)
        if (const auto* t = std::get_if<cad::TextGeom>(&e.geom); t && e.layer == "SORN_NINI") texts.push_back(t->text);
    // One text for each of the four points, then the footer as the last.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4], "測定面の高さ= 0.0 メートル /評価時間= 3 秒");
    const StringGrid& g = f.StringGrid2;
    // Text 1 is grid row 2. The second bracket appears only if the point has a second shadow
    // interval.
    EXPECT_EQ(texts[1], "2b " + g.Cell(4, 2) + " [" + g.Cell(5, 2) + "-" + g.Cell(6, 2) + "] " +
                            (g.Cell(7, 2).empty() ? "" : " [" + g.Cell(7, 2) + "-" + g.Cell(8, 2) + "] "));
    EXPECT_EQ(f.State, WindowState::Normal);

    // A changed plane height makes the shown times out of date, so the table is blocked until the
    // next run.
    f.TypeText("Edit6", "5");
    EXPECT_FALSE(f.Button15.enabled);
    f.CheckBox2.checked = false;
    f.Button23Click();
    EXPECT_TRUE(f.Button15.enabled);
}

}  // namespace
}  // namespace velsorn::testing
