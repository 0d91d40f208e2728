// True north by two points: the angle shown goes into Edit12; a cancelled pick changes nothing
// and gives back the window and the marker setting.
#include "cad_form_fixture.h"

namespace velsorn::testing {
namespace {

using TrueNorthForm = CadForm;

int Blipmode(host::IDocument& doc) { return host::VariableInt(doc.GetVariable("BLIPMODE")); }

TEST_F(TrueNorthForm, TwoPointsGiveTheAngleInDegrees) {
    // The angle runs counter-clockwise from the +x axis, in degrees with four decimals: from (0,
    // 0) to (1000, 1) it is atan(0.001) = 0.0573.
    struct Case {
        TAcadPoint from, to;
        const char* text;
    } const cases[] = {
        {{0, 0, 0}, {0, 100, 0}, "90.0000"},
        {{50, 50, 0}, {-50, 50, 0}, "180.0000"},
        {{0, 0, 0}, {100, 100, 0}, "45.0000"},
        {{0, 0, 0}, {1000, 1, 0}, "0.0573"},
    };
    TForm1& f = StartWithCad();
    // Neither marker setting, so the check for 1 fails if the hook never runs.
    int blip_while_picking = -1;
    WindowState state_while_picking = WindowState::Normal;
    // Samples both states at the moment the window goes down, since the handler has put them back
    // by the time it returns; it also has to keep the count checked after the loop.
    f.HostHooks.minimise = [&] {
        ++minimised;
        blip_while_picking = Blipmode(*Doc());
        state_while_picking = f.State;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Leftover points, so that the empty list checked below shows the handler cleared them.
        f.Outline.TempPoints.resize(3);
        user->AnswerTwoPoints(c.from, c.to);
        f.SpeedButton1Click();
        EXPECT_EQ(f.Edit12.text, c.text);
        // The four texts differ, so a line logged by an earlier case cannot satisfy this.
        EXPECT_NE(History().find(std::string("指示された角度 : ") + c.text + "\r\n"), std::string::npos);
        EXPECT_EQ(blip_while_picking, 1);
        EXPECT_EQ(state_while_picking, WindowState::Minimized);
        EXPECT_EQ(Blipmode(*Doc()), 0);
        EXPECT_EQ(f.State, WindowState::Normal);
        EXPECT_TRUE(f.Outline.TempPoints.empty());
    }
    EXPECT_NE(History().find("真北の方向（角度）を指示 : "), std::string::npos);
    EXPECT_EQ(minimised, 4);
    EXPECT_EQ(restored, 4);
    // The next computation reads the field like a typed one.
    EXPECT_DOUBLE_EQ(ReadSiteParameters(f.ReadSiteInputs()).north, 0.0573);
}

TEST_F(TrueNorthForm, CancelKeepsTheFieldAndRestoresWindowAndMarkers) {
    TForm1& f = StartWithCad();
    // Differs from the 90.0 the field starts with, so a reset to the default would show as well.
    f.Edit12.text = "87.5";
    for (bool escape : {true, false}) {
        if (escape) user->AnswerCancel();
        else user->AnswerEnter();
        f.SpeedButton1Click();
        EXPECT_EQ(f.Edit12.text, "87.5");
        EXPECT_EQ(f.State, WindowState::Normal);
        EXPECT_EQ(Blipmode(*Doc()), 0);
    }
    // One per pass: a cancelled pick still minimises the window, and each time is matched by a
    // restore.
    EXPECT_EQ(minimised, 2);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(History().find("指示された角度"), std::string::npos);
    EXPECT_TRUE(LastUi().messages.empty());
}

TEST_F(TrueNorthForm, WithoutTheCadNothingHappens) {
    TForm1& f = Start();
    f.HostHooks.minimise = [this] { ++minimised; };
    f.SpeedButton1Click();
    EXPECT_EQ(f.Edit12.text, "90.0");
    EXPECT_EQ(minimised, 0);
    EXPECT_EQ(f.State, WindowState::Normal);
}

}  // namespace
}  // namespace velsorn::testing
