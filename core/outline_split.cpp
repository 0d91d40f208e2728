// SplitAtIntersections with candidate pairs from a grid and a line hash. The plain form tests
// every lengthened segment against every other; here only pairs that can possibly report a
// crossing are tested, in the same j order and with the same IntersectSegments call.
//
// Which pairs can: if the computed crossing parameters t and u both lie in [1e-12, 1], the two
// points p1 + t d1 and p3 + u d2 differ by at most |E| / |den| (plus rounding of the coordinates),
// where E is the rounding error of the three cross products (|E| <= 6.03 u |p3-p1| |d1| |d2|,
// u the unit roundoff of long double). So either the segments come within a small slack of each
// other (the grid finds them), or |den| is below that bound: then the two lines are parallel to
// within an angle s0 and each passes within a tiny distance of the other's start, i.e. they lie
// on nearly the same line (the line hash finds them). Far apart collinear segments do get a
// "crossing" from rounding noise in the plain form, and must get it here too.
//
// The grid leaves out the members whose direction lies within one direction cell of the asking
// segment's (at one moment every vertical edge's shadow ray has the same direction, and each ray's
// cells hold thousands of its neighbours). Such a pair can only report a crossing in one of the two
// cases above. In the first, points X on i and Y on j lie within the slack of each other, so the
// offsets differ by at most |phi_i - phi_j| |X - centre| + slack (plus the offsets' rounding), that
// is by at most 2 angleCell (radius + lmax) + slack: the line hash is asked over that reach. In the
// second the line hash finds them as before.
#include <cfloat>
#include <cmath>

#include "core/outline.h"
#include "core/outline_detail.h"
#include "core/outline_index.h"
#include "core/outline_reference.h"
#include "core/outline_sort.h"

namespace velsorn {

namespace {

// Beyond this many pieces per segment on average the room is left to grow as it needs.
constexpr std::size_t kMostPiecesPerSegment = 32;
// How many grid cells the mean segment spans (each segment is listed in the cells it passes).
constexpr std::size_t kCellsPerMeanLength = 8;

using outline_detail::CellLists;
using outline_detail::UniformGrid;

class SplitCandidates {
public:
    explicit SplitCandidates(const std::vector<TLineEnt>& longer) : longer_(longer), mark_(longer.size(), 0) {
        const std::size_t n = longer.size();
        long double xmin = longer[0].st.x, xmax = xmin, ymin = longer[0].st.y, ymax = ymin, total = 0, lmax = 0;
        long double magnitude = 0;
        for (const TLineEnt& s : longer) {
            for (const TAcadPoint& p : {s.st, s.ed}) {
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y);
                ymax = std::max(ymax, p.y);
                magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
            }
            const long double len = Distance2D(s.st, s.ed);
            total += len;
            lmax = std::max(lmax, len);
        }
        const long double diameter = std::hypot(xmax - xmin, ymax - ymin);
        // Far above the rounding of any coordinate, far below any length that matters.
        slack_ = 1e-9L * (diameter + magnitude) + 1e-12L;
        const auto side = static_cast<std::int64_t>(std::clamp(std::sqrt(4.0 * static_cast<double>(n)), 1.0, 2048.0));
        // Cells of an eighth of the mean length: the long shadow lines of one moment run side by
        // side, and cells as long as they are would make every neighbour a candidate.
        grid_.Cover(xmin, ymin, xmax, ymax, total / static_cast<long double>(kCellsPerMeanLength * n), side);
        cells_.Build(grid_.CellCount(), n, [&](std::size_t i, auto&& add) {
            grid_.ForEachCellNear(longer_[i].st, longer_[i].ed, slack_, add);
        });

