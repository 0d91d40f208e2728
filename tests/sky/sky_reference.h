// The sky projection written as plainly as its definition reads: every edge against every other
// for duplicates, every rim point pair with its angles computed afresh, each subdivision point
// with its own trigonometry. The fast forms in sky/ must agree with it to the bit.
#pragma once

#include <vector>

#include "sky/sky_factor.h"
#include "sky/sky_projection.h"

namespace velsorn::reference {

// The edge list with duplicates marked by the pairwise test.
std::vector<TLineEnt> SkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane);
bool GetTenkuLine(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, OutlineWorkspace& ws,
                  SkyProjection& out);
// The measurement with one sector over all corners, whether the projection is in one part or in
// several: what the sky factor was before each part got its own sector.
SkyFactors GetTenkuRituOneSector(const std::vector<TLineEnt>& outline, const SkyInput& in);

}  // namespace velsorn::reference
