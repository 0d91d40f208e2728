// Generated city blocks for the hourly benchmark and the outline comparison tests: `count`
// buildings on a jittered grid over 300 m x 300 m, each a closed polyline with a thickness of
// 9-60 m (rectangle, L, U or octagon plan), about 40 % of them with a set-back tier on top.
// The edges come out of the building model as an acquisition would give them. Deterministic:
// the same count gives the same block on every machine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The building edges of `count` buildings.
inline std::vector<TLineEnt> Edges(int count, std::uint64_t seed = 1) {
    Random rng(seed);
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double cell = 300000.0 / columns;
    EntityLists lists;
    int handle = 0;
    auto polyline = [&](const std::vector<TAcadPoint>& ring, double elevation, double thickness) {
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
    };
    std::vector<TLineEnt> edges;
    for (int b = 0; b < count; ++b) {
        const double w = cell * rng.Between(0.45, 0.85), d = cell * rng.Between(0.45, 0.85);
        const double x = (b % columns) * cell + rng.Between(0, cell - w);
        const double y = (b / columns) * cell + rng.Between(0, cell - d);
        const int shape = static_cast<int>(rng.Unit() * 4);
        const double height = 1000 * std::round(rng.Between(9, 60));
        const std::vector<TAcadPoint> ring = Plan(shape, x, y, w, d);
        if (rng.Unit() < 0.4) {  // a lower body and a set-back tier on it
            const double lower = 1000 * std::round(height / 1000 * rng.Between(0.4, 0.7));
            polyline(ring, 0, lower);
            polyline(Shrunk(ring, rng.Between(0.55, 0.8)), lower, height - lower);
        } else {
            polyline(ring, 0, height);
        }
        // One building at a time keeps the model's vertex lookup short.
        PolylinesToEdges(lists, edges);
        lists.polylines.clear();
        lists.vertices.clear();
    }
    return edges;
}

}  // namespace velsorn::city_block
