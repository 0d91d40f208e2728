// Many point-in-outline questions against one outline, answered as IsPointInsideChain answers
// them, but looking only at the segments the horizontal ray or the point can touch.
#pragma once

#include <vector>

#include "core/outline_index.h"
#include "core/records.h"

namespace velsorn::outline_detail {

class ChainLocator {
public:
    ChainLocator(const std::vector<TLineEnt>& chain, long double span);
    bool Inside(TAcadPoint p) const;

private:
    bool HorizontalRayBlocked(TAcadPoint p) const;

    const std::vector<TLineEnt>& chain_;
    long double span_;
    bool plain_ = false;  // coordinates that cannot be indexed: ask the plain form
    std::vector<long double> ylo_, yhi_, xhi_;  // reach of each segment, widened
    UniformGrid bands_;  // one column of horizontal bands
    CellLists lists_;
    std::vector<TAcadPoint> endsByY_;
    long double maxEndX_ = 0;
};

}  // namespace velsorn::outline_detail
