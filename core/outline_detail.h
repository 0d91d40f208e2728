// Pieces shared by the indexed outline operations and their plain quadratic counterparts, so
// that both compute every value with the same expressions (and so the same bits).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/geometry.h"
#include "core/outline.h"
#include "core/tolerances.h"

namespace velsorn::outline_detail {

inline bool Same(TAcadPoint a, TAcadPoint b) { return SamePoint2D(a, b, kCoincide); }

// Progress of a loop over `count` items: at most 100 steps, messages processed at each step,
// the bar back at 0 at the end.
class ProgressSteps {
public:
    ProgressSteps(const OutlineWorkspace& w, std::size_t count)
        : sink_(w.ShowProgress && w.Progress ? w.Progress : nullptr) {
        if (!sink_) return;
        max_ = count > 100 ? 100 : static_cast<int>(count);
        every_ = count > 100 ? count / 100 : 1;
        sink_->PhaseStarted(max_);
    }
    ~ProgressSteps() {
        if (sink_) sink_->Progress(0);
    }
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    // Called after item `done - 1` has been handled.
    void Done(std::size_t done) {
        if (!sink_ || done % every_ != 0) return;
        sink_->Progress(static_cast<int>(std::min<std::size_t>(done / every_, max_)));
        sink_->ProcessMessages();
    }

private:
    Feedback* sink_;
    int max_ = 0;
    std::size_t every_ = 1;
};

// The trace's bar: 30 x min(count, 100), one tick per step, wrapping to 0.
class TraceProgress {
public:
    TraceProgress(const OutlineWorkspace& w, std::size_t count)
        : sink_(w.ShowProgress && w.Progress ? w.Progress : nullptr) {
        if (!sink_) return;
        max_ = 30 * static_cast<int>(std::min<std::size_t>(count, 100));
        sink_->PhaseStarted(max_);
    }
    void Step() {
        if (!sink_) return;
        if (++position_ >= max_) position_ = 0;
        sink_->Progress(position_);
        sink_->ProcessMessages();
    }

private:
    Feedback* sink_;
    int max_ = 0;
    int position_ = 0;
};

// A copy lengthened by the coincidence tolerance at both ends, so that crossings at end points
// are found.
inline TLineEnt Lengthened(const TLineEnt& s) {
    const double g = static_cast<double>(Angle2D(s.st, s.ed));
    TLineEnt l = s;
    l.ed = PolarPoint(s.ed, g, kCoincide);
    l.st = PolarPoint(s.st, g, -kCoincide);
    return l;
}

// Appends the pieces between consecutive sorted points that are not the same point.
inline void AppendPieces(const std::vector<TAcadPoint>& sorted, std::vector<TLineEnt>& out) {
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
        if (Same(sorted[k], sorted[k + 1])) continue;
        TLineEnt piece;
        piece.st = sorted[k];
        piece.ed = sorted[k + 1];
        out.push_back(piece);
    }
}

// One trace step's choice among the segments at the current point.
struct TraceChoice {
    TAcadPoint next;         // N
    TAcadPoint predecessor;  // M
    long double best = 2 * kPi;
};

inline void ConsiderTraceSegment(const TLineEnt& s, TAcadPoint c, TAcadPoint pr, TraceChoice& ch) {
    if (Same(c, s.st) && !Same(pr, s.ed)) {
        const double a = OutlineWorkspace::TurnAngle(pr, c, s.ed, false);
        if (a < ch.best) {
            ch.next = s.ed;
            ch.predecessor = s.st;
            ch.best = a;
        }
    } else if (Same(c, s.ed) && !Same(pr, s.st)) {
        const double a = OutlineWorkspace::TurnAngle(pr, c, s.st, false);
        if (a < ch.best) {
            ch.next = s.st;
            ch.predecessor = s.ed;
            ch.best = a;
        }
    }
}

