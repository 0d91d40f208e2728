// The event search of a point's shadow over the day, and the search for the worst point of a line.
#include "regulation/exact_shadow_time.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "regulation/measurement_lines.h"
#include "sun/point_times.h"

namespace velsorn {
namespace {

constexpr double kCoarseMinutes = 1.0;
constexpr int kBisections = 24;  // a minute over 2^24: a few microseconds
// The dense samples along a line rank its points; those within a minute of the best are refined.
constexpr double kDenseSeconds = 30;
constexpr int kNearSamples = 2;
constexpr std::size_t kPoolSize = 64;

}  // namespace

ShadowClock::ShadowClock(const ShadowDay& day) : day_(day), plan_(*day.BuildingEdges) {
    const long double h = day.h;
    for (const TLineEnt& e : *day.BuildingEdges) {
        if (!(e.st.z > h || e.ed.z > h)) continue;
        if (e.st.x == e.ed.x && e.st.y == e.ed.y) continue;  // a vertical edge casts a line, no area
        casting_.push_back(&e);
    }
    const double window = day.end_hour - day.start_hour;
    coarse_ = window > 0 ? std::max(1, static_cast<int>(std::ceil(window * 60 / kCoarseMinutes))) : 0;
    // Each edge's shadow over the coarse samples, widened by how far a tip moves between two of
    // them, holds every moment's shadow.
    std::vector<Moment> moments;
    for (int k = 0; k <= coarse_; ++k) moments.push_back(At(day.start_hour + window * k / std::max(coarse_, 1)));
    double step = 0;
    for (std::size_t k = 1; k < moments.size(); ++k)
        step = std::max(step, std::hypot(moments[k].dx - moments[k - 1].dx, moments[k].dy - moments[k - 1].dy));
    for (const TLineEnt* e : casting_) {
        Box b{std::min(e->st.x, e->ed.x), std::min(e->st.y, e->ed.y), std::max(e->st.x, e->ed.x),
              std::max(e->st.y, e->ed.y)};
        const long double rise = std::max(e->st.z, e->ed.z) - h;
        for (const Moment& m : moments)
            for (const TAcadPoint* p : {&e->st, &e->ed}) {
                const long double up = std::max<long double>(0, p->z - h);
                const long double x = p->x + up * m.dx, y = p->y + up * m.dy;
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
        const long double pad = rise * step + 1;
        boxes_.push_back({b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad});
    }
}

ShadowClock::Moment ShadowClock::At(double hour) const {
    double azimuth, factor;
    SunAtHour(*day_.sun, hour, azimuth, factor);
    const double theta = ShadowDirection(*day_.sun, azimuth);
    return {factor * std::cos(theta), factor * std::sin(theta), factor};
}

// One edge as the point sees it: its ends relative to the point and their heights above the
// plane (an end at or below it casts from where it stands).
struct ShadowClock::Seen {
    double ax, ay, bx, by, ea, eb, turn;  // turn: the cross product of the two ends
};

bool ShadowClock::Shaded(const std::vector<Seen>& edges, const Moment& m) {
    // The point is in an edge's shadow when the ray from it towards the sun meets the edge
    // where the edge stands high enough to cast that far.
    const double wx = -m.dx / m.factor, wy = -m.dy / m.factor;
    for (const Seen& e : edges) {
        const double c1 = e.ax * wy - e.ay * wx, c2 = wx * e.by - wy * e.bx;
        if (e.turn > 0 ? (c1 < 0 || c2 < 0) : (c1 > 0 || c2 > 0)) continue;
        const double sum = c1 + c2;
        if (sum == 0) continue;
        const double u = c1 / sum;
        const double qx = e.ax + u * (e.bx - e.ax), qy = e.ay + u * (e.by - e.ay);
        const double along = qx * wx + qy * wy;
        if (along < 0) continue;
        if (along <= (e.ea + u * (e.eb - e.ea)) * m.factor) return true;
    }
    return false;
}

double ShadowClock::Hours(PlanPoint p) const {
    const double window = day_.end_hour - day_.start_hour;
    if (!(window > 0)) return 0;
    if (plan_.Holds(p.x, p.y)) return window;
    std::vector<Seen> near;
    const double h = static_cast<double>(day_.h);
    for (std::size_t i = 0; i < casting_.size(); ++i) {
        const Box& b = boxes_[i];
        if (!(p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1)) continue;
        const TLineEnt& e = *casting_[i];
        Seen v;
        v.ax = static_cast<double>(e.st.x - p.x), v.ay = static_cast<double>(e.st.y - p.y);
        v.bx = static_cast<double>(e.ed.x - p.x), v.by = static_cast<double>(e.ed.y - p.y);
        v.ea = std::max(0.0, static_cast<double>(e.st.z) - h), v.eb = std::max(0.0, static_cast<double>(e.ed.z) - h);
        v.turn = v.ax * v.by - v.ay * v.bx;
        if (v.turn == 0) continue;  // seen edge-on: its shadow has no width here
        near.push_back(v);
    }
    if (near.empty()) return 0;
    const auto at = [&](double hour) { return Shaded(near, At(hour)); };
    const int n = coarse_;
    double total = 0;
    double t0 = day_.start_hour;
    bool s0 = at(t0);
    double entered = s0 ? t0 : 0;
    for (int k = 1; k <= n; ++k) {
        const double t1 = k == n ? day_.end_hour : day_.start_hour + window * k / n;
        const bool s1 = at(t1);
        if (s1 != s0) {
            double lo = t0, hi = t1;
            for (int i = 0; i < kBisections; ++i) {
                const double mid = (lo + hi) / 2;
                (at(mid) == s0 ? lo : hi) = mid;
            }
            const double change = (lo + hi) / 2;
            if (s1) entered = change;
            else total += change - entered;
        }
        t0 = t1;
        s0 = s1;
    }
    if (s0) total += day_.end_hour - entered;
    return total;
}

double ExactShadowHours(const ShadowDay& day, PlanPoint p) { return ShadowClock(day).Hours(p); }

LineWorst WorstOnLine(const ShadowDay& day, const std::vector<std::vector<OffsetVertex>>& loops, long double spacing,
                      int threads) {
    LineWorst best;
    if (loops.empty() || !(spacing > 0)) return best;
    std::vector<LoopPath> paths;
    std::vector<PlanPoint> points;
    std::vector<std::pair<int, long double>> where;  // loop and length along it
    for (const auto& loop : loops) {
        paths.emplace_back(loop);
        const LoopPath& path = paths.back();
        const int count = std::max(8, static_cast<int>(std::ceil(path.Length() / spacing)));
        for (int i = 0; i < count; ++i) {
            const long double s = path.Length() * i / count;
            points.push_back(path.At(s));
            where.push_back({static_cast<int>(paths.size()) - 1, s});
        }
    }
    best.samples = static_cast<int>(points.size());

    // Sampled times, the points shared out over the threads.
    const PointSamples plan = PlanPointSamples(day.start_hour, day.end_hour, kDenseSeconds / 60.0);
    std::vector<int> counts(points.size(), 0);
    const int workers = std::max(1, std::min<int>(threads > 0 ? threads : 2, static_cast<int>(points.size())));
    const auto work = [&](int w) {
        const std::size_t from = points.size() * w / workers, to = points.size() * (w + 1) / workers;
        const std::vector<PlanPoint> part(points.begin() + static_cast<std::ptrdiff_t>(from),
                                          points.begin() + static_cast<std::ptrdiff_t>(to));
        const PointTimes t = ComputePointTimes(*day.BuildingEdges, part, *day.sun, plan, day.h);
        for (std::size_t i = 0; i < part.size(); ++i) counts[from + i] = t.points[i].count;
    };
    const auto pool_threads = [&](const auto& job) {
        std::vector<std::thread> threads;
        for (int w = 1; w < workers; ++w) threads.emplace_back(job, w);
        job(0);
        for (auto& t : threads) t.join();
    };
    pool_threads(work);

    // The samples within a minute of the best are timed exactly (the sampled times rank them
    // only to a sample); around the best few of those, apart from each other, the line is
    // searched more finely.
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
    const ShadowClock clock(day);
    if (order.empty() || counts[order.front()] == 0) {
        best.at = points.front();
        best.hours = clock.Hours(points.front());
        return best;
    }
    std::vector<std::size_t> pool;
    for (std::size_t i : order) {
        if (counts[i] < counts[order.front()] - kNearSamples || pool.size() >= kPoolSize) break;
        pool.push_back(i);
    }
    std::vector<double> exact(pool.size());
    const auto time_pool = [&](int w) {
        for (std::size_t k = static_cast<std::size_t>(w); k < pool.size(); k += static_cast<std::size_t>(workers))
            exact[k] = clock.Hours(points[pool[k]]);
    };
    pool_threads(time_pool);
    std::vector<std::size_t> ranked(pool.size());
    for (std::size_t k = 0; k < ranked.size(); ++k) ranked[k] = k;
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) { return exact[a] > exact[b]; });
    std::vector<std::size_t> candidates;
    for (std::size_t k : ranked) {
        const std::size_t i = pool[k];
        bool apart = true;
        for (std::size_t c : candidates)
            apart &= where[c].first != where[i].first ||
                     std::fabs(static_cast<double>(where[c].second - where[i].second)) > 3 * spacing;
        if (apart) candidates.push_back(i);
        if (candidates.size() >= 3) break;
    }
    best.hours = exact[ranked.front()];
    best.at = points[pool[ranked.front()]];
    for (std::size_t i : candidates) {
        const LoopPath& path = paths[where[i].first];
        long double centre = where[i].second, half = spacing;
        for (int round = 0; round < 4; ++round) {
            long double next_centre = centre;
            for (int j = -4; j <= 4; ++j) {
                const long double s = centre + half * j / 4;
                const PlanPoint p = path.At(s);
                const double hours = clock.Hours(p);
                if (hours > best.hours) {
                    best.hours = hours;
                    best.at = p;
                    next_centre = s;
                }
            }
            centre = next_centre;
            half /= 4;
        }
    }
    return best;
}

}  // namespace velsorn
