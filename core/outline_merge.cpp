// MergeOverlappingSegments with candidates from two indexes. A later segment h joins segment a
// only when both its ends lie within the collinear tolerance of a's supporting line and one of
// them lies on a. When h is long (250 times the tolerance, or a thousandth of the drawing), that
// pins its direction close to a's, the closer the longer h is: the ends of such segments are kept
// by their length class and direction cell and, in the frame of that cell's middle direction, by a
// narrow band across it and their position along it. a then finds only the ends lying within the
// tolerance of its line and beside itself, however many pieces share its line or lie beside it.
// Shorter ones (many are single points: the plans of vertical edges) are found by their ends in a
// fine grid along a. Each candidate is still decided by the plain predicates and in list order, so
// the result is the plain form's to the bit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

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
        // Merging only picks among existing end points, so every later end stays in this box.
        cx_ = (xmin + xmax) / 2;
        cy_ = (ymin + ymax) / 2;
        const long double radius = std::hypot(xmax - xmin, ymax - ymin) / 2 + 1;
        // Long enough that the direction is pinned: a segment of class c (its length between
        // long_ 2^c and long_ 2^(c+1)) to within angleCell_[c] of the earlier one's. Directions
        // are computed in doubles from differences taken in long double: their error (about
        // 1e-16) is far inside the 1 % room of the cells.
        long_ = std::max(radius / 1000, 250 * kCollinearReach);
        for (int c = 0; c < kClasses; ++c)
            angleCell_[c] = static_cast<double>(1.01L * std::asin(2 * kCollinearReach / std::ldexp(long_, c)) + 1e-15L);

        // Positions along and across a cell's direction are taken in doubles from the box centre:
        // their error is far below this.
        slack_ = static_cast<double>(1e-9L * radius) + 1e-9;

        // A segment no longer than twice its class's shortest strays across the middle direction
        // of a cell of that class by at most 3 cells' worth of the tolerance (6 kCollinearReach):
        // it meets one or two bands of this width, and finds only the ends that close to its line.
        bandWidth_ = std::max(12 * static_cast<double>(kCollinearReach), 4 * slack_);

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
            while (e < ends_.size() && ends_[e].cell == ends_[k].cell) ++e;
            angleRuns_[ends_[k].cell] = {k, e};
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

    // The h > a that may merge into a, in no order. reach bounds the distance from a of a point
    // that lies on a.
    std::vector<int>& For(std::size_t a, long double reach) {
        out_.clear();
        // No later segment looks for a any more: its moved ends would only be passed over.
        Forget(a);
        auto add = [&](int h) {
            const auto k = static_cast<std::size_t>(h);
            if (k > a && seen_[k] != a) {
                seen_[k] = a;
                out_.push_back(h);
            }
        };
        const TLineEnt& seg = s_[a];
        // The line a later segment must keep to is the one the collinear test draws: through a's
        // start in the direction Angle2D gives, which turns a short, nearly upright segment onto
        // the axis.
        double phi = static_cast<double>(Angle2D(seg.st, seg.ed));
        phi = std::fmod(phi, kPiD);
        if (phi < 0) phi += kPiD;
        // The end of h that lies on a is also within the collinear tolerance of that line (a
        // itself keeps within 1e-5 of it): in the frame of a cell, turned from the line by at
        // most 1.5 cells, it lies within rv across and within ru along of a point of a.
        const double ru = static_cast<double>(reach) + slack_;
        for (int c = 0; c < kClasses; ++c) {
            if (!(classes_ >> c & 1)) continue;
            const double cell = angleCell_[c];
            const double rv = std::min(ru, static_cast<double>(kCollinearReach + 1e-5L + 1.5L * cell * reach) + slack_);
            NearLines(c, Key(phi, cell), seg, ru, rv, add);
            // Across the wrap of the direction at pi the cells continue from the other end.
            if (phi < 2 * cell) NearLines(c, Key(phi + kPiD, cell), seg, ru, rv, add);
            if (phi > kPiD - 2 * cell) NearLines(c, Key(phi - kPiD, cell), seg, ru, rv, add);
        }
        grid_.ForEachCellNear(seg.st, seg.ed, reach, [&](std::size_t c) {
            for (const int* it = points_.begin(c); it != points_.end(c); ++it) add(*it);
            if (!movedPoints_.empty())
                if (auto moved = movedPoints_.find(c); moved != movedPoints_.end())
                    for (int h : moved->second) add(h);
        });
        return out_;
    }

    // Segment h has new ends: index it again (its old entries only give extra candidates).
    void Moved(std::size_t h) {
        Forget(h);
        line_[h] = LineOf(h);
        if (line_[h].isLong) {
            auto& kept = movedOf_[static_cast<int>(h)];
            int k = 0;
            AddEnds(h, [&](const EndEntry& e) {
                movedEnds_.insert(e);
                movedCells_.insert(e.cell);
                kept[k++] = e;
            });
        } else {
            const std::size_t c0 = CellOf(s_[h].st), c1 = CellOf(s_[h].ed);
            movedPoints_[c0].push_back(static_cast<int>(h));
            if (c1 != c0) movedPoints_[c1].push_back(static_cast<int>(h));
        }
    }

