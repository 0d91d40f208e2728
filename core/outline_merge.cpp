// MergeOverlappingSegments with candidates from two indexes. A later segment h joins segment a
// only when both its ends lie within the collinear tolerance of a's supporting line and one of
// them lies on a. When h is at least kLongFactor times the tolerance long, that pins its own
// line (direction and offset) close to a's: the ends of such segments are kept by their line's
// cells and their position along it, so a finds only those within its own extent, however many
// pieces share the line. Shorter ones (many are single points: the plans of vertical edges) are
// found by their ends in a fine grid along a. Each candidate is still decided by the plain
// predicates and in list order, so the result is the plain form's to the bit.
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "core/outline.h"
#include "core/outline_detail.h"
#include "core/outline_index.h"
#include "core/outline_reference.h"

namespace velsorn {

namespace {

using outline_detail::CellLists;
using outline_detail::UniformGrid;

// Bound on the distance of a point from a line that AreCollinear accepts, with room for its
// rounding (the direction is rounded to a double).
constexpr long double kCollinearReach = kCollinear * 1.01L;

class MergeCandidates {
public:
    explicit MergeCandidates(const std::vector<TLineEnt>& s) : s_(s), seen_(s.size(), s.size()), line_(s.size()) {
        long double xmin = s[0].st.x, xmax = xmin, ymin = s[0].st.y, ymax = ymin;
        for (const TLineEnt& seg : s)
            for (const TAcadPoint& p : {seg.st, seg.ed}) {
                xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
            }
        // Merging only picks among existing end points, so every later midpoint stays in this box.
        cx_ = (xmin + xmax) / 2;
        cy_ = (ymin + ymax) / 2;
        const long double radius = std::hypot(xmax - xmin, ymax - ymin) / 2 + 1;
        // Long enough that the direction is pinned to within angleCell_; offsets of the same line
        // then differ by at most offsetCell_ anywhere in the box. The lines are computed in
        // doubles from differences taken in long double: their error (about 1e-16 of the angle
        // and of the radius) is far inside the 1 % room of the cells.
        long_ = std::max(radius / 1000, 250 * kCollinearReach);
        angleCell_ = static_cast<double>(1.01L * std::asin(2 * kCollinearReach / long_) + 1e-15L);
        offsetCell_ = static_cast<double>(1.01L * (kCollinearReach + angleCell_ * radius) + 1e-9L * radius);

        // Positions along a line are taken in doubles from the box centre: their error is far
        // below this.
        alongSlack_ = static_cast<double>(1e-9L * radius) + 1e-9;

        std::size_t shortEnds = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            line_[i] = LineOf(i);
            if (line_[i].isLong) AddEnds(i, [&](const EndEntry& e) { ends_.push_back(e); });
            else shortEnds += 2;
        }
        std::sort(ends_.begin(), ends_.end(), EndLess);
        // Where each direction cell's run of ends starts and ends.
        for (std::size_t k = 0; k < ends_.size();) {
            std::size_t e = k + 1;
            while (e < ends_.size() && ends_[e].angleKey == ends_[k].angleKey) ++e;
            angleRuns_[ends_[k].angleKey] = {k, e};
            k = e;
        }
        const long double area = std::max<long double>((xmax - xmin) * (ymax - ymin), 1);
        grid_.Cover(xmin, ymin, xmax, ymax,
                    std::sqrt(area / static_cast<long double>(std::max<std::size_t>(shortEnds, 1))), 2048);
        points_.Build(grid_.CellCount(), s.size(), [&](std::size_t i, auto&& add) {
            if (line_[i].isLong) return;
            const std::size_t c0 = CellOf(s_[i].st), c1 = CellOf(s_[i].ed);
            add(c0);
            if (c1 != c0) add(c1);
        });
    }

    // The h > a that may merge into a, ascending. reach bounds the distance from a of a point
    // that lies on a.
    const std::vector<int>& For(std::size_t a, long double reach) {
        out_.clear();
        auto add = [&](int h) {
            const auto k = static_cast<std::size_t>(h);
            if (k > a && seen_[k] != a) {
                seen_[k] = a;
                out_.push_back(h);
            }
        };
        if (stale_[a]) {
            line_[a] = LineOf(a);
            stale_[a] = 0;
        }
        const Line& self = line_[a];
        const double slack = static_cast<double>(reach) + alongSlack_;
        NearLines(self.angleKey, self.offsetKey, s_[a], slack, add);
        // Across the wrap of the direction at pi the normal turns round.
        if (self.phi < 2 * angleCell_)
            NearLines(Key(self.phi + kPiD, angleCell_), Key(-self.offset, offsetCell_), s_[a], slack, add);
        if (self.phi > kPiD - 2 * angleCell_)
            NearLines(Key(self.phi - kPiD, angleCell_), Key(-self.offset, offsetCell_), s_[a], slack, add);
        grid_.ForEachCellNear(s_[a].st, s_[a].ed, reach, [&](std::size_t c) {
            for (const int* it = points_.begin(c); it != points_.end(c); ++it) add(*it);
            if (!movedPoints_.empty())
                if (auto moved = movedPoints_.find(c); moved != movedPoints_.end())
                    for (int h : moved->second) add(h);
        });
        std::sort(out_.begin(), out_.end());
        return out_;
    }