        // Lines (direction modulo pi, signed offset from the centre) in cells of the tolerances.
        const long double u = LDBL_EPSILON / 2;
        const long double s0 = 6.1L * u * diameter / (slack_ - 10 * u * diameter) + 2.1L * u;
        centreX_ = (xmin + xmax) / 2;
        centreY_ = (ymin + ymax) / 2;
        long double radius = 0;
        for (const TLineEnt& s : longer) radius = std::max(radius, std::hypot(s.st.x - centreX_, s.st.y - centreY_));
        angleCell_ = 1.02L * s0 + 8 * u;
        offsetCell_ = 1.02L * (s0 * (radius + lmax) + 2.1L * u * diameter) + 20 * u * radius + 1e-300L;
        lines_.reserve(n);
        angle_.resize(n);
        offset_.resize(n);
        angleKey_.resize(n);
        parallelReach_ = 2 * angleCell_ * (radius + lmax + slack_) + 2 * slack_ + 64 * u * (radius + lmax);
        for (std::size_t i = 0; i < n; ++i) {
            const TLineEnt& s = longer[i];
            long double phi = std::atan2(s.ed.y - s.st.y, s.ed.x - s.st.x);
            if (phi < 0) phi += kPi;
            if (phi >= kPi) phi -= kPi;
            angle_[i] = phi;
            offset_[i] = -std::sin(phi) * (s.st.x - centreX_) + std::cos(phi) * (s.st.y - centreY_);
            angleKey_[i] = Key(phi, angleCell_);
            lines_.push_back({angleKey_[i], Key(offset_[i], offsetCell_), static_cast<int>(i)});
        }
        std::sort(lines_.begin(), lines_.end(), LineLess);
    }

    // The j that may cross segment i, ascending, i itself left out.
    const std::vector<int>& For(std::size_t i) {
        out_.clear();
        // A fresh stamp per call: the same segment is asked for more than once (sizing the room,
        // then splitting), and a mark left by its own earlier call must not hide a candidate.
        const std::size_t stamp = ++stamp_;
        mark_[i] = stamp;
        auto add = [&](int j) {
            if (mark_[static_cast<std::size_t>(j)] != stamp) {
                mark_[static_cast<std::size_t>(j)] = stamp;
                out_.push_back(j);
            }
        };
        const std::int64_t key = angleKey_[i];
        grid_.ForEachCellNear(longer_[i].st, longer_[i].ed, slack_, [&](std::size_t c) {
            for (const int* it = cells_.begin(c); it != cells_.end(c); ++it) {
                const std::int64_t d = angleKey_[static_cast<std::size_t>(*it)] - key;
                if (d < -1 || d > 1) add(*it);
            }
        });
        NearLines(angle_[i], offset_[i], add, parallelReach_);
        // Across the wrap of the direction at pi the normal turns round.
        if (angle_[i] < 2 * angleCell_) NearLines(angle_[i] + kPi, -offset_[i], add);
        if (angle_[i] > kPi - 2 * angleCell_) NearLines(angle_[i] - kPi, -offset_[i], add);
        std::sort(out_.begin(), out_.end());
        return out_;
    }

private:
    struct Line {
        std::int64_t angle, offset;
        int seg;
    };
    static bool LineLess(const Line& a, const Line& b) {
        if (a.angle != b.angle) return a.angle < b.angle;
        if (a.offset != b.offset) return a.offset < b.offset;
        return a.seg < b.seg;
    }
    static std::int64_t Key(long double v, long double cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }

    // The lines of the three direction cells about phi whose offset key lies within one cell of
    // offset's, or within reach of offset.
    template <class Add>
    void NearLines(long double phi, long double offset, Add&& add, long double reach = 0) const {
        const std::int64_t a = Key(phi, angleCell_), o = Key(offset, offsetCell_);
        const std::int64_t lo = std::min(o - 1, Key(offset - reach, offsetCell_));
        const std::int64_t hi = std::max(o + 1, Key(offset + reach, offsetCell_));
        for (std::int64_t da = -1; da <= 1; ++da) {
            auto it = std::lower_bound(lines_.begin(), lines_.end(), Line{a + da, lo, -1}, LineLess);
            for (; it != lines_.end() && it->angle == a + da && it->offset <= hi; ++it) add(it->seg);
        }
    }

    const std::vector<TLineEnt>& longer_;
    std::vector<std::size_t> mark_;
    std::size_t stamp_ = 0;
    std::vector<int> out_;
    long double slack_ = 0;
    UniformGrid grid_;
    CellLists cells_;
    long double centreX_ = 0, centreY_ = 0, angleCell_ = 1, offsetCell_ = 1;
    std::vector<Line> lines_;
    std::vector<long double> angle_, offset_;
    std::vector<std::int64_t> angleKey_;
    long double parallelReach_ = 0;
};

}  // namespace

