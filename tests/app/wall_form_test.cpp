// The wall run of the main window against the embedded CAD: the pick, the numbered block laid onto
// the wall or placed by the user, and what a refused, cancelled or wrong pick leaves behind.
#include <algorithm>

#include "cad_form_fixture.h"
#include "core/geometry.h"

namespace velsorn::testing {
namespace {

class WallForm : public CadForm {
protected:
    // A 10 m box on layer BUILDING and a 30 m wall line 5 m north of it; the building acquired.
    TForm1& StartWithBoxAndWall() {
        TForm1& f = StartWithCad();
        auto space = ModelSpace();
        for (const char* layer : {"BUILDING", "WALL"}) Doc()->Database()->Layers()->Add(layer);
        auto box = space->AddLightWeightPolyline({0, 0, 10000, 0, 10000, 10000, 0, 10000});
        box->SetClosed(true);
        box->SetThickness(10000);
        box->SetLayer("BUILDING");
        auto wall = space->AddLine({20000, 15000, 0}, {-10000, 15000, 0});
        wall->SetLayer("WALL");
        wall_handle = wall->Handle();
        user->AnswerSelectLayers({"BUILDING"});
        f.Button2Click();
        EXPECT_FALSE(f.BuildingEdges.empty());
        f.Edit2.text = "10.0";
        f.Edit7.text = "14.0";
        f.RadioGroup6.index = 2;  // 60 s keeps the counting short
        return f;
    }
    std::vector<host::Ref<host::IEntity>> OnLayer(const std::string& layer) {
        std::vector<host::Ref<host::IEntity>> out;
        auto space = ModelSpace();
        for (int i = 0; i < space->Count(); ++i)
            if (space->Item(i)->Layer() == layer) out.push_back(space->Item(i));
        return out;
    }
    bool AnyBlockNamed(const std::string& prefix) {
        auto blocks = Doc()->Database()->Blocks();
        for (int i = 0; i < blocks->Count(); ++i)
            if (blocks->Item(i)->Name().rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::string wall_handle;
};

TEST_F(WallForm, OnTheWallLineTheElevationFoldsDownAwayFromTheBuilding) {
    TForm1& f = StartWithBoxAndWall();
    user->AnswerEntity(wall_handle);
    f.Button5Click();
    // Oriented: seen from the wall towards the building, the start lies on the right (west).
    EXPECT_EQ(f.WallLine.st.x, -10000);
    EXPECT_EQ(f.WallLine.st.z, 20000);
    const auto frame = OnLayer("SORN_HWAKU");
    ASSERT_FALSE(frame.empty());
    for (const auto& e : frame) {
        const auto& line = host::As<host::ILine>(*e);
        // The height axis points north, away from the building south of the wall.
        EXPECT_GE(double(line.StartPoint().y), 15000 - 1e-6);
        EXPECT_LE(double(line.StartPoint().y), 15000 + 20000 + 1e-6);
        EXPECT_GE(double(line.StartPoint().x), -10000 - 1e-6);
        EXPECT_LE(double(line.StartPoint().x), 20000 + 1e-6);
    }
    EXPECT_FALSE(OnLayer("SORN_HEKIMEN").empty());
    EXPECT_FALSE(AnyBlockNamed("SORN_")) << "the placed block is dissolved";
    EXPECT_FALSE(cad->document()->group_open());
    EXPECT_TRUE(f.Button5.enabled);
    EXPECT_FALSE(f.Button7.enabled);
    EXPECT_EQ(f.State, WindowState::Normal);
}

TEST_F(WallForm, UntickedTheUserPlacesTheBlock) {
    TForm1& f = StartWithBoxAndWall();
    f.CheckBox4.checked = false;
    user->AnswerEntity(wall_handle);
    user->AnswerInsertion({100000, 50000, 0});
    f.Button5Click();
    const auto frame = OnLayer("SORN_HWAKU");
    ASSERT_FALSE(frame.empty());
    double ymin = 1e300, xmin = 1e300;
    for (const auto& e : frame) {
        const auto& line = host::As<host::ILine>(*e);
        ymin = std::min(ymin, double(line.StartPoint().y));
        xmin = std::min(xmin, double(line.StartPoint().x));
    }
    EXPECT_NEAR(xmin, 100000, 1e-6);
    EXPECT_NEAR(ymin, 50000, 1e-6);  // unticked, the frame has its bottom line at 0
    EXPECT_FALSE(AnyBlockNamed("SORN_"));
}

TEST_F(WallForm, NonPositiveIntervalIsRefusedBeforeThePick) {
    TForm1& f = StartWithBoxAndWall();
    for (const char* interval : {"0", "-1"}) {
        f.Edit11.text = interval;
        user->AnswerEntity(wall_handle);
        f.Button5Click();
        EXPECT_EQ(user->pending(), 1u) << "nothing was asked";
        ASSERT_FALSE(LastUi().messages.empty());
        EXPECT_NE(LastUi().messages.back().text.find("間隔は 0 より大きい値"), std::string::npos);
        EXPECT_FALSE(AnyBlockNamed("SORN_"));
        user->AnswerCancel();
        user = std::make_shared<cad::ScriptedInteraction>();
        cad->SetInteraction(user);
    }
}

// Far north in winter the sun is down at 8:00: the wall's equal-time lines would count shadow
// where none is cast, so the run is refused before the pick, naming the hour.
TEST_F(WallForm, SunlessWindowIsRefusedBeforeThePick) {
    TForm1& f = StartWithBoxAndWall();
    f.Edit3.text = "60";
    f.Edit2.text = "8.0";
    f.Edit7.text = "16.0";
    user->AnswerEntity(wall_handle);
    f.Button5Click();
    EXPECT_EQ(user->pending(), 1u) << "nothing was asked";
    ASSERT_FALSE(LastUi().messages.empty());
    EXPECT_NE(LastUi().messages.back().text.find("08:00 は太陽が地平線より下"), std::string::npos)
        << LastUi().messages.back().text;
    EXPECT_FALSE(AnyBlockNamed("SORN_"));
    EXPECT_TRUE(OnLayer("SORN_HEKIMEN").empty());
}

TEST_F(WallForm, CancelledPickClosesTheUndoGroupSilently) {
    TForm1& f = StartWithBoxAndWall();
    const auto messages = LastUi().messages.size();
    user->AnswerCancel();
    f.Button5Click();
    EXPECT_FALSE(cad->document()->group_open());
    EXPECT_EQ(LastUi().messages.size(), messages);
    EXPECT_EQ(f.State, WindowState::Normal);
    EXPECT_TRUE(f.Button6.enabled);
}

TEST_F(WallForm, PickingAnotherKindLeavesTheEmptyBlockAndSaysWhy) {
    TForm1& f = StartWithBoxAndWall();
    auto circle = ModelSpace()->AddCircle({50000, 50000, 0}, 1000);
    user->AnswerEntity(circle->Handle());
    f.Button5Click();
    EXPECT_TRUE(AnyBlockNamed("SORN_"));
    EXPECT_TRUE(OnLayer("SORN_HWAKU").empty());
    EXPECT_FALSE(cad->document()->group_open());
    ASSERT_FALSE(LastUi().messages.empty());
    EXPECT_NE(LastUi().messages.back().text.find("線分ではありません"), std::string::npos);
}

// A wall far from the box, or beside it where only the lengthened wall line meets the rays: no
// part is shaded for an hour, and the hourly wall diagram is placed all the same, with the reason.
TEST_F(WallForm, WallWithoutAnHourOfShadowKeepsTheHourlyDiagramAndSaysWhy) {
    for (const auto& [a, b] : {std::pair<TAcadPoint, TAcadPoint>{{100000, 15000, 3000}, {110000, 15000, 3000}},
                               {{-30000, 60000, 3000}, {40000, 60000, 3000}}}) {
        TForm1& f = StartWithBoxAndWall();
        f.Edit2.text = "8.0";
        f.Edit7.text = "16.0";
        auto wall = ModelSpace()->AddLine(a, b);
        const auto frames = OnLayer("SORN_HWAKU").size();
        user->AnswerEntity(wall->Handle());
        f.Button5Click();
        EXPECT_GT(OnLayer("SORN_HWAKU").size(), frames) << "the frame of the hourly diagram is placed";
        EXPECT_FALSE(AnyBlockNamed("SORN_"));
        ASSERT_FALSE(LastUi().messages.empty());
        const auto& m = LastUi().messages.back();
        EXPECT_EQ(m.caption, kApplicationTitle);
        EXPECT_EQ(m.text.rfind("壁面等時間", 0), 0u) << m.text;
    }
}

}  // namespace
}  // namespace velsorn::testing
