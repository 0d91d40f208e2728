// 再計算 (Button9Click) of 100 measurement points along the site of the terraces sample: the
// whole handler as the window runs it (all cores, the AREA polylines in the embedded CAD), the
// same measurement on one thread, and the plain forms of the projection with the pairwise
// duplicate test, one point after the other. Before timing, the plain results are checked
// against the handler's cells: they must be the same to the last printed digit and bit.
//
// The sample has no site layer; its site is taken as the building's plan extent grown by 5 m on
// every side, and the points lie at equal spacing along that rectangle.
#include <benchmark/benchmark.h>

#include <algorithm>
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
            const std::string xs = std::to_string(static_cast<long long>(x)), ys = std::to_string(static_cast<long long>(y));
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

// The plain forms, one point after the other, as the handler would compute with them.
std::vector<SkyPointResult> PlainForms(const std::vector<TLineEnt>& building, const std::vector<SkyInput>& inputs) {
    std::vector<SkyPointResult> results;
    OutlineWorkspace ws;
    for (const SkyInput& in : inputs) {
        SkyPointResult r;
        SkyProjection p;
        r.traced = reference::GetTenkuLine(building, in, ws, p);
        if (r.traced) r.factors = GetTenkuRitu(p.outline, in);
        r.outline = std::move(p.outline);
        results.push_back(std::move(r));
    }
    return results;
}

// "" when the handler's cells are those of the plain forms.
std::string Compare(Site& site) {
    TForm1& f = site.session->form;
    f.Button9Click();
    const auto plain = PlainForms(f.BuildingEdges, site.inputs);
    const auto fast = MeasureSkyPoints(f.BuildingEdges, site.inputs, SkyThreads());
    int measured = 0;
    for (int k = 0; k < kPoints; ++k) {
        const SkyPointResult& p = plain[k];
        const std::string naisetu = p.ok() ? FormatFixed(p.factors.naisetu, 3) : "";
        if (f.StringGrid1.Cell(5, k + 1) != naisetu) return "point " + std::to_string(k + 1) + ": 計画 differs";
        if (fast[k].ok() != p.ok() || fast[k].factors.naisetu != p.factors.naisetu ||
            fast[k].factors.gaisetu != p.factors.gaisetu || fast[k].outline.size() != p.outline.size())
            return "point " + std::to_string(k + 1) + ": fast and plain forms differ";
        for (std::size_t i = 0; i < p.outline.size(); ++i)
            if (!(fast[k].outline[i].st == p.outline[i].st)) return "point " + std::to_string(k + 1) + ": outlines differ";
        measured += p.ok();
    }
    if (measured == 0) return "no point measured";
    return "";
}

void BM_Button9Click(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    if (const std::string e = Compare(site); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    for (auto _ : state) site.session->form.Button9Click();
    state.counters["points"] = kPoints;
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

void BM_PlainForms(benchmark::State& state) {
    Site& site = TheSite();
    if (!site.error.empty()) {
        state.SkipWithError(site.error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PlainForms(site.session->form.BuildingEdges, site.inputs));
}
BENCHMARK(BM_PlainForms)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
