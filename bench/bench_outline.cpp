// The outline pipeline (split at crossings, drop duplicates, trace one outline) on shadow sets
// of generated buildings and on random sets, indexed form against the plain quadratic form.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/outline_inputs.h"
#include "core/outline.h"
#include "core/outline_reference.h"

namespace velsorn {
namespace {

enum Input { kShadow = 0, kRandom = 1 };

// Shadow sets are merged first, as the shadow code does, to about n segments.
std::vector<TLineEnt> MakeInput(Input kind, std::size_t n) {
    if (kind == kRandom) return outline_inputs::RandomSegments(n, 100000, 4000, true, 11);
    OutlineWorkspace w;
    for (std::size_t target = n; w.ChainLines.size() < n; target += target / 8) {
        w.ChainLines = outline_inputs::ShadowOfSite(target, 7);
        w.MergeOverlappingSegments(false);
    }
    return w.ChainLines;
}

// Raw shadow sets (overlaps not merged) for the merge benchmark.
std::vector<TLineEnt> MakeRawInput(Input kind, std::size_t n) {
    if (kind == kRandom) return outline_inputs::RandomSegments(n, 100000, 4000, true, 11);
    return outline_inputs::ShadowOfSite(n, 7);
}

// Split, duplicates, one trace: the part of the pipeline that grows with the square of the count.
template <bool Plain>
bool RunPipeline(OutlineWorkspace& w, const std::vector<TLineEnt>& input) {
    w.ChainLines = input;
    w.SplitLines.clear();
    if constexpr (Plain) {
        reference::SplitAtIntersections(w);
        reference::RemoveDuplicateSegments(w);
    } else {
        w.SplitAtIntersections();
        w.RemoveDuplicateSegments();
    }
    w.ComputeMinCorner();
    w.TracePredecessor = w.MinCorner;
    w.TraceStart = w.FindTraceStart();
    w.ChainLines.clear();
    if constexpr (Plain) return reference::TraceOuterOutline(w, true);
    return w.TraceOuterOutline(true);
}

bool SameLines(const std::vector<TLineEnt>& a, const std::vector<TLineEnt>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (const auto& [p, q] : {std::pair{a[i].st, b[i].st}, std::pair{a[i].ed, b[i].ed}})
            if (std::memcmp(&p.x, &q.x, 10) || std::memcmp(&p.y, &q.y, 10) || std::memcmp(&p.z, &q.z, 10)) return false;
    return true;
}

template <bool Plain>
void BM_SplitDuplicatesTrace(benchmark::State& state) {
    const auto input = MakeInput(static_cast<Input>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    OutlineWorkspace w;
    bool traced = false;
    for (auto _ : state) {
        traced = RunPipeline<Plain>(w, input);
        benchmark::DoNotOptimize(w.ChainLines.data());
    }
    state.counters["segments"] = static_cast<double>(input.size());
    state.counters["split"] = static_cast<double>(w.SplitLines.size());
    state.counters["outline"] = static_cast<double>(w.ChainLines.size());
    state.counters["traced"] = traced;
    if constexpr (!Plain) {
        // The indexed run must reproduce the plain one exactly; shown as a counter (1 = same).
        OutlineWorkspace plain;
        const bool plainTraced = RunPipeline<true>(plain, input);
        state.counters["identical"] = plainTraced == traced && SameLines(plain.SplitLines, w.SplitLines) &&
                                      SameLines(plain.ChainLines, w.ChainLines);
    }
}

template <bool Plain>
void BM_MergeAndSpan(benchmark::State& state) {
    const auto input = MakeRawInput(static_cast<Input>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    OutlineWorkspace w;
    for (auto _ : state) {
        w.ChainLines = input;
        if constexpr (Plain) {
            reference::MergeOverlappingSegments(w, false);
            reference::ComputeChainSpan(w);
        } else {
            w.MergeOverlappingSegments(false);
            w.ComputeChainSpan();
        }
        benchmark::DoNotOptimize(w.ChainSpan);
    }
    state.counters["merged"] = static_cast<double>(w.ChainLines.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int kind : {kShadow, kRandom})
        for (int n : {1000, 4000}) b->Args({kind, n});
    b->ArgNames({"random", "n"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_SplitDuplicatesTrace<true>)->Name("SplitDuplicatesTrace/plain")->Apply(Sizes);
BENCHMARK(BM_SplitDuplicatesTrace<false>)->Name("SplitDuplicatesTrace/indexed")->Apply(Sizes);
BENCHMARK(BM_MergeAndSpan<true>)->Name("MergeAndSpan/plain")->Apply(Sizes);
BENCHMARK(BM_MergeAndSpan<false>)->Name("MergeAndSpan/indexed")->Apply(Sizes);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
