// Offset of closed outlines as the level line of the distance to them: every offset side and
// every round corner is cut where it meets another, and a piece stays only where no part of any
// outline lies nearer than the distance. What stays is chained into closed loops.
#include "sun/boundary_offset.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/tolerances.h"

namespace velsorn {
namespace {

using Real = long double;

struct Vec {
    Real x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, Real s) { return {a.x * s, a.y * s}; }
Real Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
Real Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Real Norm(Vec a) { return std::hypot(a.x, a.y); }
Vec Plan(TAcadPoint p) { return {p.x, p.y}; }

// A straight offset side, or a corner arc running counter-clockwise from angle a0 by sweep.
struct Piece {
    bool arc = false;
    Vec a, b;  // start and end
    Vec c;
    Real r = 0, a0 = 0, sweep = 0;
};

Vec PointAt(const Piece& p, Real t) {
    if (!p.arc) return p.a + (p.b - p.a) * t;
    const Real ang = p.a0 + p.sweep * t;
    return {p.c.x + p.r * std::cos(ang), p.c.y + p.r * std::sin(ang)};
}

Real Length(const Piece& p) { return p.arc ? p.r * p.sweep : Norm(p.b - p.a); }

Piece SubPiece(const Piece& p, Real t0, Real t1) {
    Piece s = p;
    if (p.arc) {
        s.a0 = p.a0 + p.sweep * t0;
        s.sweep = p.sweep * (t1 - t0);
    }
    s.a = PointAt(p, t0);
    s.b = PointAt(p, t1);
    return s;
}

// The parameter of a point known to lie on the piece's line or circle; outside [0, 1] when it
// lies beyond the piece.
Real ParamOf(const Piece& p, Vec q) {
    if (!p.arc) {
        const Vec d = p.b - p.a;
        return Dot(q - p.a, d) / Dot(d, d);
    }
    Real ang = std::atan2(q.y - p.c.y, q.x - p.c.x) - p.a0;
    ang = std::fmod(ang, 2 * kPi);
    if (ang < 0) ang += 2 * kPi;
    // Just before the start reads as a whole turn; it belongs at the start.
    if (ang > p.sweep && 2 * kPi - ang < ang - p.sweep) ang -= 2 * kPi;
    return ang / p.sweep;
}

// The points where the supporting lines or circles of two pieces meet (both pieces' endpoints
// when they overlap).
std::vector<Vec> Meetings(const Piece& p, const Piece& q, Real eps) {
    std::vector<Vec> out;
    auto overlap = [&] { out = {p.a, p.b, q.a, q.b}; };
    if (!p.arc && !q.arc) {
        const Vec d1 = p.b - p.a, d2 = q.b - q.a;
        const Real den = Cross(d1, d2);
        if (std::fabs(den) <= kParallel * Norm(d1) * Norm(d2)) {
            if (std::fabs(Cross(d1, q.a - p.a)) / Norm(d1) < eps) overlap();
            return out;
        }
        out.push_back(p.a + d1 * (Cross(q.a - p.a, d2) / den));
        return out;
    }
    if (p.arc != q.arc) {
        const Piece& s = p.arc ? q : p;
        const Piece& c = p.arc ? p : q;
        const Vec d = s.b - s.a;
        const Real len = Norm(d);
        const Vec u = d * (1 / len);
        const Vec foot = s.a + u * Dot(c.c - s.a, u);
        const Real h = Norm(c.c - foot);
        if (h > c.r + eps) return out;
        const Real half = std::sqrt(std::max<Real>(0, c.r * c.r - h * h));
        out.push_back(foot - u * half);
        if (half > 0) out.push_back(foot + u * half);
        return out;
    }
    const Vec d = q.c - p.c;
    const Real dist = Norm(d);
    if (dist < eps) {
        if (std::fabs(p.r - q.r) < eps) overlap();
        return out;
    }
    if (dist > p.r + q.r + eps || dist < std::fabs(p.r - q.r) - eps) return out;
    const Real along = (dist * dist + p.r * p.r - q.r * q.r) / (2 * dist);
    const Real half = std::sqrt(std::max<Real>(0, p.r * p.r - along * along));
    const Vec u = d * (1 / dist);
    const Vec base = p.c + u * along;
    const Vec n{-u.y, u.x};
    out.push_back(base + n * half);
    if (half > 0) out.push_back(base - n * half);
    return out;
}

// A closed outline as counter-clockwise corners without repeated or collinear ones.
std::vector<Vec> Corners(const std::vector<TLineEnt>& outline, Real eps) {
    std::vector<Vec> pts;
    for (const TLineEnt& s : outline) {
        const Vec p = Plan(s.st);
        if (pts.empty() || Norm(p - pts.back()) > eps) pts.push_back(p);
    }
    while (pts.size() > 1 && Norm(pts.front() - pts.back()) <= eps) pts.pop_back();
    for (bool changed = true; changed && pts.size() >= 3;) {
        changed = false;
        for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            const Vec prev = pts[(i + pts.size() - 1) % pts.size()], next = pts[(i + 1) % pts.size()];
            const Vec d1 = pts[i] - prev, d2 = next - pts[i];
            if (std::fabs(Cross(d1, d2)) <= kParallel * Norm(d1) * Norm(d2) && Dot(d1, d2) > 0) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    if (pts.size() < 3) return {};
    Real area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) area += Cross(pts[i], pts[(i + 1) % pts.size()]);
    if (area < 0) std::reverse(pts.begin(), pts.end());
    return pts;
}

Real DistanceToSegment(Vec q, Vec a, Vec b) {
    const Vec d = b - a;
    const Real len2 = Dot(d, d);
    Real t = len2 > 0 ? Dot(q - a, d) / len2 : 0;
    t = std::clamp<Real>(t, 0, 1);
    return Norm(q - (a + d * t));
}

bool Inside(Vec q, const std::vector<Vec>& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec a = poly[i], b = poly[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (b.x - a.x) * (q.y - a.y) / (b.y - a.y)) in = !in;
    }
    return in;
}

// Distance to the union of the areas the outlines enclose (0 inside).
Real DistanceToSites(Vec q, const std::vector<std::vector<Vec>>& sites) {
    Real best = std::numeric_limits<Real>::max();
    for (const auto& poly : sites) {
        if (Inside(q, poly)) return 0;
        for (std::size_t i = 0; i < poly.size(); ++i)
            best = std::min(best, DistanceToSegment(q, poly[i], poly[(i + 1) % poly.size()]));
    }
    return best;
}

// Offset sides and the arcs of the outward corners; inward corners get nothing, because the
// sides meeting there are cut by each other or by whatever lies nearer.
void AddPieces(const std::vector<Vec>& poly, Real d, std::vector<Piece>& pieces) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec a = poly[i], b = poly[(i + 1) % n], c = poly[(i + 2) % n];
        const Vec u1 = (b - a) * (1 / Norm(b - a)), u2 = (c - b) * (1 / Norm(c - b));
        const Vec n1{u1.y, -u1.x}, n2{u2.y, -u2.x};
        Piece side;
        side.a = a + n1 * d;
        side.b = b + n1 * d;
        pieces.push_back(side);
        const Real cross = Cross(u1, u2), dot = Dot(u1, u2);
        Real turn = std::atan2(cross, dot);
        if (std::fabs(cross) <= kParallel && dot < 0) turn = kPi;  // the tip of a spike
        if (turn <= kParallel) continue;
        Piece arc;
        arc.arc = true;
        arc.c = b;
        arc.r = d;
        arc.a0 = std::atan2(n1.y, n1.x);
        arc.sweep = turn;
        arc.a = b + n1 * d;
        arc.b = b + n2 * d;
        pieces.push_back(arc);
    }
}

