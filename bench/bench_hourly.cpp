// Whole-command timing of the hourly diagram of the terraces sample at half-hour steps (17
// moments), run in process as "velsorn hourly" runs it, and a breakdown of its shadow pipeline:
// casting, merging, splitting, duplicates, tracing and the inner/dangling clean-up.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/script/session.h"
#include "bench/shadow_phases.h"
#include "core/outline.h"
#include "sun/shadow.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

const std::string kTerraces = std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf";

void BM_HourlyCommand(benchmark::State& state) {
    std::ostringstream out, err;
    CommandContext context;
    context.paths = AppPaths::ForThisProcess(nullptr);
    context.out = &out;
    context.err = &err;
    const std::filesystem::path result =
        std::filesystem::temp_directory_path() / ("bench_hourly_" + std::to_string(::getpid()) + ".dxf");
    const std::vector<std::string> args = {"hourly", kTerraces, "-o", result.string(), "--interval", "0.5"};
    for (auto _ : state) {
        out.str("");
        if (RunCommand(args, context) != 0) {
            state.SkipWithError(("velsorn hourly failed: " + err.str()).c_str());
            break;
        }
    }
    std::filesystem::remove(result);
}
BENCHMARK(BM_HourlyCommand)->Unit(benchmark::kMillisecond);

// The building and the sun of the command's defaults (36° N, winter solstice, plane 4 m).
struct Terraces {
    std::vector<TLineEnt> edges;
    SunValues sun;
    long double h = 0;
    bool ok = false;

    Terraces() {
        std::ostringstream sink;
        Session s(sink, AppPaths::ForThisProcess(nullptr));
        if (!s.Open(kTerraces).empty()) return;
        s.interaction->AnswerSelectAll();
        s.form.Button2Click();
        edges = s.form.BuildingEdges;
        const SiteConditions site = s.form.Conditions(ReadSiteParameters(s.form.ReadSiteInputs()));
        PrepareSun(site, sun);
        h = static_cast<long double>(site.plane_height);
        ok = !edges.empty();
    }
};

const Terraces& TerracesModel() {
    static const Terraces model;
    return model;
}

// The seventeen moments through the same steps as TraceShadowOutlines, each phase timed.
void BM_ShadowPipelinePhases(benchmark::State& state) {
    const Terraces& model = TerracesModel();
    if (!model.ok) {
        state.SkipWithError("the terraces sample could not be acquired");
        return;
    }
    bench::ShadowPhases p;
    for (auto _ : state) {
        OutlineWorkspace ws;
        for (int k = 0; k < 17; ++k) bench::RunMomentPhases(ws, model.edges, model.sun, 8.0 + 0.5 * k, model.h, p);
    }
    const auto per_run = [](double seconds) {
        return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    };
    state.counters["cast_ms"] = per_run(p.cast);
    state.counters["merge_ms"] = per_run(p.merge);
    state.counters["split_ms"] = per_run(p.split);
    state.counters["dup_ms"] = per_run(p.duplicates);
    state.counters["trace_ms"] = per_run(p.trace);
    state.counters["inner_ms"] = per_run(p.inner);
    state.counters["dangling_ms"] = per_run(p.dangling);
    state.counters["segments"] = benchmark::Counter(p.segments, benchmark::Counter::kAvgIterations);
    state.counters["pieces"] = benchmark::Counter(p.pieces, benchmark::Counter::kAvgIterations);
    state.counters["outlines"] = benchmark::Counter(p.outlines, benchmark::Counter::kAvgIterations);
    if (p.failed) state.SetLabel(std::to_string(p.failed) + " failed traces");
}
BENCHMARK(BM_ShadowPipelinePhases)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
