// Shadow time at a point to a fraction of a second: the day is sampled coarsely and each change
// between two samples is bisected to the moment the shadow arrives or leaves; and the longest
// such time along a closed line, found by dense samples and refined around the best of them.
#pragma once

#include <vector>

#include "core/records.h"
#include "sun/boundary_offset.h"
#include "sun/point_shadow.h"
#include "sun/sun.h"

namespace velsorn {

struct ShadowDay {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    const SunValues* sun = nullptr;
    long double h = 0;  // measurement plane, drawing units
    double start_hour = 8, end_hour = 16;
};

// Hours in shadow at the point over the window. Shadows shorter than the coarse step (one
// minute) that come and go between two samples are not seen.
double ExactShadowHours(const ShadowDay& day, PlanPoint p);

struct LineWorst {
    double hours = 0;  // exact
    PlanPoint at;
    int samples = 0;   // points sampled densely along the line
};

// The longest shadow time at a point of the closed lines: every `spacing` (drawing units) a
// sampled time (10 s step), then the exact time refined around the best local maxima.
LineWorst WorstOnLine(const ShadowDay& day, const std::vector<std::vector<OffsetVertex>>& loops,
                      long double spacing, int threads = 0);

}  // namespace velsorn
