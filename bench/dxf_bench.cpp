// Speed of the DXF reader on a generated 75 MB drawing, as a ratio to the floor: the same file read
// line by line with std::getline and nothing else done, timed in the same iteration; and the loader
// of the embedded CAD (what the program opens drawings with) beside the reader on the same file,
// with the peak memory of each; and the embedded CAD's writer saving a loaded and a computed drawing.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/peak_memory.h"
#include "cad/dxf_io.h"
#include "dxf/dxf_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes a drawing of about `targetBytes`: a layer table, a few blocks, and a mix of entities in the
// proportions of a building plan (mostly lines and polylines, some arcs, circles and texts).
void WriteDrawing(const std::string& path, std::size_t targetBytes) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_932\n0\nENDSEC\n", f);
    std::fputs("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n20\n", f);
    for (int i = 0; i < 20; ++i)
        std::fprintf(f,
                     "0\nLAYER\n5\n%X\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nLAYER%02d\n"
                     "70\n0\n62\n%d\n6\nCONTINUOUS\n",
                     0x10 + i, i, 1 + i % 7);
    std::fputs("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n", f);
    for (int b = 0; b < 10; ++b) {
        std::fprintf(f, "0\nBLOCK\n8\n0\n2\nBLK%d\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n", b);
        for (int i = 0; i < 20; ++i)
            std::fprintf(f, "0\nLINE\n8\n0\n10\n%d.0\n20\n0.0\n30\n0.0\n11\n%d.5\n21\n1.0\n31\n0.0\n", i, i);
        std::fputs("0\nENDBLK\n8\n0\n", f);
    }
    std::fputs("0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    unsigned handle = 0x100;
    for (long n = 0; static_cast<std::size_t>(std::ftell(f)) < targetBytes; ++n) {
        const double x = 1000.0 + (n % 997) * 3.137, y = 2000.0 + (n % 991) * 2.719;
        const int layer = static_cast<int>(n % 20);
        const char* common = "5\n%X\n100\nAcDbEntity\n8\nLAYER%02d\n";
        switch (n % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                std::fprintf(f, "0\nLINE\n");
                std::fprintf(f, common, handle++, layer);
                std::fprintf(f, "100\nAcDbLine\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n", x, y,
                             x + 12.5, y - 3.25);
                break;
            case 4:
            case 5:
            case 6:
                std::fprintf(f, "0\nLWPOLYLINE\n");
                std::fprintf(f, common, handle++, layer);
                std::fprintf(f, "100\nAcDbPolyline\n90\n4\n70\n1\n43\n0.0\n");
                for (int k = 0; k < 4; ++k)
                    std::fprintf(f, "10\n%.6f\n20\n%.6f\n", x + (k == 1 || k == 2) * 8.125, y + (k >= 2) * 6.5);
                break;
            case 7:
                std::fprintf(f, "0\nARC\n");
                std::fprintf(f, common, handle++, layer);
                std::fprintf(f,
                             "100\nAcDbCircle\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n4.5\n100\nAcDbArc\n50\n15.0\n51\n"
                             "195.0\n",
                             x, y);
                break;
            case 8:
                std::fprintf(f, "0\nCIRCLE\n");
                std::fprintf(f, common, handle++, layer);
                std::fprintf(f, "100\nAcDbCircle\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n2.25\n62\n3\n", x, y);
                break;
            default:
                std::fprintf(f, "0\nTEXT\n");
                std::fprintf(f, common, handle++, layer);
                std::fprintf(f,
                             "100\nAcDbText\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n2.5\n1\n\x8C\x9A\x95\xA8 %ld\n"
                             "100\nAcDbText\n",
                             x, y, n);
                break;
        }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
}

// The file is written on the first call and its path kept for the whole process, so both
// benchmarks read the same drawing. They call this before their loops, which keeps the writing out
// of the timings.
const std::string& Drawing() {
    static const std::string path = [] {
        auto dir = std::filesystem::temp_directory_path() / "velsorn_bench_dxf";
        std::filesystem::create_directories(dir);
        std::string p = (dir / "large.dxf").string();
        // 75u << 20 is 78643200 bytes, which shows as about 78.6 in counters divided by 1e6 and as
        // about 75 in those divided by 1 << 20.
        WriteDrawing(p, 75u << 20);
        return p;
    }();
    return path;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time of this thread, kernel time (reads, page faults) included: steadier than the wall clock
// when other programs share the cores.
double CpuSeconds() {
    timespec t{};
    // Counts the calling thread alone, so work handed to other threads would show in the wall
    // clock figures but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The floor: every line of the file through std::getline, nothing else.
std::size_t ReadLinesOnly(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    return lines;
}

void BM_ReadDxfFile(benchmark::State& state) {
    const std::string& path = Drawing();
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    velsorn::dxf::DxfLists lists;
    std::string version, error;
    double readerTime = 0, floorTime = 0, readerCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        lists = {};  // every read starts from empty lists, as a fresh session would
        const double c0 = CpuSeconds();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadLinesOnly(path));
        const auto t1 = Clock::now();
        const double c1 = CpuSeconds();
        velsorn::dxf::ReadDxfFile(path, lists, version, error);
        const auto t2 = Clock::now();
        const double c2 = CpuSeconds();
        if (!error.empty()) state.SkipWithError(error.c_str());
        floorTime += Seconds(t1 - t0);
        readerTime += Seconds(t2 - t1);
        floorCpu += c1 - c0;
        readerCpu += c2 - c1;
        state.SetIterationTime(Seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["reader_MBps"] = bytes / (readerTime / n) / 1e6;
    state.counters["floor_MBps"] = bytes / (floorTime / n) / 1e6;
    state.counters["reader_cpu_MBps"] = bytes / (readerCpu / n) / 1e6;
    state.counters["floor_cpu_MBps"] = bytes / (floorCpu / n) / 1e6;
    state.counters["ratio_wall"] = readerTime / floorTime;
    state.counters["ratio_cpu"] = readerCpu / floorCpu;
    state.counters["entities"] =
        static_cast<double>(lists.DxfLines.size() + lists.DxfPolylines.size() + lists.DxfArcs.size() +
                            lists.DxfCircles.size() + lists.DxfTexts.size());
    state.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK(BM_ReadDxfFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The loader and the reader on the same file in each iteration; their peak memory once, each in a
// child process.
void BM_LoadDxfBesideReader(benchmark::State& state) {
    const std::string& path = Drawing();
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    double loaderTime = 0, readerTime = 0, loaderCpu = 0, readerCpu = 0;
    std::size_t entities = 0;
    for (auto _ : state) {
        velsorn::dxf::DxfLists lists;
        std::string version, error;
        const double c0 = CpuSeconds();
        const auto t0 = Clock::now();
        velsorn::dxf::ReadDxfFile(path, lists, version, error);
        const auto t1 = Clock::now();
        const double c1 = CpuSeconds();
        velsorn::cad::Drawing drawing;
        // A loader failure arrives as an exception, a reader failure as text in error. The return
        // ends the benchmark before the memory passes, which would load the same file again.
        try {
            velsorn::cad::LoadDxf(path, drawing);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        const auto t2 = Clock::now();
        const double c2 = CpuSeconds();
        if (!error.empty()) state.SkipWithError(error.c_str());
        readerCpu += c1 - c0;
        loaderCpu += c2 - c1;
        readerTime += Seconds(t1 - t0);
        loaderTime += Seconds(t2 - t1);
        entities = drawing.model_space.size();
        state.SetIterationTime(Seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    // Runs after the loop, outside the timings. Each lambda builds its own objects, so the peak
    // covers the container being filled as well as the parsing.
    const double loaderPeak = velsorn::bench::PeakMegabytesAdded([&] {
        velsorn::cad::Drawing drawing;
        velsorn::cad::LoadDxf(path, drawing);
    });
    const double readerPeak = velsorn::bench::PeakMegabytesAdded([&] {
        velsorn::dxf::DxfLists lists;
        std::string version, error;
        velsorn::dxf::ReadDxfFile(path, lists, version, error);
    });
    state.counters["loader_s"] = loaderTime / n;
    state.counters["reader_s"] = readerTime / n;
    state.counters["loader_to_reader"] = loaderTime / readerTime;
    state.counters["loader_cpu_s"] = loaderCpu / n;
    state.counters["reader_cpu_s"] = readerCpu / n;
    state.counters["loader_to_reader_cpu"] = loaderCpu / readerCpu;
    state.counters["loader_peak_MB"] = loaderPeak;
    state.counters["reader_peak_MB"] = readerPeak;
    state.counters["loader_peak_to_file"] = loaderPeak / (bytes / (1 << 20));
    state.counters["entities"] = static_cast<double>(entities);
    // The floor of any loader into this drawing model: the entity records alone.
    state.counters["entity_records_MB"] = static_cast<double>(entities * sizeof(velsorn::cad::Entity)) / (1 << 20);
    state.counters["file_MB"] = bytes / (1 << 20);
}
BENCHMARK(BM_LoadDxfBesideReader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A drawing of computed points, as a row of sky maps is: closed polylines of 96 vertices on circles,
// every coordinate a long double with all its digits.
velsorn::cad::Drawing ComputedDrawing(int polylines) {
    velsorn::cad::Drawing d;
    d.model_space.reserve(static_cast<std::size_t>(polylines));
    for (int i = 0; i < polylines; ++i) {
        velsorn::cad::PolylineGeom g;
        g.closed = true;
        const long double cx = 64000.0L * (i % 20), cy = -400000.0L - 3.7L * i, r = 100 + i % 9000;
        for (int k = 0; k < 96; ++k) {
            const long double t = k * (6.283185307179586477L / 96);
            velsorn::cad::PolyVertex v;
            v.pt = {cx + r * std::cos(t), cy + r * std::sin(t), 0};
            g.vertices.push_back(v);
        }
        velsorn::cad::Entity e;
        e.kind = velsorn::cad::EntityKind::LwPolyline;
        e.layer = "SORN_TENKUZU";
        e.geom = std::move(g);
        d.model_space.push_back(std::move(e));
    }
    return d;
}

// The writer on two drawings: the generated file loaded (numbers as typed, short) and computed
// points (numbers of 20 digits); the file's text alone, then the whole save with its peak memory.
void BM_SaveDxf(benchmark::State& state) {
    velsorn::cad::Drawing drawing;
    if (state.range(0) == 0) {
        velsorn::cad::LoadDxf(Drawing(), drawing);
    } else {
        drawing = ComputedDrawing(60000);
    }
    const auto dir = std::filesystem::temp_directory_path() / "velsorn_bench_dxf";
    std::filesystem::create_directories(dir);
    const auto out = dir / "saved.dxf";
    double formatCpu = 0, saveCpu = 0, saveTime = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double c0 = CpuSeconds();
        bytes = velsorn::cad::FormatDxf(drawing).size();
        const double c1 = CpuSeconds();
        const auto t1 = Clock::now();
        velsorn::cad::SaveDxf(drawing, out);
        const auto t2 = Clock::now();
        const double c2 = CpuSeconds();
        formatCpu += c1 - c0;
        saveCpu += c2 - c1;
        saveTime += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t2 - t1));
    }
    const double n = static_cast<double>(state.iterations());
    const double peak = velsorn::bench::PeakMegabytesAdded([&] { velsorn::cad::SaveDxf(drawing, out); });
    state.counters["text_cpu_s"] = formatCpu / n;
    state.counters["save_cpu_s"] = saveCpu / n;
    state.counters["save_s"] = saveTime / n;
    state.counters["text_cpu_MBps"] = static_cast<double>(bytes) / (formatCpu / n) / 1e6;
    state.counters["save_peak_MB"] = peak;
    state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_SaveDxf)
    ->ArgName("computed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

// The program has its own main because the generated drawing must be removed after the last
// benchmark. Unknown arguments end it before anything is written, and remove_all accepts a missing
// directory, as when a filter selects no benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "velsorn_bench_dxf");
    return 0;
}
