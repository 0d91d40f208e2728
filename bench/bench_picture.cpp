// Cost of painting a site-sized drawing (lines, arcs, dashed lines, text) at picture size, with
// the extents walk, which visits the same entities without painting, as the floor.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "picture/drawing_extents.h"
#include "picture/drawing_painter.h"
#include "picture/gui_application.h"
#include "picture/picture_export.h"

namespace {

using namespace velsorn;

// A grid of cells, each a square of lines, an arc, a dashed diagonal and, if asked, a label.
cad::Drawing SiteDrawing(int cells, bool with_text) {
    // Each cell adds six entities, or seven with its label, so 2000 cells give 12000 or 14000.
    cad::Drawing d;
    // The entities below set only a layer, so the dashes of a diagonal hang on GUIDE naming a line
    // type listed in the next statement.
    d.layers = {{"0", 7}, {"WALL", 1}, {"GUIDE", 3, "DASHED"}};
    d.linetypes = {{"CONTINUOUS", "", {}}, {"DASHED", "", {3, -1.5}}};
    // Rounded up so that the grid holds every cell: 2000 cells give 45 columns, and the 45th row
    // holds the last 20.
    int side = static_cast<int>(std::ceil(std::sqrt(cells)));
    for (int i = 0; i < cells; ++i) {
        double x = (i % side) * 20.0, y = (i / side) * 20.0;
        auto add = [&](cad::EntityKind kind, auto geom, const char* layer) {
            cad::Entity e;
            e.kind = kind;
            e.geom = geom;
            e.layer = layer;
            d.model_space.push_back(std::move(e));
        };
        const double sx[] = {0, 10, 10, 0}, sy[] = {0, 0, 10, 10};
        for (int k = 0; k < 4; ++k) {
            // The modulo closes the square: k = 3 runs from corner 3 back to corner 0.
            add(cad::EntityKind::Line,
                cad::LineGeom{{x + sx[k], y + sy[k], 0}, {x + sx[(k + 1) % 4], y + sy[(k + 1) % 4], 0}}, "WALL");
        }
        add(cad::EntityKind::Arc, cad::ArcGeom{{x + 5, y + 5, 0}, 4, 30, 300}, "0");
        add(cad::EntityKind::Line, cad::LineGeom{{x, y, 0}, {x + 10, y + 10, 0}}, "GUIDE");
        if (with_text) {
            cad::TextGeom t;
            t.text = "日影 " + std::to_string(i);
            t.insertion = {x + 1, y + 11, 0};
            t.height = 2;
            add(cad::EntityKind::Text, t, "0");
        }
    }
    return d;
}

void BM_Extents(benchmark::State& state) {
    // Qt's fonts need the application object, so it must exist before text is measured.
    gui::EnsureGuiApplication();
    cad::Drawing d = SiteDrawing(static_cast<int>(state.range(0)), state.range(1) != 0);
    gui::DrawingPainter painter;
    for (auto _ : state) benchmark::DoNotOptimize(gui::DrawingExtents(d, painter.Measure()));
    state.counters["entities"] = static_cast<double>(d.model_space.size());
}

void BM_Paint(benchmark::State& state) {
    gui::EnsureGuiApplication();
    cad::Drawing d = SiteDrawing(static_cast<int>(state.range(0)), state.range(1) != 0);
    gui::DrawingPainter painter;
    // Extents and layout are worked out once, outside the timed loop, so that BM_Paint leaves out
    // the cost BM_Extents measures.
    gui::PictureLayout layout = gui::LayoutPicture(gui::DrawingExtents(d, painter.Measure()), {});
    QImage image(layout.size, QImage::Format_RGB32);
    for (auto _ : state) {
        // The image is reused, so each pass has to clear the previous picture; the fill counts in
        // the time.
        image.fill(Qt::white);
        // Scoped to the pass, so its destructor ends painting before the next fill.
        QPainter p(&image);
        painter.Paint(p, d, layout.view);
    }
    state.counters["entities"] = static_cast<double>(d.model_space.size());
}

// The arguments are the cell count and the label switch; the two runs differ only by the text.
BENCHMARK(BM_Extents)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