void OutlineWorkspace::SplitAtIntersections() {
    const auto& s = ChainLines;
    const std::size_t n = s.size();
    std::vector<TLineEnt> longer;
    longer.reserve(n);
    for (const auto& seg : s) longer.push_back(outline_detail::Lengthened(seg));
    if (!outline_detail::AllIndexable(s) || !outline_detail::AllIndexable(longer))
        return reference::SplitAtIntersections(*this);
    SplitLines.clear();
    PiecesExceeded = false;
    if (n == 0) return;
    SplitCandidates candidates(longer);
    // Room for every piece there can be, so that the list never moves while it fills: moving a
    // list of a million pieces would hold it twice. Pages of the room that stay unused are never
    // touched, so they cost address space only.
    // The candidates that sizing the room looks at are kept (as compressed rows); those of the
    // segments after it stops are looked up when their turn comes.
    // When every segment is sized, the crossings themselves are counted: the room is then what the
    // pieces need, not what the candidates could give (address space counts against a memory cap).
    // The sizing keeps, of its candidates, only those that do cross: the split asks no other.
    std::size_t room = n, pieces = n;
    std::vector<std::size_t> first(1, 0);
    std::vector<int> kept;
    for (std::size_t i = 0; i < n && room < kMostPiecesPerSegment * n; ++i) {
        const std::vector<int>& c = candidates.For(i);
        room += c.size();
        for (int j : c) {
            TAcadPoint x;
            const TLineEnt& other = longer[static_cast<std::size_t>(j)];
            if (IntersectSegments(longer[i].st, longer[i].ed, other.st, other.ed, true, x)) {
                ++pieces;
                kept.push_back(j);
            }
        }
        first.push_back(kept.size());
    }
    std::size_t reserve = first.size() == n + 1 ? pieces : std::min(room, kMostPiecesPerSegment * n);
    if (MostPieces > 0) reserve = std::min(reserve, MostPieces + 1);
    SplitLines.reserve(reserve);
    outline_detail::ProgressSteps progress(*this, n);
    std::vector<TAcadPoint> pts;
    std::vector<long double> dist;
    std::vector<int> lookedUp;
    outline_detail::ExchangeOrder order;
    for (std::size_t i = 0; i < n; ++i) {
        pts.assign(1, s[i].st);
        const int* cBegin;
        const int* cEnd;
        if (i + 1 < first.size()) {
            cBegin = kept.data() + first[i];
            cEnd = kept.data() + first[i + 1];
        } else {
            lookedUp = candidates.For(i);
            cBegin = lookedUp.data();
            cEnd = cBegin + lookedUp.size();
        }
        for (const int* jt = cBegin; jt != cEnd; ++jt) {
            const int j = *jt;
            const TLineEnt& other = longer[static_cast<std::size_t>(j)];
            TAcadPoint x;
            if (IntersectSegments(longer[i].st, longer[i].ed, other.st, other.ed, true, x)) pts.push_back(x);
        }
        pts.push_back(s[i].ed);
        // The order of the plain form's exchange sort, each distance computed once.
        dist.resize(pts.size());
        for (std::size_t k = 0; k < pts.size(); ++k) dist[k] = Distance2D(pts[k], s[i].st);
        order.Sort(pts, dist, [](const TAcadPoint& a, const TAcadPoint& b) { return outline_detail::SameBits(a, b); });
        outline_detail::AppendPieces(pts, SplitLines);
        if (Going && i % 1024 == 0 && !*Going) {
            SplitLines.clear();
            return;
        }
        if (MostPieces > 0 && SplitLines.size() > MostPieces) {
            PiecesExceeded = true;
            SplitLines.clear();
            SplitLines.shrink_to_fit();
            return;
        }
        progress.Done(i + 1);
    }
    TempPoints.clear();
    for (const TAcadPoint& p : pts) TempPoints.push_back({0, p, {}});
}

}  // namespace velsorn
