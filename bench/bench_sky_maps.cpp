// The sky maps of 50 points along the site boundary of the terraces sample (the building's plan
// extent widened by 5 m), drawn in one row with their triangles and both tables: the whole
// "velsorn sky-maps" command run in process, to DXF alone and to DXF with a PDF picture.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/script/session.h"
#include "picture/picture_export.h"
#include "picture/sky_book_export.h"

namespace velsorn {
namespace {

const std::string kTerraces = std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf";

// "X,Y;X,Y;..." of 50 points evenly round the building's plan extent widened by 5 m.
std::string BoundaryPoints() {
    std::ostringstream sink;
    Session s(sink, AppPaths::ForThisProcess(nullptr));
    if (!s.Open(kTerraces).empty()) return "";
    s.interaction->AnswerSelectLayers({"BUILDING"});
    s.form.Button2Click();
    const auto& edges = s.form.BuildingEdges;
    if (edges.empty()) return "";
    long double x0 = edges[0].st.x, x1 = x0, y0 = edges[0].st.y, y1 = y0;
    for (const TLineEnt& e : edges)
        for (const TAcadPoint& p : {e.st, e.ed}) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    x0 -= 5000, y0 -= 5000, x1 += 5000, y1 += 5000;
    const long double w = x1 - x0, d = y1 - y0, perimeter = 2 * (w + d);
    std::string out;
    for (int i = 0; i < 50; ++i) {
        long double t = perimeter * i / 50, x, y;
        if (t < w) x = x0 + t, y = y0;
        else if ((t -= w) < d) x = x1, y = y0 + t;
        else if ((t -= d) < w) x = x1 - t, y = y1;
        else x = x0, y = y1 - (t - w);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%.0f,%.0f", out.empty() ? "" : ";", static_cast<double>(x),
                      static_cast<double>(y));
        out += buf;
    }
    return out;
}

void Run(benchmark::State& state, bool pdf) {
    static const std::string points = BoundaryPoints();
    if (points.empty()) return state.SkipWithError("the terraces sample could not be acquired");
    std::ostringstream out, err;
    CommandContext context;
    context.paths = AppPaths::ForThisProcess(nullptr);
    context.out = &out;
    context.err = &err;
    context.export_picture = [](const cad::Drawing& drawing, const PictureSheet& sheet, const std::string& path,
                                std::vector<std::string>& notes) {
        return gui::ExportPicture(drawing, path, {}, &notes, &sheet);
    };
    context.export_sky_book = [](const cad::Drawing& drawing, const SkyMapBook& book, const std::string& path) {
        return gui::ExportSkyBook(drawing, book, path);
    };
    const std::string stem =
        (std::filesystem::temp_directory_path() / ("bench_sky_maps_" + std::to_string(::getpid()))).string();
    std::vector<std::string> args = {"sky-maps", kTerraces,   "-o",       stem + ".dxf", "--points",      points,
                                     "--at",     "0,-100000", "--tables", "--select",    "layer=BUILDING"};
    if (pdf) args.insert(args.end(), {"--picture", stem + ".pdf"});
    for (auto _ : state) {
        if (RunCommand(args, context) != 0) {
            state.SkipWithError(("velsorn sky-maps failed: " + err.str()).c_str());
            break;
        }
    }
    state.counters["maps"] = 50;
    std::filesystem::remove(stem + ".dxf");
    std::filesystem::remove(stem + ".pdf");
}

void BM_SkyMapsToDxf(benchmark::State& state) { Run(state, false); }
void BM_SkyMapsToDxfAndPdf(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SkyMapsToDxf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SkyMapsToDxfAndPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velsorn

BENCHMARK_MAIN();
