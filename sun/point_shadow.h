// Whether chosen points of the site lie in the building's shadow at one moment. A point is in
// shadow when it lies inside the building's plan or inside the shadow quadrilateral (a triangle
// when one end is at or below the plane) of some edge above the measurement plane: the pieces
// from which the hourly diagram traces its outlines.
#pragma once

#include <vector>

#include "core/outline.h"
#include "core/records.h"
#include "sun/building_plan.h"
#include "sun/sun.h"

namespace velsorn {

struct PlanPoint {
    long double x = 0, y = 0;
};

// The four corners of an edge's shadow on the plane: the plan of its start and end, then the
// shadow of its end and of its start (an end at or below the plane stays at its plan position).
struct ShadowQuad {
    TAcadPoint c[4];
    // Inside the closed quadrilateral; never for one without area (a vertical edge).
    bool Holds(long double x, long double y) const;
};

// Answers the question for a fixed building, point set and plane, moment after moment.
class PointShadowTest {
public:
    PointShadowTest(const std::vector<TLineEnt>& BuildingEdges, std::vector<PlanPoint> points, long double h);

    std::size_t size() const { return points_.size(); }
    // The point lies inside the building's plan, and so in shadow at every moment.
    bool InPlan(std::size_t i) const { return in_plan_[i] != 0; }

    // shaded[i] := point i is in shadow at `hour`. The quadrilaterals are indexed by the band
    // across the shadow direction that each covers, so a point meets only the few in its band.
    void Shade(const SunValues& sun, double hour, std::vector<char>& shaded);
    // The same answer with every quadrilateral tested against every point: the reference.
    void ShadeEveryQuad(const SunValues& sun, double hour, std::vector<char>& shaded) const;

private:
    struct Moment {
        long double factor = 1, cos_t = 1, sin_t = 0;
    };
    static Moment MomentAt(const SunValues& sun, double hour);
    ShadowQuad QuadOf(const TLineEnt& e, const Moment& m) const;

    std::vector<const TLineEnt*> casting_;  // edges with an end above the plane and a plan length
    std::vector<PlanPoint> points_;
    std::vector<char> in_plan_;
    long double h_;
    // Scratch of Shade: the points' coordinates across and along the shadow, and their order across.
    std::vector<long double> across_, along_, keys_;
    std::vector<int> order_;
};

// The outline form of the same question: the moment's outlines traced as the hourly diagram
// traces them, every point tested against every outline. An unshaded courtyard enclosed by the
// shadow counts as shadow here.
void ShadeByOutlines(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges,
                     const std::vector<PlanPoint>& points, const SunValues& sun, double hour, long double h,
                     std::vector<char>& shaded);

// The first shadow outline of the moment only (the one through the lowest vertex of the leftmost
// vertical), left in ws.ChainLines; false when there is no building or the trace fails.
bool FirstShadowOutline(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                        long double h, double t);

}  // namespace velsorn
