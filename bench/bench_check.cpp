// The shadow regulation check of the terraces sample on a site drawn round it (class 2, plane
// 4 m, 10 s step, two threads): the whole check as the command runs it, the exact search for the
// worst point of the 5 m line alone, and one exact point time.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/script/session.h"
#include "regulation/exact_shadow_time.h"
#include "regulation/measurement_lines.h"
#include "regulation/shadow_check.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

// Acquires the building once through a scripted session, with the BUILDING layer giving the edges
// and the SITE layer the lot, then fills in the check's inputs and validates them. An early return
// leaves ok false, so each benchmark tests it first. in.BuildingEdges points at this object's own
// edges, so a copy would still point into the original.
struct Terraces {
    std::vector<TLineEnt> edges;
    ShadowCheckInputs in;
    bool ok = false;

    Terraces() {
        std::ostringstream sink;
        Session s(sink, AppPaths::ForThisProcess(nullptr));
        if (!s.Open(std::string(VELSORN_FIXTURES_DIR) + "/terraces_site.dxf").empty()) return;
        s.interaction->AnswerSelectLayers({"BUILDING"});
        s.form.Button2Click();
        // Copied out because the session, and the form with it, ends with this constructor.
        edges = s.form.BuildingEdges;
        if (!ReadSiteFromLayer(*s.cad->ActiveDocument(), "SITE", in.lot).empty()) return;
        in.site.equal_time_step = 0;
        in.shadow_class = 2;
        ShadowLimitsOfClass(2, false, in.limits);
        in.threads = 2;
        in.BuildingEdges = &edges;
        ok = CheckShadowInputs(in).empty();
    }
};

// Built on the first call and shared from then on; the benchmarks call it ahead of their loops, so
// the acquisition is not timed.
const Terraces& Fixture() {
    static const Terraces t;
    return t;
}

void BM_WholeCheck(benchmark::State& state) {
    const Terraces& t = Fixture();
    if (!t.ok) return state.SkipWithError("terraces fixture not found");
    EqualTimeGrid grid;
    double worst = 0;
    for (auto _ : state) worst = RunShadowCheck(t.in, grid, SilentFeedback()).lines[0].worst_h;
    state.counters["worst_5m_h"] = worst;
}
// Wall time, because the check gets two threads and the default CPU time covers the main thread
// only.
BENCHMARK(BM_WholeCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorstOnFiveMetreLine(benchmark::State& state) {
    const Terraces& t = Fixture();
    if (!t.ok) return state.SkipWithError("terraces fixture not found");
    SunValues sun;
    PrepareSun(t.in.site, sun);
    // The day only points at the edges and the sun, so both must outlive it.
    const ShadowDay day{&t.edges, &sun, t.in.site.plane_height, 8, 16};
    // Built ahead of the loop, so that only the search along the 5000 mm line is timed.
    const auto line = MeasurementLine(DeemedBoundary(t.in.lot), 5000);
    LineWorst w;
    for (auto _ : state) w = WorstOnLine(day, line, 250, 2);
    state.counters["samples"] = w.samples;
}
BENCHMARK(BM_WorstOnFiveMetreLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactPointTime(benchmark::State& state) {
    const Terraces& t = Fixture();
    if (!t.ok) return state.SkipWithError("terraces fixture not found");
    SunValues sun;
    PrepareSun(t.in.site, sun);
    const ShadowDay day{&t.edges, &sun, t.in.site.plane_height, 8, 16};
    for (auto _ : state) benchmark::DoNotOptimize(ExactShadowHours(day, {41000, 23000}));
}
BENCHMARK(BM_ExactPointTime)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
