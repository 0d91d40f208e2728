// Shadow times at chosen points over the day: the samples from the start hour on at a fixed step
// (the end hour itself not sampled), how many find each point in shadow, and when the shadow
// arrives and leaves; plus the grid texts of one point.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/site_parameters.h"
#include "sun/point_shadow.h"
#include "sun/sun.h"

namespace velsorn {

// How a point is tested at each sample: directly (the indexed quadrilaterals), with every
// quadrilateral tested, or against the traced outlines of the moment.
enum class PointShadowForm { Direct, EveryQuad, Outlines };

struct PointSamples {
    double start_hour = 8;
    double step_minutes = 0.5;
    int n = 0;  // number of samples
    double HourOf(int k) const { return start_hour + k * step_minutes / 60; }
};

// n = Trunc((end - start) * 60 / m).
PointSamples PlanPointSamples(double start_hour, double end_hour, double step_minutes);

// The evaluation step in minutes: the seconds of the chosen step (an index outside the list takes
// the last, 120 s) over 60, a tenth of it when `tenth` is set.
double PointStepMinutes(int step_index, bool tenth);

struct PointShadow {
    int count = 0;  // samples in shadow
    // Sample indices [entry, exit) of each stay in the shadow; exit is -1 while it lasts.
    std::vector<std::array<int, 2>> intervals;
};

struct PointTimes {
    PointSamples samples;
    int done = 0;  // samples evaluated; fewer than samples.n after a stop
    std::vector<PointShadow> points;
    bool Complete() const { return done == samples.n; }
};

// Counts sample k for a point: a shaded sample opens a stay when none is open, a lit one closes it.
void RecordSample(PointShadow& p, int k, bool shaded);

// Runs before sample k (progress, message pump, stop test); returning false ends the run.
using PointSampleGate = std::function<bool(int k)>;

// The shadow times of every point on the plane of height h (drawing units); sun prepared.
PointTimes ComputePointTimes(const std::vector<TLineEnt>& BuildingEdges, const std::vector<PlanPoint>& points,
                             const SunValues& sun, const PointSamples& samples, long double h,
                             const PointSampleGate& gate = {}, PointShadowForm form = PointShadowForm::Direct);

// Entry and exit texts of every stay of a point in the shadow, as the grid writes its first three
// (an exit is "" while the stay is open).
std::vector<std::array<std::string, 2>> PointIntervalTexts(const PointTimes& times, std::size_t point);

// The texts of columns 4 ... 10 of a point's row: the total (only after a complete run), then the
// first three entries and exits; an interval still open at the end of a complete run closes at
// the end of its last sample.
std::array<std::string, 7> PointTimeCells(const PointTimes& times, std::size_t point);

// Why the conditions cannot give shadow times, or "" when they can.
std::string CheckPointTimesConditions(const SiteConditions& site);

}  // namespace velsorn