private:
    // Takes the moved ends of h out of the index (those of its earlier move, or all once its own
    // turn has come), so that the ordered set holds only ends that can still be candidates.
    void Forget(std::size_t h) {
        if (movedOf_.empty()) return;
        const auto it = movedOf_.find(static_cast<int>(h));
        if (it == movedOf_.end()) return;
        for (const EndEntry& e : it->second) movedEnds_.erase(e);
        movedOf_.erase(it);
    }

    static constexpr double kPiD = 3.14159265358979323846;
    // Lengths up to long_ 2^kClasses; the box's diameter is at most 2000 long_.
    static constexpr int kClasses = 12;
    struct Line {
        int lengthClass = 0;
        std::int64_t angleKey = 0;
        bool isLong = false;
    };
    // One end of a long segment: its length class and direction cell (as one key), and its band
    // across and position along the middle direction of that cell.
    struct EndEntry {
        std::int64_t cell, bandKey;
        double along, across;
        int seg;
    };
    // Direction keys of a class lie well within +-2^58 (the cells are at least 1e-15 wide).
    static std::int64_t CellKey(int lengthClass, std::int64_t angleKey) {
        return (static_cast<std::int64_t>(lengthClass) << 59) + angleKey;
    }
    static bool EndLess(const EndEntry& a, const EndEntry& b) {
        if (a.cell != b.cell) return a.cell < b.cell;
        if (a.bandKey != b.bandKey) return a.bandKey < b.bandKey;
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
        const long double length = Distance2D(seg.st, seg.ed);
        l.isLong = length >= long_;
        if (!l.isLong) return l;
        int exponent = 0;
        std::frexp(static_cast<double>(length / long_), &exponent);
        // frexp gives length / long_ = m 2^exponent with m in [0.5, 1).
        l.lengthClass = std::clamp(exponent - 1, 0, kClasses - 1);
        const double dx = static_cast<double>(seg.ed.x - seg.st.x), dy = static_cast<double>(seg.ed.y - seg.st.y);
        double phi = std::atan2(dy, dx);
        if (phi < 0) phi += kPiD;
        if (phi >= kPiD) phi -= kPiD;
        l.angleKey = Key(phi, angleCell_[l.lengthClass]);
        return l;
    }

    // Where p lies along and across the middle direction of direction cell k, from the box centre.
    struct Frame {
        double c, s;
    };
    Frame FrameOf(int lengthClass, std::int64_t k) const {
        const double theta = (static_cast<double>(k) + 0.5) * angleCell_[lengthClass];
        return {std::cos(theta), std::sin(theta)};
    }
    double Along(Frame f, TAcadPoint p) const {
        return f.c * static_cast<double>(p.x - cx_) + f.s * static_cast<double>(p.y - cy_);
    }
    double Across(Frame f, TAcadPoint p) const {
        return f.c * static_cast<double>(p.y - cy_) - f.s * static_cast<double>(p.x - cx_);
    }

    template <class Put>
    void AddEnds(std::size_t i, Put&& put) {
        const Line& l = line_[i];
        const Frame f = FrameOf(l.lengthClass, l.angleKey);
        classes_ |= 1u << l.lengthClass;
        for (const TAcadPoint& p : {s_[i].st, s_[i].ed}) {
            const double across = Across(f, p);
            put(EndEntry{CellKey(l.lengthClass, l.angleKey), Key(across, bandWidth_), Along(f, p), across,
                         static_cast<int>(i)});
        }
    }

    // The long segments of one length class in the direction cells next to cell a with an end
    // within rv across and ru along (in the cell's frame) of one point of seg. Band by band, only
    // the stretch of seg that comes within rv of the band is looked along.
    template <class Add>
    void NearLines(int lengthClass, std::int64_t a, const TLineEnt& seg, double ru, double rv, Add&& add) const {
        for (std::int64_t k = a - 1; k <= a + 1; ++k) {
            const std::int64_t cell = CellKey(lengthClass, k);
            const auto run = angleRuns_.find(cell);
            const bool moved = movedCells_.count(cell) != 0;
            if (run == angleRuns_.end() && !moved) continue;
            const Frame f = FrameOf(lengthClass, k);
            const double u0 = Along(f, seg.st), u1 = Along(f, seg.ed);
            const double v0 = Across(f, seg.st), v1 = Across(f, seg.ed);
            const double dv = v1 - v0;
            const std::int64_t b0 = Key(std::min(v0, v1) - rv, bandWidth_), b1 = Key(std::max(v0, v1) + rv, bandWidth_);
            // The stretch along the cell's direction where an end in band b may lie.
            const auto stretch = [&](std::int64_t b) {
                double lo = std::min(u0, u1), hi = std::max(u0, u1);
                // Widened once more by the slack so that rounding in the parameters loses nothing.
                const double edge0 = static_cast<double>(b) * bandWidth_ - rv - slack_;
                const double edge1 = static_cast<double>(b + 1) * bandWidth_ + rv + slack_;
                if (std::fabs(dv) > 0) {
                    const double t0 = std::clamp((edge0 - v0) / dv, 0.0, 1.0);
                    const double t1 = std::clamp((edge1 - v0) / dv, 0.0, 1.0);
                    const double ua = u0 + t0 * (u1 - u0), ub = u0 + t1 * (u1 - u0);
                    lo = std::min(ua, ub);
                    hi = std::max(ua, ub);
                }
                return std::pair{lo - ru, hi + ru};
            };
            // Whether an end at (u, v) lies within rv across and ru along of one point of seg.
            const double vlo = std::min(v0, v1) - rv - slack_, vhi = std::max(v0, v1) + rv + slack_;
            const auto near = [&](double u, double v) {
                if (v < vlo || v > vhi) return false;
                double lo = std::min(u0, u1), hi = std::max(u0, u1);
                if (std::fabs(dv) > 0) {
                    const double t0 = std::clamp((v - rv - slack_ - v0) / dv, 0.0, 1.0);
                    const double t1 = std::clamp((v + rv + slack_ - v0) / dv, 0.0, 1.0);
                    const double ua = u0 + t0 * (u1 - u0), ub = u0 + t1 * (u1 - u0);
                    lo = std::min(ua, ub);
                    hi = std::max(ua, ub);
                }
                return u >= lo - ru && u <= hi + ru;
            };
            // Only the bands that hold ends are visited: a long segment slanting across many
            // bands of a cell that holds few ends costs a search per end, not per band. seek(it, e)
            // finds the first entry not before e, at or after it.
            const auto scan = [&](auto it, auto last, auto seek) {
                constexpr double kBefore = -std::numeric_limits<double>::infinity();
                it = seek(it, EndEntry{cell, b0, kBefore, 0, -1});
                while (it != last && it->cell == cell && it->bandKey <= b1) {
                    const std::int64_t b = it->bandKey;
                    const auto [lo, hi] = stretch(b);
                    if (it->along < lo) it = seek(it, EndEntry{cell, b, lo, 0, -1});
                    for (; it != last && it->cell == cell && it->bandKey == b && it->along <= hi; ++it)
                        if (near(it->along, it->across)) add(it->seg);
                    if (it != last && it->cell == cell && it->bandKey == b)
                        it = seek(it, EndEntry{cell, b + 1, kBefore, 0, -1});
                }
            };
            if (run != angleRuns_.end()) {
                const auto first = ends_.begin() + static_cast<std::ptrdiff_t>(run->second.first);
                const auto last = ends_.begin() + static_cast<std::ptrdiff_t>(run->second.second);
                // Galloping from where the scan stands: the next band or stretch is usually near,
                // and the cache lines on the way are already read.
                const auto gallop = [&](auto from, const EndEntry& e) {
                    if (from == first) return std::lower_bound(first, last, e, EndLess);
                    std::ptrdiff_t step = 1;
                    auto lo = from;
                    while (last - lo > step && EndLess(*(lo + step), e)) {
                        lo += step;
                        step *= 2;
                    }
                    return std::lower_bound(lo, last - lo > step ? lo + step + 1 : last, e, EndLess);
                };
                scan(first, last, gallop);
            }
            if (moved)
                scan(movedEnds_.begin(), movedEnds_.end(),
                     [&](auto, const EndEntry& e) { return movedEnds_.lower_bound(e); });
        }
    }

    const std::vector<TLineEnt>& s_;
    std::vector<std::size_t> seen_;
    std::vector<Line> line_;
    std::vector<int> out_;
    long double cx_ = 0, cy_ = 0, long_ = 1;
    double angleCell_[kClasses] = {};
    double bandWidth_ = 1;
    unsigned classes_ = 0;  // the length classes that have ends
    double slack_ = 0;
    std::vector<EndEntry> ends_;
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> angleRuns_;
    // The ends of moved long segments, in the same order.
    std::set<EndEntry, EndOrder> movedEnds_;
    std::unordered_set<std::int64_t> movedCells_;
    std::unordered_map<int, std::array<EndEntry, 2>> movedOf_;  // the moved ends in the set, by segment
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
            if (h != a + 1) candidates.Moved(h);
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
        // The candidates in ascending order, taken one at a time from a heap: the first usually
        // joins, and pieces stacked deep on one line are then not all sorted.
        std::vector<int>& c = candidates.For(a, reach);
        std::make_heap(c.begin(), c.end(), std::greater<>());
        for (auto end = c.end(); end != c.begin(); --end) {
            std::pop_heap(c.begin(), end, std::greater<>());
            const auto h = static_cast<std::size_t>(*(end - 1));
            if (h == a + 1 || !joins(s[h])) continue;
            merge(h);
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
