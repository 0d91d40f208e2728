// The day's run over the samples for chosen points, and the grid texts of its results.
#include "sun/point_times.h"

#include <cmath>

namespace velsorn {

// The quotient is cut off, so a remainder shorter than one step gets no sample: 8:00 to 8:15 at 2
// minutes is 7.5, giving samples 0 to 6, the last at 8:12. Equal or reversed hours leave n at 0.
PointSamples PlanPointSamples(double start_hour, double end_hour, double step_minutes) {
    PointSamples s;
    s.start_hour = start_hour;
    s.step_minutes = step_minutes;
    const double n = std::trunc((end_hour - start_hour) * 60 / step_minutes);
    s.n = n > 0 ? static_cast<int>(n) : 0;
    return s;
}

double PointStepMinutes(int step_index, bool tenth) {
    const int seconds = step_index >= 0 && step_index < static_cast<int>(EvalSeconds.size()) ? EvalSeconds[step_index]
                                                                                             : EvalSeconds.back();
    // Dividing by a double keeps steps under a minute: 30 s gives 0.5, where whole numbers would
    // give 0.
    const double m = seconds / 60.0;
    return tenth ? m / 10 : m;
}

// Just the last interval can be open, so a point's samples must come in rising k. Shaded at 3, 4
// and 5, then lit at 6, gives the interval {3, 6} and a count of 3.
void RecordSample(PointShadow& p, int k, bool shaded) {
    const bool open = !p.intervals.empty() && p.intervals.back()[1] < 0;
    if (shaded) {
        ++p.count;
        if (!open) p.intervals.push_back({k, -1});
    } else if (open) {
        p.intervals.back()[1] = k;
    }
}

PointTimes ComputePointTimes(const std::vector<TLineEnt>& BuildingEdges, const std::vector<PlanPoint>& points,
                             const SunValues& sun, const PointSamples& samples, long double h,
                             const PointSampleGate& gate, PointShadowForm form) {
    PointTimes out;
    out.samples = samples;
    out.points.resize(points.size());
    // Built once for the run, since the plan test and the choice of casting edges do not depend on
    // the hour.
    PointShadowTest test(BuildingEdges, points, h);
    OutlineWorkspace ws;
    std::vector<char> shaded;
    for (int k = 0; k < samples.n; ++k) {
        if (gate && !gate(k)) break;
        const double hour = samples.HourOf(k);
        switch (form) {
            case PointShadowForm::Direct: test.Shade(sun, hour, shaded); break;
            case PointShadowForm::EveryQuad: test.ShadeEveryQuad(sun, hour, shaded); break;
            case PointShadowForm::Outlines: ShadeByOutlines(ws, BuildingEdges, points, sun, hour, h, shaded); break;
        }
        for (std::size_t i = 0; i < points.size(); ++i) RecordSample(out.points[i], k, shaded[i] != 0);
        // Set after the sample is recorded for all points: a gate that stops before sample 5
        // leaves done at 5, with samples 0 to 4 counted.
        out.done = k + 1;
    }
    return out;
}

std::vector<std::array<std::string, 2>> PointIntervalTexts(const PointTimes& times, std::size_t point) {
    const PointShadow& p = times.points[point];
    const PointSamples& s = times.samples;
    const bool complete = times.Complete() && s.n > 0;
    std::vector<std::array<std::string, 2>> texts;
    for (const auto& [entry, exit] : p.intervals) {
        std::array<std::string, 2> t;
        t[0] = FormatTimeHMS(s.HourOf(entry));
        // A stay still open after a complete run ends one step past the last sample: 960
        // half-minute samples from 8:00 end at 15:59:30, so the exit reads 16:00. After a stopped
        // run it stays blank.
        if (exit >= 0) t[1] = FormatTimeHMS(s.HourOf(exit));
        else if (complete) t[1] = FormatTimeHMS(s.HourOf(s.n - 1) + s.step_minutes / 60);
        texts.push_back(t);
    }
    return texts;
}

std::array<std::string, 7> PointTimeCells(const PointTimes& times, std::size_t point) {
    std::array<std::string, 7> cells;
    if (times.Complete() && times.samples.n > 0)
        cells[0] = FormatTimeHMS(times.points[point].count * times.samples.step_minutes / 60);
    const auto intervals = PointIntervalTexts(times, point);
    // Entries go to cells 1, 3 and 5, exits to 2, 4 and 6. A fourth stay has no cell, but its
    // samples are still in the total.
    for (std::size_t i = 0; i < intervals.size() && i < 3; ++i) {
        cells[1 + 2 * i] = intervals[i][0];
        cells[2 + 2 * i] = intervals[i][1];
    }
    return cells;
}

std::string CheckPointTimesConditions(const SiteConditions& site) {
    if (site.start_hour > site.end_hour) return "開始時刻が終了時刻より後になっています．";
    // Outside the window the sun is not evaluated, and a sample there would get a made-up shadow.
    if (site.start_hour < 8 || site.end_hour > 16) return "時刻は 8:00～16:00 の範囲で指定して下さい．";
    // A point counted in shadow while the sun is down would add hours that no building causes.
    return SunlessWindowMessage(site);
}

}  // namespace velsorn
