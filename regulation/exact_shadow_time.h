// Shadow time at a point to a fraction of a second: the day is sampled coarsely and each change
// between two samples is bisected to the moment the shadow arrives or leaves; and the longest
// such time along a closed line, found by dense samples and refined around the best of them.
#pragma once

#include <vector>

#include "core/records.h"
#include "sun/boundary_offset.h"
#include "sun/building_plan.h"
#include "sun/point_shadow.h"
#include "sun/sun.h"

namespace velsorn {

struct ShadowDay {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    const SunValues* sun = nullptr;
    long double h = 0;  // measurement plane, drawing units
    double start_hour = 8, end_hour = 16;
};

// Answers many points for one day: the edges that cast above the plane, the building's plan, and
// for each edge the box its shadow sweeps over the day, so that a point meets only the edges
// that can shade it at all.
class ShadowClock {
public:
    explicit ShadowClock(const ShadowDay& day);
    // Hours in shadow at the point over the window. Shadows shorter than the coarse step (one
    // minute) that come and go between two samples are not seen.
    double Hours(PlanPoint p) const;

private:
    struct Box {
        long double x0, y0, x1, y1;
    };
    struct Moment {
        double dx = 0, dy = 0;  // shadow offset per unit of height above the plane
        double factor = 1;      // its length
    };
    struct Seen;
    Moment At(double hour) const;
    static bool Shaded(const std::vector<Seen>& edges, const Moment& m);

    ShadowDay day_;
    std::vector<const TLineEnt*> casting_;
    std::vector<Box> boxes_;
    BuildingPlan plan_;
    int coarse_ = 0;
};

// One point's hours (a clock made for it alone).
double ExactShadowHours(const ShadowDay& day, PlanPoint p);

struct LineWorst {
    double hours = 0;  // exact
    PlanPoint at;
    int samples = 0;  // points sampled densely along the line
};

// The longest shadow time at a point of the closed lines: every `spacing` (drawing units) a
// sampled time (30 s step), then the exact time refined around the best local maxima.
LineWorst WorstOnLine(const ShadowDay& day, const std::vector<std::vector<OffsetVertex>>& loops, long double spacing,
                      int threads = 0);

}  // namespace velsorn
