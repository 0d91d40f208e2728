// Equal-time diagram timings: the counting pass in its plain and fast forms on the same inputs,
// and whole diagrams at the three steps, on the terraces sample and on a generated building.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "core/angles.h"
#include "core/building_model.h"
#include "sun/equal_time_diagram.h"

namespace velsorn {
namespace {

// Just enough DXF to take the light-weight polylines and circles of the ENTITIES section.
std::vector<TLineEnt> LoadTerraces() {
    std::ifstream in(std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf");
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    // DXF is a sequence of line pairs, a group code and then its value; a last code without a
    // value ends the loop.
    while (std::getline(in, code) && std::getline(in, value)) {
        // getline leaves the carriage return of a CRLF file, which would make the comparisons with
        // names such as ENTITIES fail. The code needs no such step, since atoi stops at the first
        // character that is no digit.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        pairs.push_back({std::atoi(code.c_str()), value});
    }
    EntityLists lists;
    bool entities = false;
    int next_hand = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first == 2 && pairs[i].second == "ENTITIES") entities = true;
        if (!entities || pairs[i].first != 0) continue;
        const std::string kind = pairs[i].second;
        if (kind == "ENDSEC") break;
        size_t j = i + 1;
        // Keeps the last value of each code; a code the entity lacks reads as 0 through
        // operator[], so a missing elevation or thickness becomes 0.
        std::map<int, double> v;
        std::vector<TAcadPoint> verts;
        for (; j < pairs.size() && pairs[j].first != 0; ++j) {
            const double x = std::atof(pairs[j].second.c_str());
            // A code 10 opens a vertex and the code 20 after it fills in its y, so this relies on
            // x coming before y, as DXF writes them.
            if (kind == "LWPOLYLINE" && pairs[j].first == 10) verts.push_back({x, 0, 0});
            else if (kind == "LWPOLYLINE" && pairs[j].first == 20) verts.back().y = x;
            else v[pairs[j].first] = x;
        }
        if (kind == "LWPOLYLINE") {
            TLwpEnt pl;
            // A running number stands in for the file's handle; it only has to be unique, because
            // it ties the separately listed vertices to their polyline.
            pl.hand = std::to_string(++next_hand);
            pl.code70 = static_cast<int>(v[70]);
            pl.code38 = v[38];
            pl.atumi = v[39];
            lists.polylines.push_back(pl);
            for (TAcadPoint p : verts) {
                TLwpEle e;
                e.hand = pl.hand;
                e.code10 = {p.x, p.y, v[38]};
                lists.vertices.push_back(e);
            }
        } else if (kind == "CIRCLE") {
            TCircleEnt c;
            c.center = {v[10], v[20], v[30]};
            c.hankei = v[40];
            c.atumi = v[39];
            lists.circles.push_back(c);
        }
        // The entity's pairs are used up, so the loop's ++i lands on the next code 0.
        i = j - 1;
    }
    std::vector<TLineEnt> edges;
    BuildBuildingModel(lists, edges);
    return edges;
}

// Stepped blocks around a round tower: several hundred edges at many heights.
std::vector<TLineEnt> GeneratedBuilding() {
    std::vector<TLineEnt> e;
    // Each side of the plan gives a bottom edge, a top edge and the upright at its first corner,
    // so a plan of n corners gives 3n edges. The modulo joins the last corner to the first.
    const auto prism = [&](const std::vector<std::pair<double, double>>& plan, double z) {
        for (size_t i = 0; i < plan.size(); ++i) {
            const auto [ax, ay] = plan[i];
            const auto [bx, by] = plan[(i + 1) % plan.size()];
            TLineEnt b, t, s;
            b.st = {ax, ay, 0};
            b.ed = {bx, by, 0};
            t.st = {ax, ay, z};
            t.ed = {bx, by, z};
            s.st = b.st;
            s.ed = t.st;
            e.push_back(b);
            e.push_back(t);
            e.push_back(s);
        }
    };
    // Eight blocks 3800 wide at a pitch of 4000, rising from 6000 to 16500 and deepening from 9000
    // to 13200: 8 x 4 x 3 = 96 edges.
    for (int k = 0; k < 8; ++k)
        prism({{k * 4000.0, 0},
               {k * 4000.0 + 3800, 0},
               {k * 4000.0 + 3800, 9000 + k * 600.0},
               {k * 4000.0, 9000 + k * 600.0}},
              6000 + k * 1500.0);
    // The tower is a 36-sided prism with a corner every 10 degrees, adding 108 edges for 204 in
    // all. Its lowest y is 15000, clear of the deepest block at 13200.
    std::vector<std::pair<double, double>> round;
    for (int i = 0; i < 36; ++i)
        round.push_back({16000 + 5000 * std::cos(i * kPiDouble / 18), 20000 + 5000 * std::sin(i * kPiDouble / 18)});
    prism(round, 30000);
    return e;
}

struct Case {
    std::vector<TLineEnt> edges;
    SiteConditions site;
    SunValues sun;
    ToujiHani ext;
};

// Works out the extents once per building on a throwaway grid, so the shared one stays untouched.
// PrepareSun is not called here: the counting uses c.sun as GetToujiHani leaves it.
Case MakeCase(std::vector<TLineEnt> edges) {
    Case c;
    c.edges = std::move(edges);
    EqualTimeGrid grid;
    c.ext = GetToujiHani(grid, c.edges, c.site, c.sun, SilentFeedback());
    return c;
}

// Loaded on first use and kept const, so every benchmark of this building starts from the same
// inputs.
const Case& Terraces() {
    static const Case c = MakeCase(LoadTerraces());
    return c;
}
const Case& Generated() {
    static const Case c = MakeCase(GeneratedBuilding());
    return c;
}
// One mutable grid serves both benchmarks, so they must not run at the same time.
EqualTimeGrid& Grid() {
    static EqualTimeGrid grid;
    return grid;
}

// Lays the mesh from the lower left corner of the extents. The longer side divided by M gives one
// cell size for both directions, so the cells are square and the shorter side is covered too. The
// step m is in minutes over the eight hours from 8:00: 30 s gives m = 0.5 and n = 960, 60 s gives
// n = 480.
SamplePlan PlanFor(const Case& c, int radio) {
    const int M = EqualTimeMeshCount(radio);
    const double m = EqualTimeStepSeconds(radio) / 60.0;
    const double s = std::max(c.ext.tymax - c.ext.tymin, c.ext.txmax - c.ext.txmin) / M;
    return {{M, s, c.ext.txmin, c.ext.tymin}, c.site.plane_height, 8.0, m, static_cast<int>(std::trunc(8 * 60 / m))};
}

// args: step index (0: 10 s, 1: 30 s, 2: 60 s), threads (0 = plain form), building (0 terraces, 1 generated)
void BM_Counting(benchmark::State& state) {
    const Case& c = state.range(2) == 0 ? Terraces() : Generated();
    const SamplePlan plan = PlanFor(c, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (state.range(1) == 0) Grid().AccumulateReference(c.edges, c.sun, plan, {});
        else Grid().Accumulate(c.edges, c.sun, plan, {}, static_cast<int>(state.range(1)));
        // Reading one cell keeps the compiler from dropping the counting as unused work.
        benchmark::DoNotOptimize(Grid().Counts().At(1000, 1000));
    }
    // One less than the plan's n, so 479 at the 60 s step.
    state.counters["samples"] = plan.n - 1;
    state.counters["edges"] = static_cast<double>(c.edges.size());
    state.counters["M"] = plan.frame.M;
}
BENCHMARK(BM_Counting)
    ->ArgNames({"step", "threads", "building"})
    ->Args({2, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2, 2, 0})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 2, 0})
    ->Args({2, 0, 1})
    ->Args({2, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(2)
    ->ReportAggregatesOnly(false);

// Discards everything but the number of closed polylines, so the diagram's time holds no cost of
// drawing into a CAD.
struct NullOutput : EqualTimeOutput {
    int lines = 0;
    void StartUndoMark() override {}
    void EndUndoMark() override {}
    void BringToFront() override {}
    void EnsureLayer(const std::string&) override {}
    void AddClosedPolyline(const std::vector<double>&, int, const std::string&) override { ++lines; }
    void AddText(const std::string&, TAcadPoint, double, std::optional<int>, const std::string&) override {}
};

// The whole diagram, every duration ticked, smoothing on: args step index, building.
void BM_WholeDiagram(benchmark::State& state) {
    const Case& c = state.range(1) == 0 ? Terraces() : Generated();
    EqualTimeRun run;
    run.BuildingEdges = &c.edges;
    run.site = c.site;
    run.site.equal_time_step = static_cast<int>(state.range(0));
    run.site.durations.fill(true);
    // The case is const and shared between runs, so the diagram gets its own copy of the sun.
    SunValues sun = c.sun;
    int lines = 0;
    for (auto _ : state) {
        std::atomic<bool> active{true};
        // A new output for each iteration, so that lines counts one diagram and not the sum of
        // them.
        NullOutput out;
        DrawToujikan5A(out, Grid(), run, sun, active, SilentFeedback());
        lines = out.lines;
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_WholeDiagram)
    ->ArgNames({"step", "building"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