    // Segment h has new ends, and no segment before it will look for it any more: only its own
    // line, which its own search starts from, is taken again (when that search comes).
    void Refresh(std::size_t h) { stale_[h] = 1; }

    // Segment h has new ends: index it again (its old entries only give extra candidates).
    void Moved(std::size_t h) {
        line_[h] = LineOf(h);
        if (line_[h].isLong) {
            AddEnds(h, [&](const EndEntry& e) { movedEnds_.insert(e); });
        } else {
            const std::size_t c0 = CellOf(s_[h].st), c1 = CellOf(s_[h].ed);
            movedPoints_[c0].push_back(static_cast<int>(h));
            if (c1 != c0) movedPoints_[c1].push_back(static_cast<int>(h));
        }
    }

private:
    static constexpr double kPiD = 3.14159265358979323846;
    struct Line {
        double phi = 0, offset = 0;  // direction in [0, pi), signed distance from the box centre
        std::int64_t angleKey = 0, offsetKey = 0;
        bool isLong = false;
    };
    // One end of a long segment: its line's cells and its position along the direction of the
    // direction cell's middle.
    struct EndEntry {
        std::int64_t angleKey, offsetKey;
        double along;
        int seg;
    };
    static bool EndLess(const EndEntry& a, const EndEntry& b) {
        if (a.angleKey != b.angleKey) return a.angleKey < b.angleKey;
        if (a.offsetKey != b.offsetKey) return a.offsetKey < b.offsetKey;
        if (a.along != b.along) return a.along < b.along;
        return a.seg < b.seg;
    }
    struct EndOrder {
        bool operator()(const EndEntry& a, const EndEntry& b) const { return EndLess(a, b); }
    };
    static std::int64_t Key(double v, double cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }

    std::size_t CellOf(TAcadPoint p) const { return grid_.CellOf(grid_.Col(p.x), grid_.Row(p.y)); }

    Line LineOf(std::size_t i) const {
        const TLineEnt& seg = s_[i];
        Line l;
        l.isLong = Distance2D(seg.st, seg.ed) >= long_;
        const double dx = static_cast<double>(seg.ed.x - seg.st.x), dy = static_cast<double>(seg.ed.y - seg.st.y);
        double phi = std::atan2(dy, dx);
        if (phi < 0) phi += kPiD;
        if (phi >= kPiD) phi -= kPiD;
        const double mx = static_cast<double>((seg.st.x + seg.ed.x) / 2 - cx_);
        const double my = static_cast<double>((seg.st.y + seg.ed.y) / 2 - cy_);
        l.phi = phi;
        l.offset = -std::sin(phi) * mx + std::cos(phi) * my;
        l.angleKey = Key(l.phi, angleCell_);
        l.offsetKey = Key(l.offset, offsetCell_);
        return l;
    }

    // Where p lies along the direction of direction cell k (its middle), from the box centre.
    double Along(std::int64_t k, TAcadPoint p) const {
        const double theta = (static_cast<double>(k) + 0.5) * angleCell_;
        return std::cos(theta) * static_cast<double>(p.x - cx_) + std::sin(theta) * static_cast<double>(p.y - cy_);
    }

    template <class Put>
    void AddEnds(std::size_t i, Put&& put) const {
        const Line& l = line_[i];
        put(EndEntry{l.angleKey, l.offsetKey, Along(l.angleKey, s_[i].st), static_cast<int>(i)});
        put(EndEntry{l.angleKey, l.offsetKey, Along(l.angleKey, s_[i].ed), static_cast<int>(i)});
    }

