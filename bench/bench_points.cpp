// Shadow times at 100 points along the site boundary of the terraces sample (the building's plan
// extent widened by 5 m, as a site drawn round it would stand), winter solstice 8:00-16:00 at
// 36° N on the ground: the direct form at 30 s (960 samples) and 3 s (9 600), against the
// outline form, which traces the moment's outlines at every sample. The outline form runs on one
// sample in 20 of the 30 s day; compare the "per_sample" counters, or scale its time by 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/script/session.h"
#include "sun/point_times.h"

namespace velsorn {
namespace {

struct Site {
    std::vector<TLineEnt> edges;
    std::vector<PlanPoint> points;
    SunValues sun;
    bool ok = false;

    Site() {
        std::ostringstream sink;
        Session s(sink, AppPaths::ForThisProcess(nullptr));
        if (!s.Open(std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf").empty()) return;
        s.interaction->AnswerSelectLayers({"BUILDING"});
        s.form.Button2Click();
        edges = s.form.BuildingEdges;
        PrepareSun(SiteConditions{}, sun);  // a first start's site: 36° N, winter solstice
        long double x0 = edges[0].st.x, x1 = x0, y0 = edges[0].st.y, y1 = y0;
        for (const TLineEnt& e : edges)
            for (const TAcadPoint& p : {e.st, e.ed}) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        x0 -= 5000, y0 -= 5000, x1 += 5000, y1 += 5000;
        const long double w = x1 - x0, d = y1 - y0, perimeter = 2 * (w + d);
        for (int i = 0; i < 100; ++i) {
            long double t = perimeter * i / 100;
            if (t < w) points.push_back({x0 + t, y0});
            else if ((t -= w) < d) points.push_back({x1, y0 + t});
            else if ((t -= d) < w) points.push_back({x1 - t, y1});
            else points.push_back({x0, y1 - (t - w)});
        }
        ok = !edges.empty();
    }
};

const Site& TheSite() {
    static const Site site;
    return site;
}

void Run(benchmark::State& state, double step_minutes, PointShadowForm form) {
    const Site& site = TheSite();
    if (!site.ok) {
        state.SkipWithError("terraces sample not loaded");
        return;
    }
    const PointSamples samples = PlanPointSamples(8, 16, step_minutes);
    long long shaded = 0;
    for (auto _ : state) {
        const PointTimes t = ComputePointTimes(site.edges, site.points, site.sun, samples, 0, {}, form);
        shaded = 0;
        for (const PointShadow& p : t.points) shaded += p.count;
        benchmark::DoNotOptimize(shaded);
    }
    state.counters["samples"] = samples.n;
    state.counters["shaded_samples"] = static_cast<double>(shaded);
    state.counters["per_sample"] =
        benchmark::Counter(samples.n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Direct30s(benchmark::State& state) { Run(state, 0.5, PointShadowForm::Direct); }
void BM_Direct3s(benchmark::State& state) { Run(state, 0.05, PointShadowForm::Direct); }
void BM_EveryQuad30s(benchmark::State& state) { Run(state, 0.5, PointShadowForm::EveryQuad); }
void BM_Outlines30sEvery20th(benchmark::State& state) { Run(state, 10, PointShadowForm::Outlines); }
BENCHMARK(BM_Direct30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct3s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryQuad30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outlines30sEvery20th)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
