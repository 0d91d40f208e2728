// The hourly shadow diagram of generated city blocks (50 to 5000 buildings) at half-hour steps,
// 8:00 to 16:00 (seventeen moments), through the pipeline of each moment phase by phase. Each size
// runs once in a child process, so that its peak memory is its own.
//
//   bench_city --benchmark_filter='BM_CityBlockHourly(AllSegments)?/(50|200|500|1000)/'
//   taskset -c 2,3 bench_city --benchmark_filter='BM_CityBlockHourlyDiagram'
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "bench/city_block.h"
#include "bench/peak_memory.h"
#include "bench/shadow_phases.h"
#include "cad/embedded_cad.h"
#include "sun/hourly_diagram.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

// `cover` false runs the moments from every segment, without dropping those deep inside another
// edge's shadow sweep: the form before that step, for the comparison in one run.
void CityBlockHourly(benchmark::State& state, bool cover) {
    const int buildings = static_cast<int>(state.range(0));
    const std::vector<TLineEnt> edges = city_block::Edges(buildings);
    // The command's defaults: 36 degrees north, winter solstice, plane at 4 m, north up.
    const SiteConditions site;
    SunValues sun;
    PrepareSun(site, sun);
    const long double h = site.plane_height;
    for (auto _ : state) {
        const bench::ChildResult child = bench::RunInChild([&](int fd) {
            bench::ShadowPhases p;
            OutlineWorkspace ws;
            for (int k = 0; k < 17; ++k) bench::RunMomentPhases(ws, edges, sun, 8.0 + 0.5 * k, h, p, cover);
            char line[512];
            const int n =
                std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %zu %d",
                              p.cast, p.merge, p.split, p.duplicates, p.trace, p.inner, p.dangling, p.segments,
                              p.pieces, p.outlines, p.mostPieces, p.failed);
            if (n > 0 && ::write(fd, line, static_cast<std::size_t>(n)) != n) ::_exit(1);
        });
        bench::ShadowPhases p;
        std::istringstream in(child.report);
        if (!child.ok || !(in >> p.cast >> p.merge >> p.split >> p.duplicates >> p.trace >> p.inner >> p.dangling >>
                           p.segments >> p.pieces >> p.outlines >> p.mostPieces >> p.failed)) {
            state.SkipWithError("the run in the child process failed");
            return;
        }
        state.SetIterationTime(p.Total());
        state.counters["edges"] = static_cast<double>(edges.size());
        state.counters["total_s"] = p.Total();
        state.counters["peak_MB"] = child.peakMegabytes;
        for (auto [name, seconds] : {std::pair{"cast_s", p.cast},
                                     {"merge_s", p.merge},
                                     {"split_s", p.split},
                                     {"dup_s", p.duplicates},
                                     {"trace_s", p.trace},
                                     {"inner_s", p.inner},
                                     {"dangling_s", p.dangling}})
            state.counters[name] = seconds;
        state.counters["pieces_max"] = static_cast<double>(p.mostPieces);
        state.counters["outlines"] = p.outlines;
        if (p.failed) state.SetLabel(std::to_string(p.failed) + " failed traces");
    }
}
void BM_CityBlockHourly(benchmark::State& state) { CityBlockHourly(state, true); }
void BM_CityBlockHourlyAllSegments(benchmark::State& state) { CityBlockHourly(state, false); }
BENCHMARK(BM_CityBlockHourly)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
// The whole diagram as the command draws it (wall time, into the embedded CAD): the moments traced
// side by side on the CPUs the process may use. Pin it (taskset -c 2,3) to compare.
void BM_CityBlockHourlyDiagram(benchmark::State& state) {
    const std::vector<TLineEnt> edges = city_block::Edges(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const bench::ChildResult child = bench::RunInChild([&](int fd) {
            cad::CadApplication app(nullptr);
            app.NewDrawing();
            HourlyRun run;
            run.BuildingEdges = &edges;
            run.site.interval = 0.5;
            run.site.layers.hourly = "SORN_JIKOKU";
            OutlineWorkspace ws;
            SunValues sun;
            std::atomic<bool> active{true};
            const auto start = std::chrono::steady_clock::now();
            const int drawn = DrawHourlyDiagram(app, run, ws, sun, active, SilentFeedback());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%.17g %d", seconds, drawn);
            if (n > 0 && ::write(fd, line, static_cast<std::size_t>(n)) != n) ::_exit(1);
        });
        double seconds = 0;
        int drawn = 0;
        std::istringstream in(child.report);
        if (!child.ok || !(in >> seconds >> drawn)) {
            state.SkipWithError("the run in the child process failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["outlines"] = drawn;
        state.counters["peak_MB"] = child.peakMegabytes;
    }
}
BENCHMARK(BM_CityBlockHourlyDiagram)->Arg(1000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CityBlockHourlyAllSegments)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
