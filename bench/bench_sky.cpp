// 再計算 (Button9Click) of 100 measurement points along the site of the terraces sample: the
// whole handler as the window runs it (all cores, the AREA polylines in the embedded CAD) and the
// same measurement on one and on two threads. Before timing, the handler's cells are checked
// against the measurement on one and two threads (the same digits and bits), and the worst
// deviation from the exact figure is reported as a counter.
//
// The sample has no site layer; its site is taken as the building's plan extent grown by 5 m on
// every side, and the points lie at equal spacing along that rectangle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/script/session.h"
#include "sky/sky_points.h"
#include "sky_reference.h"

namespace velsorn {
namespace {

const std::string kTerraces = std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf";
constexpr int kPoints = 100;

struct Site {
    std::ostringstream log;
    std::unique_ptr<Session> session;
    std::vector<SkyInput> inputs;
    std::string error;

    Site() {
        session = std::make_unique<Session>(log, AppPaths::ForThisProcess(nullptr));
        Session& s = *session;
        s.save_settings = false;
        if (std::string e = s.Open(kTerraces); !e.empty()) {
            error = e;
            return;
        }
        s.interaction->AnswerSelectAll();
        s.form.Button2Click();
        const auto& b = s.form.BuildingEdges;
        if (b.empty()) {
            error = "no building in the terraces sample";
            return;
        }
        long double x0 = b[0].st.x, x1 = x0, y0 = b[0].st.y, y1 = y0;
        for (const TLineEnt& e : b)
            for (const TAcadPoint& p : {e.st, e.ed}) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        x0 -= 5000, y0 -= 5000, x1 += 5000, y1 += 5000;
        const long double w = x1 - x0, h = y1 - y0, perimeter = 2 * (w + h);
        StringGrid& g = s.form.StringGrid1;
        g.SetRowCount(kPoints + 1);
        for (int k = 0; k < kPoints; ++k) {
            long double d = perimeter * k / kPoints, x, y;
            if (d < w) x = x0 + d, y = y0;
            else if ((d -= w) < h) x = x1, y = y0 + d;
            else if ((d -= h) < w) x = x1 - d, y = y1;
            else d -= w, x = x0, y = y1 - d;
            // Whole millimetres, as a point typed or picked into the list would be.
            const std::string xs = std::to_string(static_cast<long long>(x)),
                              ys = std::to_string(static_cast<long long>(y));
            g.SetCell(0, k + 1, std::to_string(k + 1));
            g.SetCell(1, k + 1, xs);
            g.SetCell(2, k + 1, ys);
            g.SetCell(3, k + 1, std::to_string(k + 1));
            g.SetCell(4, k + 1, "0");
            SkyInput in;
            in.point = {std::stod(xs), std::stod(ys), 0};
            inputs.push_back(in);
        }
    }
};

Site& TheSite() {
    static Site site;
    return site;
}

// "" when the handler's cells are those of the measurement on one thread and on two.
std::string Compare(Site& site, double& worst) {
    TForm1& f = site.session->form;
    f.Button9Click();
    const auto one = MeasureSkyPoints(f.BuildingEdges, site.inputs, 1);
    const auto two = MeasureSkyPoints(f.BuildingEdges, site.inputs, 2);
    worst = 0;
    for (int k = 0; k < kPoints; ++k) {
        const SkyPointResult& p = one[k];
        if (!p.ok()) return "point " + std::to_string(k + 1) + ": no figures";
        if (f.StringGrid1.Cell(5, k + 1) != FormatFixed(p.factors.naisetu, 3))
            return "point " + std::to_string(k + 1) + ": 計画 differs";
        if (two[k].factors.naisetu != p.factors.naisetu || two[k].factors.gaisetu != p.factors.gaisetu ||
            two[k].outline.size() != p.outline.size())
            return "point " + std::to_string(k + 1) + ": one and two threads differ";
        const double exact = reference::ExactSkyFactor(f.BuildingEdges, site.inputs[k]);
        worst = std::max({worst, std::fabs(p.factors.naisetu - exact), std::fabs(p.factors.gaisetu - exact)});
    }
    return "";
}

void BM_Button9Click(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    double worst = 0;
    if (const std::string e = Compare(site, worst); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    for (auto _ : state) site.session->form.Button9Click();
    state.counters["points"] = kPoints;
    state.counters["worst_triangles_vs_exact"] = worst;
}
BENCHMARK(BM_Button9Click)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FastFormsOneThread(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(MeasureSkyPoints(site.session->form.BuildingEdges, site.inputs, 1));
}
BENCHMARK(BM_FastFormsOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwoThreads(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(MeasureSkyPoints(site.session->form.BuildingEdges, site.inputs, 2));
}
BENCHMARK(BM_TwoThreads)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
