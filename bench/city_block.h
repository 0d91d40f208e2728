// Generated city blocks for the hourly and sky benchmarks and the outline comparison tests: `count`
// buildings on a jittered grid over 300 m x 300 m, each a closed polyline with a thickness of
// 9-60 m (rectangle, L, U or octagon plan), about 40 % of them with a set-back tier on top.
// The edges come out of the building model as an acquisition would give them. Deterministic:
// the same count gives the same block on every machine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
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

// Columns (and rows) of the grid the buildings stand on.
inline int Columns(int count) { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))); }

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

// One tier of a building: a closed plan raised to `elevation` with a thickness (mm).
struct Tier {
    std::vector<TAcadPoint> ring;
    double elevation = 0, thickness = 0;
};

// The tiers of `count` buildings, building by building (one or two tiers each).
inline std::vector<std::vector<Tier>> Buildings(int count, std::uint64_t seed = 1) {
    Random rng(seed);
    const int columns = Columns(count);
    const double cell = 300000.0 / columns;
    std::vector<std::vector<Tier>> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int b = 0; b < count; ++b) {
        const double w = cell * rng.Between(0.45, 0.85), d = cell * rng.Between(0.45, 0.85);
        const double x = (b % columns) * cell + rng.Between(0, cell - w);
        const double y = (b / columns) * cell + rng.Between(0, cell - d);
        const int shape = static_cast<int>(rng.Unit() * 4);
        const double height = 1000 * std::round(rng.Between(9, 60));
        const std::vector<TAcadPoint> ring = Plan(shape, x, y, w, d);
        std::vector<Tier>& tiers = out.emplace_back();
        if (rng.Unit() < 0.4) {  // a lower body and a set-back tier on it
            const double lower = 1000 * std::round(height / 1000 * rng.Between(0.4, 0.7));
            tiers.push_back({ring, 0, lower});
            tiers.push_back({Shrunk(ring, rng.Between(0.55, 0.8)), lower, height - lower});
        } else {
            tiers.push_back({ring, 0, height});
        }
    }
    return out;
}

// The building edges of `count` buildings.
inline std::vector<TLineEnt> Edges(int count, std::uint64_t seed = 1) {
    EntityLists lists;
    int handle = 0;
    std::vector<TLineEnt> edges;
    for (const std::vector<Tier>& building : Buildings(count, seed)) {
        for (const Tier& t : building) {
            TLwpEnt pl;
            pl.hand = std::to_string(++handle);
            pl.code70 = 1;
            pl.code38 = t.elevation;
            pl.atumi = t.thickness;
            lists.polylines.push_back(pl);
            for (TAcadPoint p : t.ring) {
                p.z = t.elevation;
                lists.vertices.push_back({pl.hand, p, 0});
            }
        }
        // One building at a time keeps the model's vertex lookup short.
        PolylinesToEdges(lists, edges);
        lists.polylines.clear();
        lists.vertices.clear();
    }
    return edges;
}

// The block as a drawing: one closed LWPOLYLINE with elevation and thickness per tier, on the
// layer BUILDING. False when the file cannot be written.
inline bool WriteDxf(const std::string& path, int count, std::uint64_t seed = 1) {
    std::ofstream out(path);
    out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nBUILDING\n70\n0\n62\n7\n6\nCONTINUOUS\n"
           "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    out.precision(17);
    for (const std::vector<Tier>& building : Buildings(count, seed))
        for (const Tier& t : building) {
            out << "0\nLWPOLYLINE\n8\nBUILDING\n90\n"
                << t.ring.size() << "\n70\n1\n38\n"
                << t.elevation << "\n39\n"
                << t.thickness << "\n";
            for (const TAcadPoint& p : t.ring)
                out << "10\n" << static_cast<double>(p.x) << "\n20\n" << static_cast<double>(p.y) << "\n";
        }
    out << "0\nENDSEC\n0\nEOF\n";
    return static_cast<bool>(out.flush());
}

// n x n measurement points on street corners spread over the block (the grid's cell corners,
// which no building reaches), as "X,Y" lines.
inline std::vector<TAcadPoint> StreetCorners(int count, int n) {
    const int columns = Columns(count);
    const double cell = 300000.0 / columns;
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
