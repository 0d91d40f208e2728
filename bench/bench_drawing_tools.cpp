// The line conversion (線分化) of a drawing of 2 000 thick circles and arcs and the outline tool
// (輪郭作成) on the terraces sample, each through selection, export, read-back and typed drawing.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/script/session.h"
#include "dxf/command_line_tools.h"

namespace velsorn {
namespace {

const AppPaths kPaths{"/nonexistent/velsorn", {}};

// 1 000 circles and 1 000 arcs, 3 m thick, on a grid.
void AddThickCurves(Session& s) {
    // The entities go straight into model space, without typed commands, which keeps the setup
    // short.
    auto& ms = s.drawing().model_space;
    for (int i = 0; i < 2000; ++i) {
        cad::Entity e;
        e.thickness = 3000;
        // Fifty to a row at a pitch of 3000: entity 1999 lands in column 49, row 39, at (147000,
        // 117000). With a radius of 1000, neighbours stay 1000 apart and never touch.
        const TAcadPoint c{static_cast<double>(i % 50) * 3000.0, static_cast<double>(i / 50) * 3000.0, 0};
        if (i % 2 == 0) {
            e.kind = cad::EntityKind::Circle;
            e.geom = cad::CircleGeom{c, 1000};
        } else {
            e.kind = cad::EntityKind::Arc;
            e.geom = cad::ArcGeom{c, 1000, 30, 300};
        }
        e.handle = s.drawing().NewHandle();
        ms.push_back(e);
    }
}

// Selection of everything, export, read-back, conversion and the typed LINE commands.
void BM_LineConversionOfThickCurves(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        // A fresh session for each iteration, built off the clock: a drawing run adds its lines to
        // model space, so a reused drawing would grow and break the count check below.
        state.PauseTiming();
        std::ostringstream out;
        Session s(out, kPaths);
        AddThickCurves(s);
        host::CommandChannel* cad = s.form.Host.command_line.get();
        // The answer has to be waiting before SelectObjectsToDxf asks for the selection.
        s.interaction->AnswerSelectAll();
        state.ResumeTiming();
        dxf::DxfLists lists;
        if (dxf::SelectObjectsToDxf(cad, s.form.ExeDxfPath, lists, [](int) {}) > 0)
            dxf::ConvertToLines(cad, lists, 64, true, draw);
        lines = lists.DxfLines.size();
        state.PauseTiming();
        // The 2000 curves stay in the drawing and every converted line adds one entity, so any
        // other total means that typed LINE commands were lost. Without drawing there is nothing
        // to compare.
        if (draw && s.drawing().model_space.size() != 2000 + lines) state.SkipWithError("lines missing");
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LineConversionOfThickCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Opening the sample and preparing the answer happen off the clock, so the time is mainly that of
// the click, which runs the whole outline tool. Each iteration reopens the sample, as the click
// adds to the drawing.
void BM_OutlineToolOnTerraces(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::ostringstream out;
        Session s(out, kPaths);
        if (!s.Open(std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf").empty())
            state.SkipWithError("terraces sample missing");
        const std::size_t before = s.drawing().model_space.size();
        s.interaction->AnswerSelectLayers({"BUILDING"});
        state.ResumeTiming();
        s.form.Button1Click();
        state.PauseTiming();
        // The tool must add exactly one entity, the outline.
        if (s.drawing().model_space.size() != before + 1) state.SkipWithError("no outline drawn");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OutlineToolOnTerraces)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
