// Whole-command timing of the hourly diagram of the terraces sample at half-hour steps (17
// moments), run in process as "velsorn hourly" runs it, and a breakdown of its shadow pipeline:
// casting, merging, splitting, duplicates, tracing and the inner/dangling clean-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/session.h"
#include "core/outline.h"
#include "sun/shadow.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

const std::string kTerraces = std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf";

class NoFeedback : public RunFeedback {
public:
    void Message(const std::string&, const std::string&) override {}
    void ProcessMessages() override {}
    void ProgressMax(int) override {}
    void ProgressPosition(int) override {}
    int ProgressPositionNow() const override { return 0; }
    void SetLabel(const std::string&, const std::string&) override {}
    void Prompt(const std::string&) override {}
};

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
        const SiteParameters site = ReadSiteParameters(s.form.ReadSiteInputs());
        SunReadings readings;
        sun = s.form.Sun;
        PrepareSun(site, sun, readings);
        h = static_cast<long double>(readings.GB_takasa);
        ok = !edges.empty();
    }
};

const Terraces& TerracesModel() {
    static const Terraces model;
    return model;
}

using Clock = std::chrono::steady_clock;

// Adds the time `run` takes to `total`, in seconds.
template <class F>
void Timed(double& total, F&& run) {
    const auto start = Clock::now();
    run();
    total += std::chrono::duration<double>(Clock::now() - start).count();
}

// The seventeen moments through the same steps as TraceShadowOutlines, each phase timed.
void BM_ShadowPipelinePhases(benchmark::State& state) {
    const Terraces& model = TerracesModel();
    if (!model.ok) {
        state.SkipWithError("the terraces sample could not be acquired");
        return;
    }
    std::atomic<bool> active{true};
    NoFeedback feedback;
    double cast = 0, merge = 0, split = 0, duplicates = 0, trace = 0, inner = 0, dangling = 0;
    double segments = 0, pieces = 0, outlines = 0;
    int failed = 0;
    for (auto _ : state) {
        OutlineWorkspace ws;
        for (int k = 0; k < 17; ++k) {
            const double hour = 8.0 + 0.5 * k;
            Timed(cast, [&] { BuildShadowSegments(ws, model.edges, model.sun, hour, model.h, active, feedback); });
            segments += static_cast<double>(ws.ChainLines.size());
            Timed(merge, [&] {
                ws.MergeOverlappingSegments(false);
                ws.ComputeChainSpan();
                ws.ChainSpan *= 1000;
            });
            Timed(split, [&] {
                ws.SplitLines.clear();
                ws.SplitAtIntersections();
            });
            Timed(duplicates, [&] { ws.RemoveDuplicateSegments(); });
            pieces += static_cast<double>(ws.SplitLines.size());
            Timed(dangling, [&] { ws.RemoveDanglingSegmentsRepeatedly(0); });
            for (;;) {
                bool ok = false;
                Timed(trace, [&] {
                    ws.ComputeMinCorner();
                    ws.TracePredecessor = ws.MinCorner;
                    ws.TraceStart = ws.FindTraceStart();
                    ws.ChainLines.clear();
                    ok = ws.TraceOuterOutline(false);
                });
                if (!ok) {
                    failed += ws.SplitLines.size() > 3;
                    break;
                }
                ++outlines;
                Timed(inner, [&] { ws.RemoveInnerSegments(); });
                Timed(dangling, [&] {
                    if (ws.SplitLines.size() > 3) ws.RemoveDanglingSegmentsRepeatedly(3);
                    else ws.RemoveDanglingSegments();
                });
                if (ws.SplitLines.size() < 3) break;
            }
        }
    }
    const auto per_run = [](double seconds) { return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations); };
    state.counters["cast_ms"] = per_run(cast);
    state.counters["merge_ms"] = per_run(merge);
    state.counters["split_ms"] = per_run(split);
    state.counters["dup_ms"] = per_run(duplicates);
    state.counters["trace_ms"] = per_run(trace);
    state.counters["inner_ms"] = per_run(inner);
    state.counters["dangling_ms"] = per_run(dangling);
    state.counters["segments"] = benchmark::Counter(segments, benchmark::Counter::kAvgIterations);
    state.counters["pieces"] = benchmark::Counter(pieces, benchmark::Counter::kAvgIterations);
    state.counters["outlines"] = benchmark::Counter(outlines, benchmark::Counter::kAvgIterations);
    if (failed) state.SetLabel(std::to_string(failed) + " failed traces");
}
BENCHMARK(BM_ShadowPipelinePhases)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
