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

}  // namespace

double ExactShadowHours(const ShadowDay& day, PlanPoint p) {
    PointShadowTest test(*day.BuildingEdges, {p}, day.h);
    std::vector<char> shaded;
    const auto at = [&](double hour) {
        test.Shade(*day.sun, hour, shaded);
        return shaded[0] != 0;
    };
    const double window = day.end_hour - day.start_hour;
    if (!(window > 0)) return 0;
    const int n = std::max(1, static_cast<int>(std::ceil(window * 60 / kCoarseMinutes)));
    const double step = window / n;
    double total = 0;
    double t0 = day.start_hour;
    bool s0 = at(t0);
    double entered = s0 ? t0 : 0;
    for (int k = 1; k <= n; ++k) {
        const double t1 = k == n ? day.end_hour : day.start_hour + k * step;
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
    if (s0) total += day.end_hour - entered;
    return total;
}

LineWorst WorstOnLine(const ShadowDay& day, const std::vector<std::vector<OffsetVertex>>& loops,
                      long double spacing, int threads) {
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
    const PointSamples plan = PlanPointSamples(day.start_hour, day.end_hour, 10.0 / 60);
    std::vector<int> counts(points.size(), 0);
    const int workers = std::max(1, std::min<int>(threads > 0 ? threads : 2, static_cast<int>(points.size())));
    const auto work = [&](int w) {
        const std::size_t from = points.size() * w / workers, to = points.size() * (w + 1) / workers;
        const std::vector<PlanPoint> part(points.begin() + static_cast<std::ptrdiff_t>(from),
                                          points.begin() + static_cast<std::ptrdiff_t>(to));
        const PointTimes t = ComputePointTimes(*day.BuildingEdges, part, *day.sun, plan, day.h);
        for (std::size_t i = 0; i < part.size(); ++i) counts[from + i] = t.points[i].count;
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(work, w);
    work(0);
    for (auto& t : pool) t.join();

    // The best samples, each at least a few samples apart from those taken before it, down to a
    // minute below the best: the true maximum lies next to one of them.
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
    std::vector<std::size_t> candidates;
    for (std::size_t i : order) {
        if (counts[i] == 0 || counts[i] < counts[order.front()] - 6 || candidates.size() >= 6) break;
        bool apart = true;
        for (std::size_t c : candidates)
            apart &= where[c].first != where[i].first ||
                     std::fabs(static_cast<double>(where[c].second - where[i].second)) > 3 * spacing;
        if (apart) candidates.push_back(i);
    }
    if (candidates.empty()) {
        best.at = points.front();
        best.hours = ExactShadowHours(day, points.front());
        return best;
    }
    best.hours = -1;
    for (std::size_t i : candidates) {
        const LoopPath& path = paths[where[i].first];
        long double centre = where[i].second, half = spacing * 1.5L;
        double local = -1;
        PlanPoint local_at{};
        for (int round = 0; round < 4; ++round) {
            long double next_centre = centre;
            for (int j = -5; j <= 5; ++j) {
                const long double s = centre + half * j / 5;
                const PlanPoint p = path.At(s);
                const double hours = ExactShadowHours(day, p);
                if (hours > local) {
                    local = hours;
                    local_at = p;
                    next_centre = s;
                }
            }
            centre = next_centre;
            half /= 5;
        }
        if (local > best.hours) {
            best.hours = local;
            best.at = local_at;
        }
    }
    return best;
}

}  // namespace velsorn
