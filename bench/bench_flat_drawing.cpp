// The hourly diagram of a flat drawing: lines and closed polylines without height, all selected as
// the building, in the mix of a plan drawn at a small scale (many pieces on one line, dense
// overlaps). The whole command in process as "velsorn hourly" runs it with the measurement plane
// 1 m below the drawing (on the plane itself nothing casts a shadow and the run is refused), and
// one moment of the plan alone, every outline traced, phase by phase. The drawing is written per
// size into the temporary folder.
//
//   bench_flat_drawing --benchmark_filter='MergeAndSplit/200000'
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/script/session.h"
#include "bench/shadow_phases.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

// `count` entities: four lines to three closed four-vertex polylines, on a lattice of positions
// 3.137 x 2.719 apart (997 x 991 of them), as a plan full of short walls and openings gives.
std::string FlatDrawing(int count) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("velsorn_bench_flat_" + std::to_string(count) + "_" + std::to_string(::getpid()) + ".dxf");
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    unsigned handle = 0x100;
    for (int n = 0; n < count; ++n) {
        const double x = 1000.0 + (n % 997) * 3.137, y = 2000.0 + (n % 991) * 2.719;
        if (n % 7 < 4) {
            std::fprintf(f,
                         "0\nLINE\n5\n%X\n100\nAcDbEntity\n8\nPLAN\n100\nAcDbLine\n10\n%.6f\n20\n%.6f\n30\n0.0\n"
                         "11\n%.6f\n21\n%.6f\n31\n0.0\n",
                         handle++, x, y, x + 12.5, y - 3.25);
        } else {
            std::fprintf(f,
                         "0\nLWPOLYLINE\n5\n%X\n100\nAcDbEntity\n8\nPLAN\n100\nAcDbPolyline\n90\n4\n70\n1\n43\n0.0\n",
                         handle++);
            for (int k = 0; k < 4; ++k)
                std::fprintf(f, "10\n%.6f\n20\n%.6f\n", x + (k == 1 || k == 2) * 8.125, y + (k >= 2) * 6.5);
        }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
    return path.string();
}

void BM_FlatDrawingHourly(benchmark::State& state) {
    const std::string drawing = FlatDrawing(static_cast<int>(state.range(0)));
    std::ostringstream out, err;
    CommandContext context;
    context.paths = AppPaths::ForThisProcess(nullptr);
    context.out = &out;
    context.err = &err;
    const std::string result = drawing + ".out.dxf";
    const std::vector<std::string> args = {"hourly", drawing, "-o", result, "--plane", "-1"};
    for (auto _ : state) {
        out.str("");
        if (RunCommand(args, context) != 0) {
            state.SkipWithError(("velsorn hourly failed: " + err.str()).c_str());
            break;
        }
    }
    std::filesystem::remove(result);
    std::filesystem::remove(drawing);
}
// The drawing's sizes, once each: 330 882 entities give 756 300 edges, within what an acquisition
// takes.
void FlatSizes(benchmark::internal::Benchmark* b) {
    for (int count : {20000, 80000, 200000, 330882}) b->Arg(count);
    b->Iterations(1)->Unit(benchmark::kSecond);
}
BENCHMARK(BM_FlatDrawingHourly)->Apply(FlatSizes);

// The flat drawing of state.range(0) entities opened and every entity acquired as the building,
// with the sun of the default site; false (the benchmark skipped) when that fails.
struct FlatBuilding {
    std::ostringstream sink;
    Session s{sink, AppPaths::ForThisProcess(nullptr)};
    SunValues sun;

    bool Acquire(benchmark::State& state) {
        const std::string drawing = FlatDrawing(static_cast<int>(state.range(0)));
        if (!s.Open(drawing).empty()) {
            state.SkipWithError("the drawing could not be opened");
            return false;
        }
        s.interaction->AnswerSelectAll();
        s.form.Button2Click();
        std::filesystem::remove(drawing);
        if (s.form.BuildingEdges.empty()) {
            state.SkipWithError(("no building acquired: " + sink.str()).c_str());
            return false;
        }
        PrepareSun(s.form.Conditions(ReadSiteParameters(s.form.ReadSiteInputs())), sun);
        return true;
    }
};