bool SameCircle(const Piece& p, const Piece& q, Real eps) {
    return p.arc && q.arc && Norm(p.c - q.c) < eps && std::fabs(p.r - q.r) < eps;
}

bool Continues(const Piece& p, const Piece& q) {
    if (p.arc || q.arc) return false;
    const Vec d1 = p.b - p.a, d2 = q.b - q.a;
    return std::fabs(Cross(d1, d2)) <= 1e-9L * Norm(d1) * Norm(d2) && Dot(d1, d2) > 0;
}

// Joins the split pieces of one side or one arc again.
std::vector<Piece> JoinPieces(std::vector<Piece> loop, Real eps) {
    bool changed = true;
    while (changed && loop.size() > 1) {
        changed = false;
        for (std::size_t i = 0; i < loop.size() && loop.size() > 1; ++i) {
            Piece& p = loop[i];
            const std::size_t j = (i + 1) % loop.size();
            const Piece& q = loop[j];
            if (Continues(p, q)) {
                p.b = q.b;
            } else if (SameCircle(p, q, eps) && p.sweep + q.sweep < 2 * kPi - 1e-9L) {
                p.sweep += q.sweep;
                p.b = q.b;
            } else {
                continue;
            }
            loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(j));
            if (j < i) --i;
            changed = true;
        }
    }
    return loop;
}

}  // namespace

