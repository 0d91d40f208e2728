// The shadow regulation check: on the winter solstice, over 8-16 h (9-15 h in Hokkaido), the
// building may not shade for t1 hours or more beyond the line 5 m outside the deemed boundary,
// nor for t2 hours or more beyond the one at 10 m. The verdict, the exact longest time along
// each line with its margin, and the regions beyond the lines that break the rule.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/records.h"
#include "core/site_conditions.h"
#include "regulation/site.h"
#include "sun/boundary_offset.h"
#include "sun/equal_time_grid.h"
#include "sun/point_shadow.h"

namespace velsorn {

struct ShadowLimits {
    double t1 = 0, t2 = 0;  // hours: between 5 m and 10 m, beyond 10 m
};

// The limits of class 1, 2 or 3 (Hokkaido's own table when hokkaido is set); false for another
// class.
bool ShadowLimitsOfClass(int shadow_class, bool hokkaido, ShadowLimits& limits);

// The measurement plane raised for a site lower than its neighbours: by half of what the
// difference exceeds 1 m (metres in, metres out).
double RaisedPlane(double plane_m, double ground_difference_m);

struct ShadowCheckInputs {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    // Latitude, true north, the plane (drawing units) and the equal-time step and smoothing are
    // taken from here; the season and the hours are the rule's own.
    SiteConditions site;
    Site lot;
    ShadowLimits limits;
    int shadow_class = 0;  // 1..3, or 0 when the limits were typed
    bool hokkaido = false;
    double ground_difference_m = 0;
    int threads = 0;
};

// What is wrong with the inputs, or "" (times in half hours within the window, a site of three
// edges or more, every building corner inside the site, a ground difference of 0 m or more).
std::string CheckShadowInputs(const ShadowCheckInputs& in);

struct ShadowRegion {
    std::vector<TAcadPoint> outline;  // closed, as the equal-time lines are traced
    double area_m2 = 0;
};

struct LineCheck {
    double distance_m = 5;
    double limit_h = 0;
    double worst_h = 0;  // exact, over the points of the line
    PlanPoint worst_at;
    double excess_m2 = 0;                             // beyond the line, shaded for the limit or longer
    std::vector<std::vector<OffsetVertex>> line;      // the measurement line
    std::vector<std::vector<TAcadPoint>> equal_time;  // the equal-time lines of the limit
    std::vector<ShadowRegion> violations;
    bool Complies() const { return worst_h < limit_h && excess_m2 == 0; }
};

struct ShadowCheckResult {
    bool complies = false;
    double plane_m = 0;  // the plane measured on (raised when the ground difference asks)
    double start_hour = 8, end_hour = 16;
    double mesh_size = 0;  // drawing units per cell of the count
    std::vector<TAcadPoint> deemed_boundary;
    std::array<LineCheck, 2> lines;  // 5 m, 10 m
};

// Runs the check; the inputs must have passed CheckShadowInputs. The grid's counts are used as
// scratch.
ShadowCheckResult RunShadowCheck(const ShadowCheckInputs& in, EqualTimeGrid& grid, Feedback& feedback);

// "3時間41分" for hours, rounded up to the whole minute ("4時間", "2時間30分").
std::string FormatHoursJa(double hours);
// "日影規制: 適合" or "日影規制: 不適合".
std::string VerdictText(bool complies);
// "余裕 19分", "余裕 1分未満" or "超過 12分": the limit less the worst time rounded up.
std::string MarginWords(const LineCheck& line);
// "5mライン上の最大日影時間 3時間41分 (規制 4時間, 余裕 19分)", or "... 超過 12分".
std::string MarginText(const LineCheck& line);
// The region text: "超過範囲 12.34 m²" or "超過範囲なし".
std::string ExcessText(const LineCheck& line);
// The result as JSON (hours as decimals, areas in m², points in drawing units).
std::string ShadowCheckJson(const ShadowCheckInputs& in, const ShadowCheckResult& result);

}  // namespace velsorn
