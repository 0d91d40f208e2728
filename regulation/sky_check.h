// The verdict of the sky-factor check: at each point the planned building's factor (inscribed
// triangles) against the conforming building's (pushed-out triangles), then per limit and overall.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "regulation/sky_rules.h"
#include "sky/sky_points.h"

namespace velsorn {

// One point's comparison, on the figures as printed (0.001 %).
struct SkyComparison {
    double planned = 0, conforming = 0, difference = 0;
    bool complies = false;
};
// Empty when either building could not be measured at the point, or a factor lies outside
// 0..100 %.
std::optional<SkyComparison> CompareSkyFactors(const SkyPointResult& planned, const SkyPointResult& conforming);

// One limit's points: how many were compared, how many comply; a point that could not be
// compared fails the limit (nothing proves it complies).
struct SkyLimitVerdict {
    SkyLimit limit = SkyLimit::Road;
    int points = 0, compared = 0, complying = 0;
    bool complies() const { return points > 0 && complying == points; }
};

struct SkyCheckVerdict {
    std::vector<SkyLimitVerdict> limits;  // in the order the limits came first
    bool complies() const;
    // "天空率: 適合" / "天空率: 不適合", then one line per limit ("道路斜線 適合 12/12 点").
    std::vector<std::string> Lines() const;
    // The lines joined on one line.
    std::string Text() const;
};

// Adds one point of `limit` (its comparison, when it was made).
void CountSkyPoint(SkyCheckVerdict& v, SkyLimit limit, const std::optional<SkyComparison>& c);

// The limit a point name of the check marks ("道3" is the road's), none for other names.
std::optional<SkyLimit> SkyLimitOfPointName(const std::string& name);

}  // namespace velsorn
