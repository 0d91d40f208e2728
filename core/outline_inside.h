// Many point-in-outline questions against one outline, answered as IsPointInsideChain answers
// them, but looking only at the segments the ray or the point can touch. Not for concurrent use.
#pragma once

#include <vector>

#include "core/outline_index.h"
#include "core/records.h"

namespace velsorn::outline_detail {

// Where IsPointInsideChain(p, chain, span) can answer true for a point p with p.x >= minX: outside
// [x0, x1] x [y0, y1] it answers false. False when the chain cannot be indexed.
struct ReachBox {
    long double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool ChainReach(const std::vector<TLineEnt>& chain, long double minX, ReachBox& box);

class ChainLocator {
public:
    ChainLocator(const std::vector<TLineEnt>& chain, long double span);
    bool Inside(TAcadPoint p) const;

private:
    bool HorizontalRayBlocked(TAcadPoint p) const;
    // RayAngle's answer for a point whose horizontal ray is blocked, looking only at the end
    // points within a thin wedge around each direction tried.
    long double TurnedRayAngle(TAcadPoint p) const;
    // Whether an end point is within the ray-vertex angle of theta as seen from p.
    bool RayBlocked(TAcadPoint p, long double theta) const;
    // The answer along a ray turned by theta: only segments whose reach meets the ray's box.
    bool InsideAlong(TAcadPoint p, long double theta) const;
    // Calls fn(i) for every segment whose widened box meets [x0, x1] x [y0, y1], each once and
    // in list order.
    template <class Fn>
    void ForEachInBox(long double x0, long double y0, long double x1, long double y1, Fn&& fn) const;
    // Distance from p beyond which no end point lies.
    long double FarthestCorner(TAcadPoint p) const;

    const std::vector<TLineEnt>& chain_;
    long double span_;
    bool plain_ = false;                              // coordinates that cannot be indexed: ask the plain form
    std::vector<long double> ylo_, yhi_, xlo_, xhi_;  // reach of each segment, widened
    UniformGrid bands_;                               // one column of horizontal bands
    CellLists lists_;
    std::vector<TAcadPoint> endsByY_;
    long double maxEndX_ = 0, minEndX_ = 0;
    long double minEndY_ = 0, maxEndY_ = 0;
    mutable std::vector<std::size_t> seen_;  // stamp per segment for ForEachInBox
    mutable std::size_t stamp_ = 0;
    mutable std::vector<int> found_;
};

}  // namespace velsorn::outline_detail
