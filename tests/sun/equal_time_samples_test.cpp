// The equal-time diagram of every sample drawing at 10, 30 and 60 s: each duration whose threshold
// some cell reaches gets a line, and every such cell lies inside or on one of that duration's
// lines, except the cells of regions too thin to outline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "region_check.h"
#include "sun/equal_time_diagram.h"
#include "tests/sample_building.h"
#include "tests/samples_dir.h"

namespace velsorn {
namespace {

using testing::CountSnapshot;

std::filesystem::path Samples() { return SamplesDir(); }

// Lines by the label text that follows each of them.
struct LinesByDuration : EqualTimeOutput {
    std::vector<double> pending;
    std::map<std::string, std::vector<std::vector<double>>> lines;
    void StartUndoMark() override {}
    void EndUndoMark() override {}
    void BringToFront() override {}
    void EnsureLayer(const std::string&) override {}
    void AddClosedPolyline(const std::vector<double>& xy, int, const std::string&) override { pending = xy; }
    void AddText(const std::string& text, TAcadPoint, double, std::optional<int>, const std::string&) override {
        if (!pending.empty()) lines[text].push_back(pending);
        pending.clear();
    }
};

struct Messages : Feedback {
    std::vector<std::string> shown;
    void Message(const std::string&, const std::string& text) override { shown.push_back(text); }
};

struct SampleCase {
    const char* file;
    const char* layer;
    int step_index;  // 0: 10 s, 1: 30 s, 2: 60 s
};

std::string CaseName(const ::testing::TestParamInfo<SampleCase>& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('_')) + "_" +
           std::to_string(info.param.step_index == 0 ? 10 : info.param.step_index * 30) + "s";
}

class EqualTimeSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(EqualTimeSamples, EveryCellReachingADurationLiesOnOrInsideItsLines) {
    if (Samples().empty()) GTEST_SKIP() << "VELSORN_SAMPLES is not set";
    const SampleCase& k = GetParam();
    const std::vector<TLineEnt> edges = SampleBuilding(k.file, k.layer);
    ASSERT_FALSE(edges.empty());
    EqualTimeRun run;
    run.BuildingEdges = &edges;
    run.site.durations.fill(true);
    run.site.equal_time_step = k.step_index;
    // The lines as traced: smoothing bridges corners of a stepped outline by part of a cell, so
    // the exact check is made on what the trace gives.
    run.site.smoothing = false;
    LinesByDuration out;
    struct Pending {
        std::string text;
        double T;
        RasterFrame frame;
        CountSnapshot before;
    };
    std::vector<Pending> checks;
    // Copies the counts a duration is taken from; the previous duration's lines are complete then.
    const auto check = [&](const Pending& p) {
        const auto& lines = out.lines[p.text];
        const std::vector<RasterCell> thin = testing::ThinCells(p.before, p.T);
        std::set<std::pair<long long, long long>> excused;
        for (const RasterCell& c : thin) excused.insert({c.row, c.col});
        long long reaching = 0;
        for (uint16_t v : p.before.cells) reaching += v >= p.T;
        if (reaching > static_cast<long long>(thin.size())) {
            EXPECT_FALSE(lines.empty()) << p.text << " has no line";
        }
        int outside = 0;
        for (const RasterCell& c : testing::UncoveredCells(p.before, p.T, p.frame, lines))
            if (!excused.count({c.row, c.col}) && ++outside <= 5)
                ADD_FAILURE() << p.text << ": cell " << c.row << "," << c.col << " lies outside every line";
        EXPECT_EQ(outside, 0) << p.text << " (" << lines.size() << " lines)";
    };
    std::optional<Pending> pending;
    run.before_regions = [&](int item, double T, const RasterFrame& frame, const ShadowCounts& counts) {
        if (pending) check(*pending);
        pending = Pending{kDurationTexts[item], T, frame, CountSnapshot(counts, frame.M)};
    };
    SunValues sun;
    EqualTimeGrid grid;
    std::atomic<bool> active{true};
    Messages feedback;
    DrawToujikan5A(out, grid, run, sun, active, feedback);
    ASSERT_TRUE(pending.has_value());
    check(*pending);
    EXPECT_TRUE(feedback.shown.empty()) << feedback.shown.front();
}

INSTANTIATE_TEST_SUITE_P(
    Samples, EqualTimeSamples,
    ::testing::Values(SampleCase{"box_r2000.dxf", "BUILDING", 0}, SampleCase{"box_r2000.dxf", "BUILDING", 1},
                      SampleCase{"box_r2000.dxf", "BUILDING", 2}, SampleCase{"lshape_r12.dxf", "BUILDING", 0},
                      SampleCase{"lshape_r12.dxf", "BUILDING", 1}, SampleCase{"lshape_r12.dxf", "BUILDING", 2},
                      SampleCase{"sjis_r2000.dxf", "建物外形", 0}, SampleCase{"sjis_r2000.dxf", "建物外形", 1},
                      SampleCase{"sjis_r2000.dxf", "建物外形", 2}, SampleCase{"terraces_r2007.dxf", "BUILDING", 0},
                      SampleCase{"terraces_r2007.dxf", "BUILDING", 1}, SampleCase{"terraces_r2007.dxf", "BUILDING", 2},
                      SampleCase{"tower_r2018.dxf", "BUILDING", 0}, SampleCase{"tower_r2018.dxf", "BUILDING", 1},
                      SampleCase{"tower_r2018.dxf", "BUILDING", 2}),
    CaseName);

}  // namespace
}  // namespace velsorn
