// The shadow regulation check drawn into the host's model space on one layer: the deemed
// boundary, the 5 m and 10 m lines, the equal-time lines of both limits, the regions beyond the
// lines hatched in red with their areas, the worst point of each line, the verdict and margins.
#pragma once

#include <string>

#include "host/host.h"
#include "regulation/shadow_check.h"

namespace velsorn {

inline constexpr const char* kShadowCheckLayer = "SORN_KISEI";

// One undo step; returns the number of entities drawn.
int DrawShadowCheck(host::IApplication& app, const ShadowCheckInputs& in, const ShadowCheckResult& result,
                    double text_height, const std::string& layer = kShadowCheckLayer);

// The lines of the summary, verdict first: the margins, the excess areas.
std::vector<std::string> ShadowCheckSummary(const ShadowCheckResult& result);

}  // namespace velsorn
