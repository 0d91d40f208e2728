// The self-check of the equal-time lines: every cell whose count reached a duration's threshold
// lies inside or on one of the outlines drawn for that duration, except the cells of regions too
// thin to outline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sun/equal_time_grid.h"

namespace velsorn::testing {

// The top-left M x M counts, copied before a duration's regions are taken.
struct CountSnapshot {
    int M = 0;
    std::vector<uint16_t> cells;
    CountSnapshot() = default;
    CountSnapshot(const ShadowCounts& counts, int m) : M(m), cells(static_cast<size_t>(m) * m) {
        for (int r = 0; r < M; ++r)
            std::copy(counts.Row(r), counts.Row(r) + M, cells.begin() + static_cast<long>(r) * M);
    }
    bool Reaches(long long r, long long c, double T) const {
        return r >= 0 && c >= 0 && r < M && c < M && cells[static_cast<size_t>(r * M + c)] >= T;
    }
};

// Cells at or above T that lie neither inside (non-zero winding) nor on any outline; outlines
// are x, y pairs in drawing units as the output received them.
inline std::vector<RasterCell> UncoveredCells(const CountSnapshot& before, double T, const RasterFrame& frame,
                                              const std::vector<std::vector<double>>& outlines) {
    const int M = before.M;
    const double eps = 0.01;  // cells; the smoothing drops vertices within 0.01 drawing units of a line
    std::vector<char> covered(static_cast<size_t>(M) * M, 0);
    const auto mark = [&](long long r, long long c) {
        if (r >= 0 && c >= 0 && r < M && c < M) covered[static_cast<size_t>(r * M + c)] = 1;
    };
    struct Crossing {
        double u;
        int dir;
    };
    std::vector<std::vector<Crossing>> rows(static_cast<size_t>(M));
    for (const std::vector<double>& xy : outlines) {
        const size_t n = xy.size() / 2;
        const auto at = [&](size_t i) {  // (column, row) in cells, fractional
            return std::pair{(xy[2 * i] - frame.x0) / frame.s - 0.5, frame.M - (xy[2 * i + 1] - frame.y0) / frame.s};
        };
        for (size_t i = 0; i < n; ++i) {
            const auto [u1, v1] = at(i);
            const auto [u2, v2] = at((i + 1) % n);
            // On the edge: the lattice points within eps across its main direction.
            const bool along_u = std::fabs(u2 - u1) >= std::fabs(v2 - v1);
            const double a1 = along_u ? u1 : v1, a2 = along_u ? u2 : v2, b1 = along_u ? v1 : u1, b2 = along_u ? v2 : u2;
            for (long long k = static_cast<long long>(std::ceil(std::min(a1, a2) - eps));
                 k <= static_cast<long long>(std::floor(std::max(a1, a2) + eps)); ++k) {
                const double t = a2 == a1 ? 0 : std::clamp((k - a1) / (a2 - a1), 0.0, 1.0);
                const double b = b1 + t * (b2 - b1);
                if (std::fabs(b - std::round(b)) > eps) continue;
                const long long j = std::llround(b);
                along_u ? mark(j, k) : mark(k, j);
            }
            // Inside: crossings with the rows, half-open in v.
            if (v1 == v2) continue;
            const double lo = std::min(v1, v2), hi = std::max(v1, v2);
            for (long long r = std::max(0LL, static_cast<long long>(std::ceil(lo))); r < M && r < hi; ++r)
                rows[static_cast<size_t>(r)].push_back({u1 + (r - v1) * (u2 - u1) / (v2 - v1), v2 > v1 ? 1 : -1});
        }
    }
    for (long long r = 0; r < M; ++r) {
        std::vector<Crossing>& xs = rows[static_cast<size_t>(r)];
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.u < b.u; });
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].dir;
            if (winding == 0) continue;
            for (long long c = std::max(0LL, static_cast<long long>(std::ceil(xs[i].u)));
                 c < M && c <= static_cast<long long>(std::floor(xs[i + 1].u)); ++c)
                mark(r, c);
        }
    }
    std::vector<RasterCell> out;
    for (long long r = 0; r < M; ++r)
        for (long long c = 0; c < M; ++c)
            if (before.Reaches(r, c, T) && !covered[static_cast<size_t>(r * M + c)]) out.push_back({c, r});
    return out;
}

// Cells that no outline can hold: those of 8-connected regions without a 2 x 2 block of cells
// (single cells, one-cell lines), and the tips of one-cell spurs, which the trace walks back from.
inline std::vector<RasterCell> ThinCells(const CountSnapshot& before, double T) {
    const int M = before.M;
    std::vector<int> label(static_cast<size_t>(M) * M, -1);
    std::vector<char> thick;
    std::vector<RasterCell> out, stack;
    const auto neighbours = [&](long long r, long long c) {
        int n = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) n += (dr || dc) && before.Reaches(r + dr, c + dc, T);
        return n;
    };
    for (long long r = 0; r < M; ++r)
        for (long long c = 0; c < M; ++c) {
            if (!before.Reaches(r, c, T) || label[static_cast<size_t>(r * M + c)] >= 0) continue;
            const int id = static_cast<int>(thick.size());
            thick.push_back(0);
            stack = {{c, r}};
            label[static_cast<size_t>(r * M + c)] = id;
            while (!stack.empty()) {
                const RasterCell p = stack.back();
                stack.pop_back();
                if (before.Reaches(p.row + 1, p.col, T) && before.Reaches(p.row, p.col + 1, T) &&
                    before.Reaches(p.row + 1, p.col + 1, T))
                    thick[id] = 1;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const long long rr = p.row + dr, cc = p.col + dc;
                        if (!before.Reaches(rr, cc, T) || label[static_cast<size_t>(rr * M + cc)] >= 0) continue;
                        label[static_cast<size_t>(rr * M + cc)] = id;
                        stack.push_back({cc, rr});
                    }
            }
        }
    for (long long r = 0; r < M; ++r)
        for (long long c = 0; c < M; ++c)
            if (before.Reaches(r, c, T) && (!thick[label[static_cast<size_t>(r * M + c)]] || neighbours(r, c) == 1))
                out.push_back({c, r});
    return out;
}

}  // namespace velsorn::testing
