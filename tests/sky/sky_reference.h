// The sky factor computed the way a reviewer would check it, independently of sky/: the building
// edges (unsubdivided) seen from the point, direction by direction at 0.01 deg, each covering the
// sky from itself down to the horizon; the open sky is the integral of the nearest cover.
#pragma once

#include <vector>

#include "core/records.h"
#include "sky/sky_projection.h"

namespace velsorn::reference {

// The exact sky factor in percent (north does not matter); 100 with nothing above the plane.
double ExactSkyFactor(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in);
// The open sky between the plan directions `from` and `to` (counter-clockwise, radians), as a
// share of the whole map's area.
double ExactOpenShare(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, double from, double to);

}  // namespace velsorn::reference
