// Generated city blocks for the hourly and sky benchmarks and the outline comparison tests: `count`
// buildings on a jittered grid over 300 m x 300 m, each a closed polyline with a thickness of
// 9-60 m (rectangle, L, U or octagon plan), about 40 % of them with a set-back tier on top.
// The edges come out of the building model as an acquisition would give them, or the block is
// written as a drawing file. Deterministic: the same count gives the same block on every machine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/building_model.h"
#include "core/records.h"

namespace velsorn::city_block {

// A small generator of our own: the standard distributions differ between libraries.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in [0, 1).
    double Unit() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * 0x1.0p-53;
    }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t state_;
};

// Plan outlines, counter-clockwise, in a box of w x d at (x, y) (mm).
inline std::vector<TAcadPoint> Plan(int shape, double x, double y, double w, double d) {
    auto at = [&](double u, double v) { return TAcadPoint{x + u * w, y + v * d, 0}; };
    switch (shape) {
        case 0: return {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
        case 1: return {at(0, 0), at(1, 0), at(1, 0.45), at(0.45, 0.45), at(0.45, 1), at(0, 1)};  // L
        case 2:  // U, open to the north
            return {at(0, 0), at(1, 0), at(1, 1), at(0.7, 1), at(0.7, 0.4), at(0.3, 0.4), at(0.3, 1), at(0, 1)};
        default: {  // octagon
            std::vector<TAcadPoint> ring;
            for (int k = 0; k < 8; ++k) {
                const double a = (k + 0.5) * kPiDouble / 4;
                ring.push_back(at(0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)));
            }
            return ring;
        }
    }
}

// The plan scaled by `factor` towards its centre of box.
inline std::vector<TAcadPoint> Shrunk(std::vector<TAcadPoint> ring, double factor) {
    long double x0 = ring[0].x, x1 = x0, y0 = ring[0].y, y1 = y0;
    for (const TAcadPoint& p : ring) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const long double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    for (TAcadPoint& p : ring) p = {cx + (p.x - cx) * factor, cy + (p.y - cy) * factor, 0};
    return ring;
}

// The side of one grid cell: the streets run along its multiples in x and in y, where no
// building stands.
inline double CellSize(int count) { return 300000.0 / std::ceil(std::sqrt(static_cast<double>(count))); }

// Calls tier(building, ring, elevation, thickness) for every closed polyline of `count` buildings:
// a whole building, or its lower body followed by its set-back tier.
template <class Tier>
void ForEachTier(int count, std::uint64_t seed, Tier&& tier) {
    Random rng(seed);
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double cell = CellSize(count);
    for (int b = 0; b < count; ++b) {
        const double w = cell * rng.Between(0.45, 0.85), d = cell * rng.Between(0.45, 0.85);
        const double x = (b % columns) * cell + rng.Between(0, cell - w);
        const double y = (b / columns) * cell + rng.Between(0, cell - d);
        const int shape = static_cast<int>(rng.Unit() * 4);
        const double height = 1000 * std::round(rng.Between(9, 60));
        const std::vector<TAcadPoint> ring = Plan(shape, x, y, w, d);
        if (rng.Unit() < 0.4) {  // a lower body and a set-back tier on it
            const double lower = 1000 * std::round(height / 1000 * rng.Between(0.4, 0.7));
            tier(b, ring, 0.0, lower);
            tier(b, Shrunk(ring, rng.Between(0.55, 0.8)), lower, height - lower);
        } else {
            tier(b, ring, 0.0, height);
        }
    }
}

// The building edges of `count` buildings.
inline std::vector<TLineEnt> Edges(int count, std::uint64_t seed = 1) {
    EntityLists lists;
    int handle = 0;
    std::vector<TLineEnt> edges;
    // One building at a time keeps the model's vertex lookup short.
    const auto flush = [&] {
        PolylinesToEdges(lists, edges);
        lists.polylines.clear();
        lists.vertices.clear();
    };
    int current = -1;
    ForEachTier(count, seed, [&](int b, const std::vector<TAcadPoint>& ring, double elevation, double thickness) {
        if (b != current && current >= 0) flush();
        current = b;
        TLwpEnt pl;
        pl.hand = std::to_string(++handle);
        pl.code70 = 1;
        pl.code38 = elevation;
        pl.atumi = thickness;
        lists.polylines.push_back(pl);
        for (TAcadPoint p : ring) {
            p.z = elevation;
            lists.vertices.push_back({pl.hand, p, 0});
        }
    });
    if (current >= 0) flush();
    return edges;
}

// The block as a drawing file: one closed light-weight polyline with elevation and thickness per
// tier, on the layer BUILDING. False when the file cannot be written.
inline bool WriteDxf(const std::string& path, int count, std::uint64_t seed = 1) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fputs(
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
        "70\n1\n0\nLAYER\n2\nBUILDING\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n",
        f);
    unsigned handle = 0x100;
    ForEachTier(count, seed, [&](int, const std::vector<TAcadPoint>& ring, double elevation, double thickness) {
        std::fprintf(f,
                     "0\nLWPOLYLINE\n5\n%X\n100\nAcDbEntity\n8\nBUILDING\n100\nAcDbPolyline\n90\n%zu\n70\n1\n"
                     "38\n%.6f\n39\n%.6f\n",
                     handle++, ring.size(), elevation, thickness);
        for (const TAcadPoint& p : ring)
            std::fprintf(f, "10\n%.6f\n20\n%.6f\n", static_cast<double>(p.x), static_cast<double>(p.y));
    });
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    return std::fclose(f) == 0;
}

// n x n measurement points on street corners spread over the block (the grid's cell corners,
// which no building reaches).
inline std::vector<TAcadPoint> StreetCorners(int count, int n) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double cell = CellSize(count);
    std::vector<TAcadPoint> points;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int ci = n > 1 ? 1 + i * (columns - 2) / (n - 1) : columns / 2;
            const int cj = n > 1 ? 1 + j * (columns - 2) / (n - 1) : columns / 2;
            points.push_back({ci * cell, cj * cell, 0});
        }
    return points;
}

}  // namespace velsorn::city_block
