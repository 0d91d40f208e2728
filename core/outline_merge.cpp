// MergeOverlappingSegments with candidates from two indexes. A later segment h joins segment a
// only when both its ends lie within the collinear tolerance of a's supporting line and one of
// them lies on a. When h is at least kLongFactor times the tolerance long, that pins its own
// line (direction and offset) close to a's: such segments are hashed by their line, so a finds
// them in a few neighbouring buckets. Shorter ones (many are single points: the plans of
// vertical edges) are found by their ends in a fine grid along a. Each candidate is still decided
// by the plain predicates and in list order, so the result is the plain form's to the bit.
#include <cmath>
#include <map>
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
    explicit MergeCandidates(const std::vector<TLineEnt>& s) : s_(s), seen_(s.size(), s.size()) {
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
        // then differ by at most offsetCell_ anywhere in the box.
        long_ = std::max(radius / 1000, 250 * kCollinearReach);
        angleCell_ = 1.01L * std::asin(2 * kCollinearReach / long_) + 1e-15L;
        offsetCell_ = 1.01L * (kCollinearReach + angleCell_ * radius) + 1e-9L * radius;

        std::size_t shortEnds = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (IsLong(s[i])) lines_.push_back(LineOf(i));
            else shortEnds += 2;
        }
        std::sort(lines_.begin(), lines_.end(), LineLess);
        const long double area = std::max<long double>((xmax - xmin) * (ymax - ymin), 1);
        grid_.Cover(xmin, ymin, xmax, ymax, std::sqrt(area / static_cast<long double>(std::max<std::size_t>(shortEnds, 1))),
                    2048);
        points_.Build(grid_.CellCount(), s.size(), [&](std::size_t i, auto&& add) {
            if (IsLong(s_[i])) return;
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
        const Line self = LineOf(a);
        NearLines(self.phi, self.offset, add);
        // Across the wrap of the direction at pi the normal turns round.
        if (self.phi < 2 * angleCell_) NearLines(self.phi + kPi, -self.offset, add);
        if (self.phi > kPi - 2 * angleCell_) NearLines(self.phi - kPi, -self.offset, add);
        grid_.ForEachCellNear(s_[a].st, s_[a].ed, reach, [&](std::size_t c) {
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
        if (IsLong(s_[h])) {
            const Line l = LineOf(h);
            movedLines_[{Key(l.phi, angleCell_), Key(l.offset, offsetCell_)}].push_back(static_cast<int>(h));
        } else {
            const std::size_t c0 = CellOf(s_[h].st), c1 = CellOf(s_[h].ed);
            movedPoints_[c0].push_back(static_cast<int>(h));
            if (c1 != c0) movedPoints_[c1].push_back(static_cast<int>(h));
        }
    }

private:
    struct Line {
        long double phi, offset;  // direction in [0, pi), signed distance from the box centre
        std::int64_t angleKey, offsetKey;
        int seg;
    };
    static bool LineLess(const Line& a, const Line& b) {
        if (a.angleKey != b.angleKey) return a.angleKey < b.angleKey;
        if (a.offsetKey != b.offsetKey) return a.offsetKey < b.offsetKey;
        return a.seg < b.seg;
    }
    static std::int64_t Key(long double v, long double cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }

    bool IsLong(const TLineEnt& seg) const { return Distance2D(seg.st, seg.ed) >= long_; }
    std::size_t CellOf(TAcadPoint p) const { return grid_.CellOf(grid_.Col(p.x), grid_.Row(p.y)); }

    Line LineOf(std::size_t i) const {
        const TLineEnt& seg = s_[i];
        long double phi = std::atan2(seg.ed.y - seg.st.y, seg.ed.x - seg.st.x);
        if (phi < 0) phi += kPi;
        if (phi >= kPi) phi -= kPi;
        const long double mx = (seg.st.x + seg.ed.x) / 2 - cx_, my = (seg.st.y + seg.ed.y) / 2 - cy_;
        const long double offset = -std::sin(phi) * mx + std::cos(phi) * my;
        return {phi, offset, Key(phi, angleCell_), Key(offset, offsetCell_), static_cast<int>(i)};
    }

    template <class Add>
    void NearLines(long double phi, long double offset, Add&& add) const {
        const std::int64_t a = Key(phi, angleCell_), o = Key(offset, offsetCell_);
        for (std::int64_t da = -1; da <= 1; ++da) {
            auto it = std::lower_bound(lines_.begin(), lines_.end(), Line{0, 0, a + da, o - 1, -1}, LineLess);
            for (; it != lines_.end() && it->angleKey == a + da && it->offsetKey <= o + 1; ++it) add(it->seg);
            if (movedLines_.empty()) continue;
            for (auto m = movedLines_.lower_bound({a + da, o - 1}); m != movedLines_.end() && m->first.first == a + da &&
                                                                    m->first.second <= o + 1;
                 ++m)
                for (int h : m->second) add(h);
        }
    }

    const std::vector<TLineEnt>& s_;
    std::vector<std::size_t> seen_;
    std::vector<int> out_;
    long double cx_ = 0, cy_ = 0, long_ = 1, angleCell_ = 1, offsetCell_ = 1;
    std::vector<Line> lines_;
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<int>> movedLines_;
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
        // A point on a in the sense of LiesOn lies in an ellipse around a; this bounds its distance.
        const long double reach = 0.5L * std::sqrt(kReach * (2 * f + kReach)) + kReach + 1e-9L;
        for (int h : candidates.For(a, reach)) {
            TLineEnt& later = s[static_cast<std::size_t>(h)];
            if (sameLevel && later.st.z != s[a].st.z) continue;
            // Both tests are pure, so the cheap distance test goes before the arctangents.
            if (!outline_detail::LiesOn(s[a].st, s[a].ed, f, later.st) &&
                !outline_detail::LiesOn(s[a].st, s[a].ed, f, later.ed))
                continue;
            if (!AreCollinear(s[a].st, s[a].ed, later.st, later.ed)) continue;
            FarthestPair(s[a].st, s[a].ed, later.st, later.ed, later.st, later.ed);
            candidates.Moved(static_cast<std::size_t>(h));
            dropped[a] = 1;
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