std::vector<std::vector<OffsetVertex>> OffsetOutlines(const std::vector<std::vector<TLineEnt>>& outlines,
                                                      long double distance, bool* ok) {
    if (ok) *ok = true;
    std::vector<std::vector<OffsetVertex>> result;
    if (!(distance > 0)) return result;

    Real extent = distance;
    for (const auto& outline : outlines)
        for (const TLineEnt& s : outline) extent = std::max({extent, std::fabs(s.st.x), std::fabs(s.st.y)});
    const Real eps = 1e-10L * extent;

    std::vector<std::vector<Vec>> sites;
    for (const auto& outline : outlines) {
        std::vector<Vec> poly = Corners(outline, eps);
        if (!poly.empty()) sites.push_back(std::move(poly));
    }
    if (sites.empty()) return result;

    std::vector<Piece> pieces;
    for (const auto& poly : sites) AddPieces(poly, distance, pieces);

    // Cut every piece where another meets it.
    std::vector<std::vector<Real>> cuts(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            for (const Vec m : Meetings(pieces[i], pieces[j], eps)) {
                const Real ti = ParamOf(pieces[i], m), tj = ParamOf(pieces[j], m);
                const Real si = eps / Length(pieces[i]), sj = eps / Length(pieces[j]);
                if (ti < -si || ti > 1 + si || tj < -sj || tj > 1 + sj) continue;
                cuts[i].push_back(ti);
                cuts[j].push_back(tj);
            }
        }
    }

    // Keep the parts that lie at the full distance from everything.
    std::vector<Piece> kept;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Real step = eps / Length(pieces[i]);
        std::vector<Real> ts{0};
        std::sort(cuts[i].begin(), cuts[i].end());
        for (Real t : cuts[i])
            if (t > ts.back() + step && t < 1 - step) ts.push_back(t);
        ts.push_back(1);
        for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
            const Piece part = SubPiece(pieces[i], ts[k], ts[k + 1]);
            if (Length(part) <= eps) continue;
            const Vec mid = PointAt(pieces[i], (ts[k] + ts[k + 1]) / 2);
            if (DistanceToSites(mid, sites) >= distance - eps) kept.push_back(part);
        }
    }

    // Chain the parts end to start into loops.
    const Real join = 1000 * eps;
    std::vector<bool> used(kept.size(), false);
    for (std::size_t first = 0; first < kept.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        std::vector<Piece> loop{kept[first]};
        for (;;) {
            const Vec end = loop.back().b;
            if (loop.size() > 1 && Norm(end - loop.front().a) <= join) break;
            std::size_t best = kept.size();
            Real best_gap = join;
            for (std::size_t k = 0; k < kept.size(); ++k) {
                if (used[k]) continue;
                const Real gap = Norm(kept[k].a - end);
                if (gap <= best_gap) {
                    best = k;
                    best_gap = gap;
                }
            }
            if (best == kept.size()) {
                if (Norm(end - loop.front().a) <= join) break;  // a loop of one arc
                if (ok) *ok = false;
                return {};
            }
            used[best] = true;
            loop.push_back(kept[best]);
        }
        loop = JoinPieces(std::move(loop), join);
        std::vector<OffsetVertex> vertices;
        for (const Piece& p : loop) {
            OffsetVertex v;
            v.at = {p.a.x, p.a.y, 0};
            v.bulge = p.arc ? static_cast<double>(std::tan(p.sweep / 4)) : 0.0;
            vertices.push_back(v);
        }
        if (vertices.size() >= 2) result.push_back(std::move(vertices));
    }

    // Start where the first offset side of the first outline ends, as a hand-drawn line would.
    const std::vector<Vec>& poly = sites.front();
    const Vec u = (poly[1] - poly[0]) * (1 / Norm(poly[1] - poly[0]));
    const Vec anchor = poly[1] + Vec{u.y, -u.x} * distance;
    for (auto& loop : result) {
        std::size_t start = 0;
        Real best = std::numeric_limits<Real>::max();
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Real gap = Norm(Plan(loop[i].at) - anchor);
            if (gap < best) {
                best = gap;
                start = i;
            }
        }
        std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end());
    }
    return result;
}

}  // namespace velsorn
