// The building's shadow on the measurement plane at one moment, as closed outlines.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/outline.h"
#include "core/records.h"
#include "sun/sun.h"

namespace velsorn {

struct ShadowMoment {
    double azimuth = 0;
    double factor = 1.0;
};

// Fills ws.ChainLines with the plan of every edge, its shadow on the plane of height h and
// the connectors back to its foot. A cleared DrawingActive empties ChainLines and stops.
ShadowMoment BuildShadowSegments(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                                 double hour, long double h, std::atomic<bool>& DrawingActive, Feedback& feedback);

// Traces every separate shaded area of ws.ChainLines and runs `action` on each while
// ws.ChainLines holds it. A trace that fails with segments left is reported for `hour`.
// False when the moment is refused because its shadow is past a bound (said on feedback).
bool TraceShadowOutlines(OutlineWorkspace& ws, double hour, std::atomic<bool>& DrawingActive, Feedback& feedback,
                         const std::function<void()>& action);

// Why no shadow can fall on a plane of height h (drawing units): it is at or above the building's
// highest point. Empty when the building stands above it or there is no building.
std::string PlaneAboveBuildingMessage(const std::vector<TLineEnt>& BuildingEdges, double h);

}  // namespace velsorn
