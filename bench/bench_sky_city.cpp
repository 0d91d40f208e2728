// "velsorn sky" on generated city blocks (bench/city_block.h): 100 (or 400) measurement points on
// street corners spread over the block, the whole command run in process in a child process, so that its
// wall time and peak memory are its own. `bench_sky_city --write DIR` only writes the drawings and
// point lists (city_N.dxf, city_N_points.csv) for timing the program from outside.
//
//   taskset -c 2,3 bench_sky_city --benchmark_filter='BM_SkyCityCommand/1000/10'
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/window/sky_list_columns.h"
#include "bench/city_block.h"
#include "bench/peak_memory.h"

namespace velsorn {
namespace {

struct Files {
    std::string dxf, points;
};

// The block and side x side street corners.
bool WriteFiles(const std::filesystem::path& folder, int buildings, int side, Files& f) {
    f.dxf = (folder / ("city_" + std::to_string(buildings) + ".dxf")).string();
    f.points = (folder / ("city_" + std::to_string(buildings) + "_points" +
                          (side == 10 ? std::string() : "_" + std::to_string(side * side)) + ".csv"))
                   .string();
    if (!city_block::WriteDxf(f.dxf, buildings)) return false;
    std::ofstream out(f.points);
    out.precision(17);
    for (const TAcadPoint& p : city_block::StreetCorners(buildings, side))
        out << static_cast<double>(p.x) << ',' << static_cast<double>(p.y) << '\n';
    return static_cast<bool>(out.flush());
}

void BM_SkyCityCommand(benchmark::State& state) {
    const int buildings = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_sky_city_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Files files;
    if (!WriteFiles(folder, buildings, side, files)) return state.SkipWithError("cannot write the city block");
    for (auto _ : state) {
        const bench::ChildResult child = bench::RunInChild([&](int fd) {
            std::ostringstream out, err;
            CommandContext context;
            context.paths = AppPaths::ForThisProcess(nullptr);
            context.out = &out;
            context.err = &err;
            const auto start = std::chrono::steady_clock::now();
            const int status = RunCommand({"sky", files.dxf, "--points-file", files.points}, context);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The rows below the header with a planned figure: every street corner should have one.
            int measured = 0;
            std::istringstream rows(out.str());
            std::string row;
            std::getline(rows, row);
            while (std::getline(rows, row)) {
                std::istringstream cells(row);
                std::string cell;
                for (int c = 0; c <= sky_list::kPlanned && std::getline(cells, cell, '\t');) ++c;
                measured += !cell.empty() && cell.find_first_not_of("0123456789.-") == std::string::npos;
            }
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%.17g %d %d", seconds, status, measured);
            if (n > 0 && ::write(fd, line, static_cast<std::size_t>(n)) != n) ::_exit(1);
        });
        double seconds = 0;
        int status = -1, measured = 0;
        std::istringstream in(child.report);
        if (!child.ok || !(in >> seconds >> status >> measured) || status != 0) {
            state.SkipWithError("velsorn sky failed in the child process");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["points"] = measured;
        state.counters["peak_MB"] = child.peakMegabytes;
    }
    std::filesystem::remove_all(folder);
}
// 100 points on both blocks, and 400 on the smaller one: the peak should not grow with the points.
BENCHMARK(BM_SkyCityCommand)
    ->Args({1000, 10})
    ->Args({1000, 20})
    ->Args({5000, 10})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velsorn

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        const std::filesystem::path folder = argv[2];
        std::filesystem::create_directories(folder);
        for (int buildings : {1000, 5000}) {
            velsorn::Files f;
            if (!velsorn::WriteFiles(folder, buildings, 10, f)) {
                std::cerr << "cannot write into " << folder << '\n';
                return 1;
            }
            std::cout << f.dxf << '\n' << f.points << '\n';
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
