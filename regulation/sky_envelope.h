// The conforming building of one slant-plane limit: the largest volume on the site that the
// limit's planes (and the absolute height) allow, as closed 3D faces facing outward.
#pragma once

#include <vector>

#include "core/records.h"
#include "regulation/site.h"
#include "regulation/sky_rules.h"

namespace velsorn {

// The faces (triangles: p4 equals p3) of the envelope of `limit`: roofs under the lowest plane of
// the limit's lines (for the road, only within the application distance of a road), walls down to
// the ground (z 0) or to a lower neighbouring roof, and the floor. Heights are in drawing units
// above the ground, which is also the road's height. Empty when the limit does not apply.
std::vector<TFaceEnt> ConformingEnvelope(const Site& site, SkyLimit limit, const SkyRules& rules, double north_deg);

}  // namespace velsorn

namespace velsorn {

// The layer of a limit's conforming building, where the sky computation finds it.
const char* SkyEnvelopeLayer(SkyLimit limit);
// The layer of the check's measurement point marks.
inline constexpr const char* kSkyPointLayer = "SORN_SOKUTEITEN";

}  // namespace velsorn
