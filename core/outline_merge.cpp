// MergeOverlappingSegments with candidates from two indexes. A later segment h joins segment a
// only when both its ends lie within the collinear tolerance of a's supporting line and one of
// them lies on a. When h is long (250 times the tolerance, or a thousandth of the drawing), that pins its direction
// close to a's: the ends of such segments are kept by their direction's cell and, in the frame of
// that cell's middle direction, by a narrow band across it and their position along it, so a finds
// only the ends lying close to itself, however many pieces share its line or lie beside it.
// Shorter ones (many are single points: the plans of vertical edges) are found by their ends in a
// fine grid along a. Each candidate is still decided by the plain predicates and in list order, so
// the result is the plain form's to the bit.
#include <algorithm>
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
        // Merging only picks among existing end points, so every later end stays in this box.
        cx_ = (xmin + xmax) / 2;
        cy_ = (ymin + ymax) / 2;
        const long double radius = std::hypot(xmax - xmin, ymax - ymin) / 2 + 1;
        // Long enough that the direction is pinned to within angleCell_. Directions are computed
        // in doubles from differences taken in long double: their error (about 1e-16) is far
        // inside the 1 % room of the cells.
        long_ = std::max(radius / 1000, 250 * kCollinearReach);
        angleCell_ = static_cast<double>(1.01L * std::asin(2 * kCollinearReach / long_) + 1e-15L);

        // Positions along and across a cell's direction are taken in doubles from the box centre:
        // their error is far below this.
        slack_ = static_cast<double>(1e-9L * radius) + 1e-9;

        std::size_t shortEnds = 0;
        std::vector<double> lengths;
        for (std::size_t i = 0; i < s.size(); ++i) {
            line_[i] = LineOf(i);
            if (line_[i].isLong) lengths.push_back(static_cast<double>(Distance2D(s[i].st, s[i].ed)));
            else shortEnds += 2;
        }
        // Bands about as wide as a typical segment strays across its cell's direction: such a
        // segment meets one to three of them, and finds only the ends that close to its line.
        double typical = 0;
        if (!lengths.empty()) {
            const auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
            std::nth_element(lengths.begin(), mid, lengths.end());
            typical = *mid;
        }
        bandWidth_ = std::max({1.5 * angleCell_ * typical, 4 * static_cast<double>(kCollinearReach), 4 * slack_});
        for (std::size_t i = 0; i < s.size(); ++i)
            if (line_[i].isLong) AddEnds(i, [&](const EndEntry& e) { ends_.push_back(e); });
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
        const TLineEnt& seg = s_[a];
        // The line a later segment must keep to is the one the collinear test draws: through a's
        // start in the direction Angle2D gives, which turns a short, nearly upright segment onto
        // the axis.
        double phi = static_cast<double>(Angle2D(seg.st, seg.ed));
        phi = std::fmod(phi, kPiD);
        if (phi < 0) phi += kPiD;
        const std::int64_t key = Key(phi, angleCell_);
        const double r = static_cast<double>(reach) + slack_;
        NearLines(key, seg, r, add);
        // Across the wrap of the direction at pi the cells continue from the other end.
        if (phi < 2 * angleCell_) NearLines(Key(phi + kPiD, angleCell_), seg, r, add);
        if (phi > kPiD - 2 * angleCell_) NearLines(Key(phi - kPiD, angleCell_), seg, r, add);
        grid_.ForEachCellNear(seg.st, seg.ed, reach, [&](std::size_t c) {
            for (const int* it = points_.begin(c); it != points_.end(c); ++it) add(*it);
            if (!movedPoints_.empty())
                if (auto moved = movedPoints_.find(c); moved != movedPoints_.end())
                    for (int h : moved->second) add(h);
        });
        std::sort(out_.begin(), out_.end());
        return out_;
    }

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
        std::int64_t angleKey = 0;
        bool isLong = false;
    };
    // One end of a long segment: its direction cell, and its band across and position along the
    // middle direction of that cell.
    struct EndEntry {
        std::int64_t angleKey, bandKey;
        double along;
        int seg;
    };
    static bool EndLess(const EndEntry& a, const EndEntry& b) {
        if (a.angleKey != b.angleKey) return a.angleKey < b.angleKey;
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
        l.isLong = Distance2D(seg.st, seg.ed) >= long_;
        const double dx = static_cast<double>(seg.ed.x - seg.st.x), dy = static_cast<double>(seg.ed.y - seg.st.y);
        double phi = std::atan2(dy, dx);
        if (phi < 0) phi += kPiD;
        if (phi >= kPiD) phi -= kPiD;
        l.angleKey = Key(phi, angleCell_);
        return l;
    }

    // Where p lies along and across the middle direction of direction cell k, from the box centre.
    struct Frame {
        double c, s;
    };
    Frame FrameOf(std::int64_t k) const {
        const double theta = (static_cast<double>(k) + 0.5) * angleCell_;
        return {std::cos(theta), std::sin(theta)};
    }
    double Along(Frame f, TAcadPoint p) const {
        return f.c * static_cast<double>(p.x - cx_) + f.s * static_cast<double>(p.y - cy_);
    }
    double Across(Frame f, TAcadPoint p) const {
        return f.c * static_cast<double>(p.y - cy_) - f.s * static_cast<double>(p.x - cx_);
    }

    template <class Put>
    void AddEnds(std::size_t i, Put&& put) const {
        const std::int64_t k = line_[i].angleKey;
        const Frame f = FrameOf(k);
        for (const TAcadPoint& p : {s_[i].st, s_[i].ed})
            put(EndEntry{k, Key(Across(f, p), bandWidth_), Along(f, p), static_cast<int>(i)});
    }

    // The long segments of the direction cells next to cell a with an end within r of seg (in
    // the cell's frame: across and along, each within r of one point of seg). Band by band, only
    // the stretch of seg that comes within r of the band is looked along.
    template <class Add>
    void NearLines(std::int64_t a, const TLineEnt& seg, double r, Add&& add) const {
        const bool moved = !movedEnds_.empty();
        for (std::int64_t k = a - 1; k <= a + 1; ++k) {
            const auto run = angleRuns_.find(k);
            if (run == angleRuns_.end() && !moved) continue;
            const Frame f = FrameOf(k);
            const double u0 = Along(f, seg.st), u1 = Along(f, seg.ed);
            const double v0 = Across(f, seg.st), v1 = Across(f, seg.ed);
            const double dv = v1 - v0;
            const std::int64_t b0 = Key(std::min(v0, v1) - r, bandWidth_), b1 = Key(std::max(v0, v1) + r, bandWidth_);
            for (std::int64_t b = b0; b <= b1; ++b) {
                double lo = std::min(u0, u1), hi = std::max(u0, u1);
                // Widened once more by the slack so that rounding in the parameters loses nothing.
                const double edge0 = static_cast<double>(b) * bandWidth_ - r - slack_;
                const double edge1 = static_cast<double>(b + 1) * bandWidth_ + r + slack_;
                if (std::fabs(dv) > 0) {
                    const double t0 = std::clamp((edge0 - v0) / dv, 0.0, 1.0);
                    const double t1 = std::clamp((edge1 - v0) / dv, 0.0, 1.0);
                    const double ua = u0 + t0 * (u1 - u0), ub = u0 + t1 * (u1 - u0);
                    lo = std::min(ua, ub);
                    hi = std::max(ua, ub);
                }
                lo -= r;
                hi += r;
                const EndEntry from{k, b, lo, -1};
                if (run != angleRuns_.end()) {
                    const auto last = ends_.begin() + static_cast<std::ptrdiff_t>(run->second.second);
                    auto it = std::lower_bound(ends_.begin() + static_cast<std::ptrdiff_t>(run->second.first), last,
                                               from, EndLess);
                    for (; it != last && it->bandKey == b && it->along <= hi; ++it) add(it->seg);
                }
                if (moved)
                    for (auto it = movedEnds_.lower_bound(from);
                         it != movedEnds_.end() && it->angleKey == k && it->bandKey == b && it->along <= hi; ++it)
                        add(it->seg);
            }
        }
    }

    const std::vector<TLineEnt>& s_;
    std::vector<std::size_t> seen_;
    std::vector<Line> line_;
    std::vector<int> out_;
    long double cx_ = 0, cy_ = 0, long_ = 1;
    double angleCell_ = 1, bandWidth_ = 1;
    double slack_ = 0;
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
