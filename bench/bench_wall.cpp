// Wall equal-time timings on the terraces sample with a 30 m wall (20 m high) 15 m north of its
// north face, at the 10 s step (2000 cells, 2879 samples): the counting pass painted and counted
// sample by sample against the fast pass on the same frame (the counts are compared once), and
// the whole "velsorn wall" command run in process.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/script/session.h"
#include "app/settings/site_inputs.h"
#include "sun/wall_equal_time.h"

namespace velsorn {
namespace {

const std::string kTerraces = std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf";

// The building, the sun of the defaults (36 deg N, winter solstice), the wall and the frame that
// DrawKabeTouji counts on at 10 s.
struct WallCase {
    std::vector<TLineEnt> edges;
    SunValues sun;
    TLineEnt wall;
    TAcadPoint st, ed;
    SamplePlan plan;
    bool ok = false;
    bool identical = false;

    WallCase() {
        std::ostringstream sink;
        Session s(sink, AppPaths::ForThisProcess(nullptr));
        if (!s.Open(kTerraces).empty()) return;
        s.interaction->AnswerSelectAll();
        s.form.Button2Click();
        edges = s.form.BuildingEdges;
        if (edges.empty()) return;
        long double north = -1e300L, west = 1e300L, east = -1e300L;
        for (const TLineEnt& e : edges)
            for (const TAcadPoint& p : {e.st, e.ed}) {
                north = std::max(north, p.y);
                west = std::min(west, p.x);
                east = std::max(east, p.x);
            }
        const long double mid = (west + east) / 2;
        st = {mid - 15000, north + 15000, 0};
        ed = {mid + 15000, north + 15000, 0};
        wall = OrientWallLine(st, ed, 0, edges);
        const SiteConditions site = s.form.Conditions(ReadSiteParameters(s.form.ReadSiteInputs()));
        PrepareSun(site, sun);
        EqualTimeGrid grid;
        OutlineWorkspace ws;
        const ToujiHani ext =
            GetKabeToujiHani(grid, ws, edges, wall, sun, site.start_hour, site.end_hour, SilentFeedback());
        const int M = EqualTimeMeshCount(0);
        const double m = EqualTimeStepSeconds(0) / 60.0;
        const double size = std::max(ext.tymax - ext.tymin, ext.txmax - ext.txmin) / M;
        plan = SamplePlan{{M, size, ext.txmin, ext.tymin},
                          0,
                          site.start_hour,
                          m,
                          static_cast<int>((site.end_hour - site.start_hour) * 60 / m)};
        ok = size > 0;
    }
};

WallCase& Case() {
    static WallCase c;
    return c;
}

void BM_WallCountingPlain(benchmark::State& state) {
    WallCase& c = Case();
    if (!c.ok) return state.SkipWithError("the terraces sample could not be acquired");
    EqualTimeGrid grid;
    for (auto _ : state) AccumulateWallReference(grid, c.edges, c.wall, c.sun, c.plan, nullptr);
    // Compared here, on the pass just run, so the figures are of passes known to agree.
    EqualTimeGrid fast;
    AccumulateWall(fast, c.edges, c.wall, c.sun, c.plan, nullptr);
    long long differing = 0;
    for (int r = 0; r < c.plan.frame.M; ++r)
        for (int col = 0; col < c.plan.frame.M; ++col)
            differing += grid.Counts().At(r, col) != fast.Counts().At(r, col);
    state.counters["differing_cells"] = static_cast<double>(differing);
    state.counters["samples"] = c.plan.n - 1;
}
BENCHMARK(BM_WallCountingPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WallCountingFast(benchmark::State& state) {
    WallCase& c = Case();
    if (!c.ok) return state.SkipWithError("the terraces sample could not be acquired");
    EqualTimeGrid grid;
    for (auto _ : state)
        AccumulateWall(grid, c.edges, c.wall, c.sun, c.plan, nullptr, static_cast<int>(state.range(0)));
    state.counters["samples"] = c.plan.n - 1;
}
BENCHMARK(BM_WallCountingFast)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WallCommand(benchmark::State& state) {
    WallCase& c = Case();
    if (!c.ok) return state.SkipWithError("the terraces sample could not be acquired");
    std::ostringstream out, err;
    CommandContext context;
    context.paths = AppPaths::ForThisProcess(nullptr);
    context.out = &out;
    context.err = &err;
    const std::filesystem::path result =
        std::filesystem::temp_directory_path() / ("bench_wall_" + std::to_string(::getpid()) + ".dxf");
    char wall[160];
    std::snprintf(wall, sizeof wall, "%.3f,%.3f,%.3f,%.3f", static_cast<double>(c.st.x), static_cast<double>(c.st.y),
                  static_cast<double>(c.ed.x), static_cast<double>(c.ed.y));
    const std::vector<std::string> args = {"wall",   kTerraces, "-o",          result.string(),
                                           "--wall", wall,      "--wall-step", "10"};
    for (auto _ : state) {
        out.str("");
        if (RunCommand(args, context) != 0) {
            state.SkipWithError(("velsorn wall failed: " + err.str()).c_str());
            break;
        }
    }
    std::filesystem::remove(result);
}
BENCHMARK(BM_WallCommand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
