// The sky maps of 50 points along the site boundary of the terraces sample (the building's plan
// extent widened by 5 m), drawn in one row with their triangles and both tables: the whole
// "velsorn sky-maps" command run in process, to DXF alone and to DXF with a PDF picture. Then 20
// maps with tables on generated city blocks, each size in a child process for its peak memory.
//
//   taskset -c 4,5 bench_sky_maps --benchmark_filter='CityBlockSkyMaps/(200|1000)/'
//   bench_sky_maps --write-city N FILE.dxf   writes the city block of N buildings and the file
//                                            FILE.dxf.points of its 20 points (a points file), for whole-command timings
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/script/session.h"
#include "bench/city_block.h"
#include "bench/peak_memory.h"
#include "picture/picture_export.h"
#include "picture/sky_book_export.h"

namespace velsorn {
namespace {

// Times one command run on a sample drawing, with input points worked out from that same drawing.
// A separate session acquires the building edges and the points are laid round them; Run keeps the
// result in a static string, so both benchmarks share one computation and it stays outside the
// timed loop. Each benchmark then fills a CommandContext with paths, streams and export callbacks,
// runs the command once and removes the result files.
const std::string kTerraces = std::string(VELSORN_SAMPLES_DIR) + "/terraces_r2007.dxf";

// "X,Y;X,Y;..." of 50 points evenly round the building's plan extent widened by 5 m.
std::string BoundaryPoints() {
    std::ostringstream sink;
    Session s(sink, AppPaths::ForThisProcess(nullptr));
    if (!s.Open(kTerraces).empty()) return "";
    // The layer answer is given before Button2Click, and BuildingEdges is read after it.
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
        // Walks counter-clockwise from the lower left corner; each failed test has already taken
        // its side off t. With w = 40000 and d = 20000, i = 20 gives t = 48000, which leaves 8000
        // after the bottom side and lands on the right side at y0 + 8000.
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

CommandContext Context(std::ostringstream& out, std::ostringstream& err) {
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
    return context;
}

void Run(benchmark::State& state, bool pdf) {
    static const std::string points = BoundaryPoints();
    if (points.empty()) return state.SkipWithError("the terraces sample could not be acquired");
    std::ostringstream out, err;
    const CommandContext context = Context(out, err);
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

// 20 street crossings of the city block spread over its middle (5 across, 4 up), where no
// building stands: "X,Y;X,Y;...".
std::string CityPoints(int buildings) {
    const double cell = city_block::CellSize(buildings);
    const int columns = static_cast<int>(std::lround(300000.0 / cell));
    std::string out;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%.0f,%.0f", out.empty() ? "" : ";",
                          cell * std::lround(columns * (i + 1) / 6.0), cell * std::lround(columns * (j + 1) / 5.0));
            out += buf;
        }
    return out;
}

std::vector<std::string> CityArgs(const std::string& drawing, const std::string& points, const std::string& result) {
    return {"sky-maps", drawing,     "-o",       result,     "--points",      points,
            "--at",     "0,-400000", "--tables", "--select", "layer=BUILDING"};
}

// The whole command on the city block of state.range(0) buildings, in a child process: wall time
// and the peak memory the command added.
void BM_CityBlockSkyMaps(benchmark::State& state) {
    const int buildings = static_cast<int>(state.range(0));
    const std::string stem = (std::filesystem::temp_directory_path() /
                              ("bench_sky_maps_city_" + std::to_string(buildings) + "_" + std::to_string(::getpid())))
                                 .string();
    if (!city_block::WriteDxf(stem + ".dxf", buildings))
        return state.SkipWithError("the city block could not be written");
    const std::vector<std::string> args = CityArgs(stem + ".dxf", CityPoints(buildings), stem + ".out.dxf");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bench::ChildResult child = bench::RunInChild([&](int fd) {
            std::ostringstream out, err;
            const int status = RunCommand(args, Context(out, err));
            const std::string report = std::to_string(status) + " " + err.str();
            if (::write(fd, report.data(), report.size()) < 0) ::_exit(1);
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!child.ok || child.report.rfind("0 ", 0) != 0) {
            state.SkipWithError(("velsorn sky-maps failed: " + child.report).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_MB"] = child.peakMegabytes;
    }
    state.counters["maps"] = 20;
    std::filesystem::remove(stem + ".dxf");
    std::filesystem::remove(stem + ".out.dxf");
}
BENCHMARK(BM_CityBlockSkyMaps)->Arg(200)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velsorn

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-city") == 0) {
        const int buildings = std::atoi(argv[2]);
        std::string points = velsorn::CityPoints(buildings) + "\n";
        std::replace(points.begin(), points.end(), ';', '\n');
        std::FILE* f = std::fopen((std::string(argv[3]) + ".points").c_str(), "w");
        const bool ok = buildings > 0 && velsorn::city_block::WriteDxf(argv[3], buildings) && f &&
                        std::fputs(points.c_str(), f) >= 0;
        if (f) std::fclose(f);
        if (!ok) std::fprintf(stderr, "bench_sky_maps: cannot write %s\n", argv[3]);
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
