// A diagram run's report: the phase and the time left on the progress bar while it runs, its end
// on the command line (done with the count and time, or stopped with what it left), and the run
// as one step of undo that redo brings back.
#include <algorithm>
#include <regex>

#include "cad_form_fixture.h"

namespace velsorn::testing {
namespace {

class RunReport : public CadForm {
protected:
    // A 10 m box on layer BUILDING, acquired; a clock that moves 2 s at every pump of the run.
    TForm1& StartWithBox() {
        TForm1& f = StartWithCad();
        Doc()->Database()->Layers()->Add("BUILDING");
        auto box = ModelSpace()->AddLightWeightPolyline({0, 0, 10000, 0, 10000, 10000, 0, 10000});
        box->SetClosed(true);
        box->SetThickness(10000);
        box->SetLayer("BUILDING");
        user->AnswerSelectLayers({"BUILDING"});
        f.Button2Click();
        EXPECT_FALSE(f.BuildingEdges.empty());
        f.Clock = [this] { return now; };
        LastUi().on_pump = [this, &f] {
            now += 2;
            bars.push_back(f.ProgressBar1.text);
            if (on_pump) on_pump();
        };
        return f;
    }
    int OnLayer(const std::string& layer, cad::EntityKind kind) {
        const auto& all = cad->document()->drawing().model_space;
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const cad::Entity& e) {
            return e.layer == layer && e.kind == kind;
        }));
    }
    bool Said(const std::string& text) { return History().find(text) != std::string::npos; }
    bool BarSaid(const std::string& text) {
        return std::any_of(bars.begin(), bars.end(),
                           [&](const std::string& b) { return b.find(text) != std::string::npos; });
    }

    double now = 100;
    std::vector<std::string> bars;
    std::function<void()> on_pump;
};

TEST_F(RunReport, HourlyRunTellsItsEndAndIsOneStepOfUndoAndRedo) {
    TForm1& f = StartWithBox();
    f.Button3Click();
    const int outlines = OnLayer("SORN_JIKOKU", cad::EntityKind::LwPolyline);
    ASSERT_EQ(outlines, 9);  // 8:00 to 16:00 hourly
    // The clock moved 2 s at each pump, at least one a moment: 18 s or more.
    EXPECT_TRUE(
        std::regex_search(History(),
                          std::regex("完了: 時刻日影図 9 本, 所要時間 0:(00:(1[89]|[2-5][0-9])|0[1-9]:[0-5][0-9])\\s")))
        << History();
    EXPECT_TRUE(BarSaid("時刻日影図: 時刻ごとの日影  2 / 9  残り 約 0:"));
    // Each moment took as long as the first: the time left shrinks step by step.
    std::vector<std::string> estimates;
    for (const std::string& b : bars)
        if (const auto at = b.find("残り 約 "); at != std::string::npos) estimates.push_back(b.substr(at));
    ASSERT_GE(estimates.size(), 2u);
    EXPECT_GT(estimates.front(), estimates.back());
    EXPECT_TRUE(f.ProgressBar1.text.empty()) << "the bar is cleared at the end";

    const std::size_t all = cad->document()->drawing().model_space.size();
    ASSERT_TRUE(cad->document()->Undo());
    EXPECT_EQ(OnLayer("SORN_JIKOKU", cad::EntityKind::LwPolyline), 0) << "one undo takes the whole diagram";
    EXPECT_EQ(OnLayer("SORN_JIKOKU", cad::EntityKind::Text), 0);
    ASSERT_TRUE(cad->document()->Redo());
    EXPECT_EQ(cad->document()->drawing().model_space.size(), all);
}

TEST_F(RunReport, AStoppedRunSaysWhatItLeft) {
    TForm1& f = StartWithBox();
    int pumps = 0;
    on_pump = [&] {
        if (OnLayer("SORN_JIKOKU", cad::EntityKind::LwPolyline) == 2) f.Button10Click();
    };
    f.Button3Click();
    const int left = OnLayer("SORN_JIKOKU", cad::EntityKind::LwPolyline);
    EXPECT_EQ(left, 2);
    EXPECT_TRUE(Said("中止しました: 時刻日影図 のうち描いた " + std::to_string(left) +
                     " 本は図面に残っています (元に戻す で消せます)"))
        << History();
    EXPECT_FALSE(Said("完了"));

    // The animation erases its frames: stopped, it has left nothing.
    on_pump = [&] {
        if (++pumps == 4) f.Button10Click();
    };
    f.Button17Click();
    EXPECT_TRUE(Said("中止しました: 時刻日影アニメ は図面に何も残していません")) << History();

    // Equal-time stopped while counting has drawn nothing yet.
    f.RadioGroup5.index = 2;
    pumps = 0;
    on_pump = [&] {
        if (++pumps == 4) f.Button7Click();
    };
    f.Button6Click();
    EXPECT_TRUE(BarSaid("等時間日影図: 時刻ごとの集計"));
    EXPECT_TRUE(Said("中止しました: 等時間日影図 は図面に何も残していません")) << History();
    EXPECT_EQ(OnLayer("SORN_TOUJI", cad::EntityKind::LwPolyline), 0);
    on_pump = nullptr;
    f.Button6Click();
    EXPECT_TRUE(Said("完了: 等時間日影図 ")) << History();
}

// A plane at or above the 10 m box gets no shadow: each shadow run says so before it starts and
// draws nothing; just below the top it runs.
TEST_F(RunReport, PlaneAtOrAboveTheBuildingsTopIsRefusedBeforeTheRun) {
    TForm1& f = StartWithBox();
    struct Case {
        const char* what;
        Edit* plane;
        std::function<void()> run;
        const char* layer;
    };
    f.StringGrid2.SetCell(1, 1, "5000");
    f.StringGrid2.SetCell(2, 1, "20000");
    const Case cases[] = {
        {"hourly", &f.Edit4, [&] { f.Button3Click(); }, "SORN_JIKOKU"},
        {"equal time", &f.Edit4, [&] { f.Button6Click(); }, "SORN_TOUJI"},
        {"points", &f.Edit6,
         [&] {
             f.Button23.caption = "再計算";
             f.Button23Click();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* height : {"1000", "10.0"}) {
            c.plane->text = height;
            const auto said = LastUi().messages.size();
            c.run();
            ASSERT_EQ(LastUi().messages.size(), said + 1);
            EXPECT_EQ(LastUi().messages.back().text.rfind("測定面の高さ " +
                                                              std::string(height == std::string("1000") ? "1000.00"
                                                                                                        : "10.00") +
                                                              " m が建物の最も高い部分 10.00 m 以上",
                                                          0),
                      0u)
                << LastUi().messages.back().text;
            if (c.layer) {
                EXPECT_EQ(OnLayer(c.layer, cad::EntityKind::LwPolyline), 0);
            }
        }
        c.plane->text = "9.9";
        const auto said = LastUi().messages.size();
        c.run();
        EXPECT_EQ(LastUi().messages.size(), said) << LastUi().messages.back().text;
        c.plane->text = c.plane == &f.Edit4 ? "4.0" : "0.0";
    }
}

}  // namespace
}  // namespace velsorn::testing