    // The long segments with an end within `slack` of seg's extent along the line, in the cells
    // next to direction cell a and offset cell o. A point within a distance r of seg lies within
    // r of seg's extent along any direction, so nothing that can join is left out.
    template <class Add>
    void NearLines(std::int64_t a, std::int64_t o, const TLineEnt& seg, double slack, Add&& add) const {
        for (std::int64_t k = a - 1; k <= a + 1; ++k) {
            const auto run = angleRuns_.find(k);
            const bool moved = !movedEnds_.empty();
            if (run == angleRuns_.end() && !moved) continue;
            const double t0 = Along(k, seg.st), t1 = Along(k, seg.ed);
            const double lo = std::min(t0, t1) - slack, hi = std::max(t0, t1) + slack;
            for (std::int64_t off = o - 1; off <= o + 1; ++off) {
                const EndEntry from{k, off, lo, -1};
                if (run != angleRuns_.end()) {
                    const auto last = ends_.begin() + static_cast<std::ptrdiff_t>(run->second.second);
                    auto it = std::lower_bound(ends_.begin() + static_cast<std::ptrdiff_t>(run->second.first), last,
                                               from, EndLess);
                    for (; it != last && it->offsetKey == off && it->along <= hi; ++it) add(it->seg);
                }
                if (moved)
                    for (auto it = movedEnds_.lower_bound(from);
                         it != movedEnds_.end() && it->angleKey == k && it->offsetKey == off && it->along <= hi; ++it)
                        add(it->seg);
            }
        }
    }

    const std::vector<TLineEnt>& s_;
    std::vector<std::size_t> seen_;
    std::vector<Line> line_;
    std::vector<char> stale_ = std::vector<char>(s_.size(), 0);
    std::vector<int> out_;
    long double cx_ = 0, cy_ = 0, long_ = 1;
    double angleCell_ = 1, offsetCell_ = 1;
    double alongSlack_ = 0;
    std::vector<EndEntry> ends_;
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> angleRuns_;
    // The ends of moved long segments, in the same order.
    std::set<EndEntry, EndOrder> movedEnds_;
    UniformGrid grid_;
    CellLists points_;
    std::unordered_map<std::size_t, std::vector<int>> movedPoints_;
};

}  // namespace

void OutlineWorkspace::MergeOverlappingSegments(bool sameLevel) {
    auto& s = ChainLines;
    const std::size_t n = s.size();
    if (n == 0) return;
    if (!outline_detail::AllIndexable(s)) return reference::MergeOverlappingSegments(*this, sameLevel);
    MergeCandidates candidates(s);
    std::vector<char> dropped(n, 0);
    outline_detail::ProgressSteps progress(*this, n);
    constexpr long double kReach = 2 * kCoincide;  // the tolerance plus room for rounding
    for (std::size_t a = 0; a + 1 < n; ++a) {
        const long double f = Distance2D(s[a].st, s[a].ed);
        if (f <= kCoincide) {
            dropped[a] = 1;
            progress.Done(a + 1);
            continue;
        }
        const auto joins = [&](const TLineEnt& later) {
            if (sameLevel && later.st.z != s[a].st.z) return false;
            // Both tests are pure, so the cheap distance test goes before the arctangents.
            if (!outline_detail::LiesOn(s[a].st, s[a].ed, f, later.st) &&
                !outline_detail::LiesOn(s[a].st, s[a].ed, f, later.ed))
                return false;
            const int sure = CollinearByDistance(s[a].st, s[a].ed, later.st, later.ed);
            return sure >= 0 ? sure == 1 : AreCollinear(s[a].st, s[a].ed, later.st, later.ed);
        };
        const auto merge = [&](std::size_t h) {
            TLineEnt& later = s[h];
            FarthestPair(s[a].st, s[a].ed, later.st, later.ed, later.st, later.ed);
            // Only the segments before h look for it among their candidates; there are none
            // left when h is the next one.
            if (h == a + 1) candidates.Refresh(h);
            else candidates.Moved(h);
            dropped[a] = 1;
        };
        // The next segment is the first candidate there can be: when it joins, no search is
        // needed (pieces of one line often follow each other in the list).
        if (joins(s[a + 1])) {
            merge(a + 1);
            progress.Done(a + 1);
            continue;
        }
        // A point on a in the sense of LiesOn lies in an ellipse around a; this bounds its distance.
        const long double reach = 0.5L * std::sqrt(kReach * (2 * f + kReach)) + kReach + 1e-9L;
        for (int h : candidates.For(a, reach)) {
            if (static_cast<std::size_t>(h) == a + 1 || !joins(s[static_cast<std::size_t>(h)])) continue;
            merge(static_cast<std::size_t>(h));
            break;
        }
        progress.Done(a + 1);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!dropped[i]) s[kept++] = s[i];
    s.resize(kept);
}

}  // namespace velsorn
