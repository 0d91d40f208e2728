// The region loop over small count grids drawn as pictures: every region gets its outline, regions
// too thin to outline are erased and the scan goes on, and the self-check holds with and without
// smoothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "region_check.h"
#include "sun/count_regions.h"

namespace velsorn {
namespace {

using testing::CountSnapshot;
using testing::UncoveredCells;

// Picture characters: '#' a cell at or above the threshold, 'x' one of a region too thin to
// outline (it may lie outside every outline), '.' a cell below it.
constexpr double kT = 10;

struct RegionCase {
    const char* name;
    std::vector<std::string> picture;
    int outlines;  // drawn (two points or more)
    CountRegionEnd end = CountRegionEnd::kDone;
    int offset = 3;  // rows and columns between the grid's edge and the picture
    int limit = kCountRegionLimit;
};

// Side-by-side blocks of 2 x 2 cells, `across` by `down`, one empty cell apart.
std::vector<std::string> Blocks(int across, int down) {
    std::vector<std::string> rows;
    for (int i = 0; i < down; ++i) {
        std::string line;
        for (int k = 0; k < across; ++k) line += "##.";
        rows.push_back(line);
        rows.push_back(line);
        rows.push_back(std::string(line.size(), '.'));
    }
    return rows;
}

class RegionLoop : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionLoop, EveryRegionIsOutlinedAndThinOnesAreErased) {
    const RegionCase& k = GetParam();
    const int width = static_cast<int>(k.picture[0].size()), height = static_cast<int>(k.picture.size());
    const int M = std::max(width, height) + 2 * k.offset;
    for (int smoothing : {0, 4}) {
        EqualTimeGrid grid;
        grid.Raster().Reset(M);
        std::set<std::pair<long long, long long>> thin;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const char ch = k.picture[r][c];
                grid.Counts().At(r + k.offset, c + k.offset) = ch == '.' ? 3 : ch == '#' ? 12 : 10;
                if (ch == 'x') thin.insert({r + k.offset, c + k.offset});
            }
        const RasterFrame frame{M, 100, 0, 0};
        const CountSnapshot before(grid.Counts(), M);
        std::vector<std::vector<double>> drawn;
        CountRegionScan scan{grid.Counts(), grid.Raster(), frame, kT, {}, k.limit};
        const CountRegionResult res = TraceCountRegions(scan, [&](CountOutline& o) {
            if (smoothing) SmoothOutline(o.points, smoothing);
            if (o.points.size() < 2) return;
            std::vector<double> xy;
            for (const TAcadPoint& p : o.points) {
                xy.push_back(static_cast<double>(p.x));
                xy.push_back(static_cast<double>(p.y));
            }
            drawn.push_back(xy);
        });
        SCOPED_TRACE(std::string(k.name) + (smoothing ? " smoothed" : " plain"));
        EXPECT_EQ(res.end, k.end);
        EXPECT_EQ(static_cast<int>(drawn.size()), k.outlines);
        if (k.end != CountRegionEnd::kDone) continue;
        for (const RasterCell& c : UncoveredCells(before, kT, frame, drawn))
            EXPECT_TRUE(thin.count({c.row, c.col}))
                << "cell " << c.row << "," << c.col << " lies outside every outline";
        for (int r = 0; r < M; ++r)
            for (int c = 0; c < M; ++c) ASSERT_LT(grid.Counts().At(r, c), kT) << r << "," << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionLoop,
    ::testing::Values(
        RegionCase{"speck_above_a_large_region",
                   {"......x.....", "............", "..#######...", "..#########.", "..#########.", "...#######.."},
                   1},
        RegionCase{"spur_above_a_large_region",
                   {"....xx......", "............", "..#######...", "..#########.", "..#########."},
                   1},
        // The trace of two cells one above the other collapses and leaves its seed standing.
        RegionCase{"repeated_seed", {"...x....", "...x....", "........", ".######.", ".######."}, 1},
        RegionCase{"two_regions_side_by_side", {"####.####", "####.####", "###..####", "####.###."}, 2},
        RegionCase{"region_with_a_one_cell_hole", {"#####", "#####", "##.##", "#####", "#####"}, 1},
        RegionCase{"many_small_regions", Blocks(10, 7), 70},
        // A one-cell line encloses nothing; the tip of a spur is walked back from.
        RegionCase{"one_cell_line_and_a_spur_tip",
                   {"xxxxxxxx....", "............", "..####......", "..######x...", "..####......"},
                   1},
        // The seed joins two parts only diagonally: one line goes round both, through the seed twice.
        RegionCase{"two_parts_through_the_seed", {".....####.", "....#..###", "...###.###", "...###...."}, 1},
        RegionCase{"speck_before_a_region_at_the_border",
                   {"x.........", "..........", "##########", "##########"},
                   0,
                   CountRegionEnd::kBorder,
                   1},
        RegionCase{"more_regions_than_the_limit", Blocks(10, 7), 50, CountRegionEnd::kLimit, 3, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegionLoop, StopEndsTheScanWithinATrace) {
    EqualTimeGrid grid;
    const int M = 30;
    grid.Raster().Reset(M);
    for (int r = 5; r < 20; ++r)
        for (int c = 5; c < 20; ++c) grid.Counts().At(r, c) = 12;
    int calls = 0;
    CountRegionScan scan{grid.Counts(), grid.Raster(), {M, 100, 0, 0}, kT, [&] { return ++calls < 12; }};
    int found = 0;
    const CountRegionResult res = TraceCountRegions(scan, [&](CountOutline&) { ++found; });
    EXPECT_EQ(res.end, CountRegionEnd::kStopped);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(calls, 12);
}

// Counts that no trace can outline, at every cell: the scan still ends, having lowered them all.
TEST(RegionLoop, ACheckerboardOfSpecksEnds) {
    EqualTimeGrid grid;
    const int M = 200;
    grid.Raster().Reset(M);
    for (int r = 2; r < M - 2; r += 2)
        for (int c = 2; c < M - 2; c += 2) grid.Counts().At(r, c) = 12;
    CountRegionScan scan{grid.Counts(), grid.Raster(), {M, 100, 0, 0}, kT, {}};
    const CountRegionResult res = TraceCountRegions(scan, [](CountOutline&) {});
    EXPECT_EQ(res.end, CountRegionEnd::kDone);
    EXPECT_EQ(res.outlines, 0);
    EXPECT_EQ(res.too_thin, 98 * 98);
}

}  // namespace
}  // namespace velsorn