// The walk of TraceOuterOutline over `pieces` segments; forEachAt(c, fn) calls fn for every
// segment that has an end at c (it may call it for others too), in list order.
template <class ForEachAt>
bool TraceWalk(OutlineWorkspace& w, ForEachAt&& forEachAt, std::size_t pieces) {
    TAcadPoint c = w.TraceStart;
    TAcadPoint pr = w.TracePredecessor;
    std::vector<TLineEnt> out;
    const std::size_t limit = pieces;
    TraceProgress progress(w, limit);
    bool closed = false;
    for (std::size_t steps = 1;; ++steps) {
        progress.Step();
        TraceChoice ch;
        ch.next = pr;
        ch.predecessor = c;
        forEachAt(c, [&](const TLineEnt& s) { ConsiderTraceSegment(s, c, pr, ch); });
        if (Same(ch.next, c)) break;  // no move
        if (Same(ch.predecessor, c) && Same(ch.next, pr)) {
            if (!out.empty()) out.pop_back();  // dead end: walk back along the edge
        } else {
            TLineEnt seg;
            seg.st = c;
            seg.ed = ch.next;
            out.push_back(seg);
        }
        c = ch.next;
        pr = ch.predecessor;
        if (Same(c, w.TraceStart)) {
            closed = true;
            break;
        }
        if (steps > limit) break;
    }
    w.ChainLines = std::move(out);
    return closed;
}

// After a closed walk: drop a first/last pair that runs there and back.
inline void DropOppositeEnds(std::vector<TLineEnt>& chain) {
    if (chain.size() <= 1) return;
    const TLineEnt& first = chain.front();
    const TLineEnt& last = chain.back();
    if (Same(first.st, last.ed) && Same(first.ed, last.st)) {
        chain.pop_back();
        chain.erase(chain.begin());
    }
}

// Ray casting of IsPointInsideChain, one segment at a time.
enum class RayHit { None, Boundary, Crossing };

inline RayHit RayAgainstSegment(TAcadPoint p, TAcadPoint r, const TLineEnt& s, TAcadPoint& x) {
    if (Same(p, s.st) || Same(p, s.ed)) return RayHit::Boundary;
    // The cheap test first: the perpendicular probe (a sine and a cosine) only for a point on it.
    if (IsPointOnSegment(p, s.st, s.ed)) {
        const TAcadPoint q = PolarPoint(p, static_cast<double>(Angle2D(s.st, s.ed) + kPi / 2), 100);
        if (IntersectSegments(p, q, s.st, s.ed, false, x) && Same(x, p)) return RayHit::Boundary;
    }
    if (IntersectSegments(p, r, s.st, s.ed, true, x)) return Same(x, p) ? RayHit::Boundary : RayHit::Crossing;
    return RayHit::None;
}

// Counts distinct crossings; a crossing the same as one already recorded is not counted again.
class CrossingCounter {
public:
    void Add(TAcadPoint x) {
        for (const TAcadPoint& seen : crossings_)
            if (Same(seen, x)) return;
        crossings_.push_back(x);
    }
    bool Odd() const { return crossings_.size() % 2 == 1; }

private:
    std::vector<TAcadPoint> crossings_;
};

// The first ray direction (0, 0.5 deg, ...) that passes through no segment end point.
inline long double RayAngle(TAcadPoint p, const std::vector<TLineEnt>& segments) {
    long double theta = 0;
    while (theta < 2 * kPi) {
        bool blocked = false;
        for (const TLineEnt& s : segments) {
            if (std::fabs(theta - Angle2D(p, s.st)) < kRayVertex || std::fabs(theta - Angle2D(p, s.ed)) < kRayVertex) {
                blocked = true;
                break;
            }
        }
        if (!blocked) return theta;
        theta += kRayStep;
    }
    return theta;
}

inline bool PointInsideChainPlain(TAcadPoint p, const std::vector<TLineEnt>& segments, long double span) {
    const long double theta = RayAngle(p, segments);
    const TAcadPoint r = PolarPoint(p, static_cast<double>(theta), span * 1000);
    CrossingCounter counter;
    TAcadPoint x;
    for (const TLineEnt& s : segments) {
        const RayHit hit = RayAgainstSegment(p, r, s, x);
        if (hit == RayHit::Boundary) return true;
        if (hit == RayHit::Crossing) counter.Add(x);
    }
    return counter.Odd();
}

// Whether x lies on the segment a-b of length f, as MergeOverlappingSegments asks it.
inline bool LiesOn(TAcadPoint a, TAcadPoint b, long double f, TAcadPoint x) {
    return std::fabs(Distance2D(a, x) + Distance2D(b, x) - f) < kCoincide;
}

}  // namespace velsorn::outline_detail
