// Segment sets for the outline benchmark and the outline comparison tests: plan shadows of
// generated buildings (stacked storeys, set-backs, round towers as chords) and random sets with
// shared, overlapping and nearly coincident end points.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "core/angles.h"
#include "core/records.h"

namespace velsorn::outline_inputs {

struct Storey {
    std::vector<TAcadPoint> ring;  // plan polygon, z ignored
    long double z0 = 0, z1 = 0;
};

// Regular polygon of `sides` chords around (cx, cy).
inline std::vector<TAcadPoint> Polygon(long double cx, long double cy, long double radius, int sides,
                                       long double turn = 0) {
    std::vector<TAcadPoint> ring;
    for (int k = 0; k < sides; ++k) {
        const long double a = turn + 2 * kPi * k / sides;
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
    }
    return ring;
}

inline std::vector<TAcadPoint> Rectangle(long double x0, long double y0, long double w, long double h) {
    return {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
}

// Storeys of equal height stacked from the ground; every `setbackEvery` storeys the ring shrinks.
inline std::vector<Storey> Tower(std::vector<TAcadPoint> ring, int storeys, long double height, int setbackEvery = 0,
                                 long double shrink = 0.9L) {
    std::vector<Storey> out;
    long double cx = 0, cy = 0;
    for (const auto& p : ring) {
        cx += p.x;
        cy += p.y;
    }
    cx /= static_cast<long double>(ring.size());
    cy /= static_cast<long double>(ring.size());
    for (int s = 0; s < storeys; ++s) {
        if (setbackEvery > 0 && s > 0 && s % setbackEvery == 0)
            for (auto& p : ring) p = {cx + (p.x - cx) * shrink, cy + (p.y - cy) * shrink, 0};
        out.push_back({ring, height * s, height * (s + 1)});
    }
    return out;
}

// The plan shadow of the storeys on the ground for the shadow vector (fx, fy) per unit of height:
// bottom and top rings and vertical edges cast, connectors from each cast top corner to its
// foot, and the footprint.
inline std::vector<TLineEnt> ShadowSegments(const std::vector<Storey>& storeys, long double fx, long double fy) {
    std::vector<TLineEnt> out;
    auto cast = [&](TAcadPoint p, long double z) { return TAcadPoint{p.x + z * fx, p.y + z * fy, 0}; };
    auto add = [&](TAcadPoint a, TAcadPoint b) {
        TLineEnt l;
        l.st = a;
        l.ed = b;
        out.push_back(l);
    };
    for (const Storey& s : storeys) {
        const std::size_t n = s.ring.size();
        for (std::size_t k = 0; k < n; ++k) {
            const TAcadPoint a = s.ring[k], b = s.ring[(k + 1) % n];
            add(cast(a, s.z0), cast(b, s.z0));
            add(cast(a, s.z1), cast(b, s.z1));
            add(cast(a, s.z0), cast(a, s.z1));
            add(cast(a, s.z1), TAcadPoint{a.x, a.y, 0});
            if (s.z0 == 0) add(a, b);
        }
    }
    return out;
}

inline std::vector<Storey> Concat(std::vector<Storey> a, const std::vector<Storey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A site of several buildings whose shadow has about `target` segments (in mm).
inline std::vector<TLineEnt> ShadowOfSite(std::size_t target, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::vector<Storey> site;
    auto segmentsOf = [](const std::vector<Storey>& s) {
        std::size_t n = 0;
        for (const auto& st : s) n += st.ring.size() * (st.z0 == 0 ? 5 : 4);
        return n;
    };
    for (int b = 0; segmentsOf(site) < target; ++b) {
        const long double ox = 60000.0L * (b % 4) + 1000 * jitter(rng), oy = 50000.0L * (b / 4) + 1000 * jitter(rng);
        switch (b % 3) {
            case 0:  // round tower with set-backs
                site = Concat(site, Tower(Polygon(ox, oy, 9000 + 2000 * jitter(rng), 24, 0.1L), 12, 3200, 4, 0.85L));
                break;
            case 1:  // slab with a lower wing
                site = Concat(site, Tower(Rectangle(ox - 15000, oy - 6000, 30000, 12000), 8, 3000, 3, 0.9L));
                site = Concat(site, Tower(Rectangle(ox - 15000, oy + 6000, 10000, 14000), 3, 3000));
                break;
            default:  // octagonal tower beside a podium
                site = Concat(site, Tower(Rectangle(ox - 20000, oy - 20000, 40000, 25000), 2, 4500));
                site = Concat(site, Tower(Polygon(ox, oy, 8000, 8, 0.3L), 15, 3000, 5, 0.8L));
                break;
        }
    }
    return ShadowSegments(site, 1.3L * std::cos(1.1L), 1.3L * std::sin(1.1L));
}

// Random segments of lengths up to `maxLength` in a square of `extent`; with `lattice` the end
// points come from a coarse lattice (shared end points, collinear overlaps, duplicates) and
// some are moved by less or a little more than the coincidence tolerance.
inline std::vector<TLineEnt> RandomSegments(std::size_t n, long double extent, long double maxLength, bool lattice,
                                            std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const long double step = maxLength / 4;
    auto coordinate = [&](long double v) {
        if (!lattice) return v;
        long double q = std::round(v / step) * step;
        const double r = unit(rng);
        if (r < 0.1) q += 6e-6L * (unit(rng) - 0.5);                   // same point within the tolerance
        else if (r < 0.15) q += 1.5e-5L * (unit(rng) < 0.5 ? 1 : -1);  // just beyond it
        return q;
    };
    std::vector<TLineEnt> out;
    while (out.size() < n) {
        const long double x = extent * unit(rng), y = extent * unit(rng);
        const long double a = static_cast<long double>(kTwoPi) * unit(rng), len = maxLength * unit(rng);
        TLineEnt l;
        l.st = {coordinate(x), coordinate(y), 0};
        l.ed = {coordinate(x + len * std::cos(a)), coordinate(y + len * std::sin(a)), 0};
        out.push_back(l);
        if (lattice && unit(rng) < 0.05) out.push_back(unit(rng) < 0.5 ? l : TLineEnt{0, l.ed, l.st, 0, l.code210});
    }
    out.resize(n);
    return out;
}

}  // namespace velsorn::outline_inputs