// The merge step alone on the 08:00 moment (the longest shadows of the day) on the plane 1 m below
// the drawing: the covered segments dropped first, as every moment does. The shadow is cast once;
// each repetition merges a fresh copy.
void BM_FlatDrawingMerge(benchmark::State& state) {
    FlatBuilding b;
    if (!b.Acquire(state)) return;
    Session& s = b.s;
    const SunValues& sun = b.sun;
    OutlineWorkspace cast;
    std::atomic<bool> active{true};
    BuildShadowSegments(cast, s.form.BuildingEdges, sun, 8.0, -1000, active, SilentFeedback());  // 1 m below
    cast.DropCoveredSegments();
    std::size_t merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OutlineWorkspace ws;
        ws.ChainLines = cast.ChainLines;
        state.ResumeTiming();
        ws.MergeOverlappingSegments(false);
        merged = ws.ChainLines.size();
    }
    state.counters["segments"] = static_cast<double>(cast.ChainLines.size());
    state.counters["merged"] = static_cast<double>(merged);
}
BENCHMARK(BM_FlatDrawingMerge)->Apply(FlatSizes);

// The 12:00 moment on the plane 1 m below the drawing, as the command runs it: casting, merging,
// splitting, duplicates, then every outline with its loose ends and inner pieces, each phase timed. With a second argument of 1 the same outlines are also traced
// step by step (TraceNextOutline, RemoveInnerSegments, RemoveDanglingSegmentsRepeatedly), as the
// moment did before, on a copy of the same pieces (steps_s).
void BM_FlatDrawingMergeAndSplit(benchmark::State& state) {
    FlatBuilding b;
    if (!b.Acquire(state)) return;
    Session& s = b.s;
    const SunValues& sun = b.sun;
    const long double h = -1000;  // the plane 1 m below, in drawing units (mm)
    bench::ShadowPhases p;
    std::size_t segments = 0, pieces = 0, outlines = 0, stepOutlines = 0;
    double steps = 0;
    for (auto _ : state) {
        OutlineWorkspace ws;
        std::atomic<bool> active{true};
        bench::Timed(p.cast,
                     [&] { BuildShadowSegments(ws, s.form.BuildingEdges, sun, 12.0, h, active, SilentFeedback()); });
        bench::Timed(p.merge, [&] {
            ws.DropCoveredSegments();
            ws.MergeOverlappingSegments(false);
            ws.ComputeChainSpan();
            ws.ChainSpan *= 1000;
        });
        segments = ws.ChainLines.size();
        bench::Timed(p.split, [&] { ws.SplitAtIntersections(); });
        bench::Timed(p.duplicates, [&] { ws.RemoveDuplicateSegments(); });
        pieces = ws.SplitLines.size();
        OutlineWorkspace copy;
        if (state.range(1) == 1) copy = ws;
        bench::Timed(p.trace, [&] { ws.TraceEveryOutline([] { return true; }, [&] { ++outlines; }); });
        if (state.range(1) == 1)
            bench::Timed(steps, [&] {
                copy.RemoveDanglingSegmentsRepeatedly(0);
                while (copy.TraceNextOutline(false)) {
                    ++stepOutlines;
                    copy.RemoveInnerSegments();
                    if (copy.SplitLines.size() > 3) copy.RemoveDanglingSegmentsRepeatedly(3);
                    else copy.RemoveDanglingSegments();
                    if (copy.SplitLines.size() < 3) break;
                }
            });
    }
    if (state.range(1) == 1) {
        if (stepOutlines != outlines) state.SkipWithError("the step-by-step trace gave other outlines");
        state.counters["steps_s"] = steps;
    }
    for (auto [name, seconds] : {std::pair{"cast_s", p.cast},
                                 {"merge_s", p.merge},
                                 {"split_s", p.split},
                                 {"dup_s", p.duplicates},
                                 {"trace_s", p.trace}})
        state.counters[name] = seconds;
    state.counters["edges"] = static_cast<double>(s.form.BuildingEdges.size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["outlines"] = static_cast<double>(outlines);
}
BENCHMARK(BM_FlatDrawingMergeAndSplit)
    ->Args({20000, 1})
    ->Args({80000, 0})
    ->Args({200000, 0})
    ->Args({330882, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
