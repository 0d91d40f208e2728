// The shadow regulation check: the counts of the equal-time machinery give the regions shaded
// for the limits and what of them lies beyond each line; the exact point times give the longest
// time on each line and decide where the raster alone cannot.
#include "regulation/shadow_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "regulation/exact_shadow_time.h"
#include "regulation/measurement_lines.h"
#include "sun/count_regions.h"
#include "sun/equal_time_diagram.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

// Judges a building's shadow against the time limits on two lines around the lot, and words the
// result as Japanese text and JSON. CheckShadowInputs has to pass first, since RunShadowCheck uses
// the building edges without testing the pointer. RunShadowCheck counts the day once on the grid
// and keeps a copy, because tracing outlines erases counts and each line needs them twice. The
// raster gives regions and areas, while the exact clock confirms those regions and supplies the
// longest time on each line. The text functions work from the finished result.
constexpr long double kLineDistances[2] = {5000, 10000};
// Points of a measurement line sampled densely this far apart (drawing units).
constexpr long double kLineSpacing = 250;

// The format must take exactly one double; text beyond 63 characters is cut.
std::string Format(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Doubling makes half-hour steps whole: 2.5 gives 5 and passes, 2.3 gives 4.6 and fails.
bool HalfHours(double t) { return std::fabs(t * 2 - std::round(t * 2)) < 1e-9; }

// A threshold such as 90 / (10 / 60) must not land a hair above its whole value.
double WholeCount(double v) {
    const double r = std::round(v);
    // Counts are whole, so a threshold a hair above 540 would refuse a cell with exactly 540. A
    // true fraction such as 37.5 is left alone, and a cell then needs 38.
    return std::fabs(v - r) < 1e-9 ? r : v;
}

// The counts of the M x M cells, to restore between the passes that erase what they trace.
struct CountCopy {
    int M = 0;
    std::vector<uint16_t> cells;
    void Take(const ShadowCounts& c, int m) {
        M = m;
        cells.resize(static_cast<std::size_t>(M) * M);
        for (int r = 0; r < M; ++r)
            std::copy(c.Row(r), c.Row(r) + M, cells.begin() + static_cast<std::ptrdiff_t>(r) * M);
    }
    // Copies back the M rows stored by the last Take, so the counts must still have that mesh
    // size.
    void Give(ShadowCounts& c) const {
        for (int r = 0; r < M; ++r)
            std::copy(cells.begin() + static_cast<std::ptrdiff_t>(r) * M,
                      cells.begin() + static_cast<std::ptrdiff_t>(r + 1) * M, c.Row(r));
    }
};

PlanPoint CellCentre(const RasterFrame& f, int r, int c) {
    // Rows run downwards: row 0 has the highest y. With M = 400 and s = 50, row 0 lies at y0 +
    // 20000 and row 399 at y0 + 50.
    return {f.x0 + c * f.s, f.y0 + static_cast<long double>(f.M - r) * f.s};
}

// The regions of cells at or above T (eight neighbours joined), as cell lists.
std::vector<std::vector<int>> Regions(const ShadowCounts& counts, int M, double T, std::vector<int>& label) {
    // On return a label is the cell's index in the region list, or -1 where the count is below T.
    label.assign(static_cast<std::size_t>(M) * M, -1);
    std::vector<std::vector<int>> regions;
    std::vector<int> stack;
    for (int r = 0; r < M; ++r)
        for (int c = 0; c < M; ++c) {
            if (counts.At(r, c) < T || label[static_cast<std::size_t>(r) * M + c] >= 0) continue;
            const int id = static_cast<int>(regions.size());
            regions.emplace_back();
            // The waiting cells sit in an explicit stack, so a large region does not deepen the
            // call stack.
            stack = {r * M + c};
            label[static_cast<std::size_t>(r) * M + c] = id;
            while (!stack.empty()) {
                const int cell = stack.back();
                stack.pop_back();
                regions[id].push_back(cell);
                const int cr = cell / M, cc = cell % M;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nr = cr + dr, nc = cc + dc;
                        if (nr < 0 || nc < 0 || nr >= M || nc >= M) continue;
                        int& l = label[static_cast<std::size_t>(nr) * M + nc];
                        if (l >= 0 || counts.At(nr, nc) < T) continue;
                        // Marked when pushed and not when popped, so a cell reached from several
                        // neighbours enters its region once.
                        l = id;
                        stack.push_back(nr * M + nc);
                    }
            }
        }
    return regions;
}

// The closed outlines of the regions at or above T; the counts are erased where traced.
std::vector<CountOutline> TraceAll(ShadowCounts& counts, ShadowRaster& raster, const RasterFrame& frame, double T,
                                   const SiteConditions& site) {
    std::vector<CountOutline> out;
    CountRegionScan scan{counts, raster, frame, T, [] { return true; }};
    TraceCountRegions(scan, [&](CountOutline& o) {
        if (site.smoothing) SmoothOutline(o.points, site.smoothing_factor);
        // Tested after smoothing, on the final points; fewer than three enclose no area.
        if (o.points.size() >= 3) out.push_back(o);
    });
    return out;
}

}  // namespace

bool ShadowLimitsOfClass(int shadow_class, bool hokkaido, ShadowLimits& limits) {
    static const ShadowLimits kMain[3] = {{3, 2}, {4, 2.5}, {5, 3}};
    static const ShadowLimits kHokkaido[3] = {{2, 1.5}, {3, 2}, {4, 2.5}};
    // Checked before the table is indexed; on false the caller's limits stay as they were.
    if (shadow_class < 1 || shadow_class > 3) return false;
    limits = (hokkaido ? kHokkaido : kMain)[shadow_class - 1];
    return true;
}

double RaisedPlane(double plane_m, double ground_difference_m) {
    // Half of what exceeds 1 m is added: a 4 m plane with a 3 m difference rises to 5 m. At
    // exactly 1 m the addition would be zero, so there is no jump.
    return ground_difference_m > 1 ? plane_m + (ground_difference_m - 1) / 2 : plane_m;
}

std::string CheckShadowInputs(const ShadowCheckInputs& in) {
    const double window = in.hokkaido ? 6 : 8;
    for (const auto& [name, t] : {std::pair{"t1", in.limits.t1}, std::pair{"t2", in.limits.t2}}) {
        // Written as a negated comparison so that a NaN is refused too.
        if (!(t > 0) || !HalfHours(t))
            return std::string("規制時間 ") + name + " は 0.5 時間刻みで指定して下さい (" + Format("%g", t) + ").";
        // A limit equal to the whole window is accepted; RunShadowCheck lowers its threshold for
        // that case.
        if (t > window)
            return std::string("規制時間 ") + name + " (" + Format("%g", t) + " 時間) が測定時間帯 (" +
                   Format("%g", window) + " 時間) より長くなっています.";
    }
    if (!(in.ground_difference_m >= 0) || in.ground_difference_m > 100)
        return "高低差は 0～100 m で指定して下さい (" + Format("%g", in.ground_difference_m) + ").";
    if (in.lot.EdgeCount() < 3) return "敷地の外形がありません.";
    if (!in.BuildingEdges || in.BuildingEdges->empty()) return "建物データがありません.";
    // Each end of an edge may lie up to one drawing unit outside the lot, which lets points on the
    // boundary pass despite rounding.
    for (const TLineEnt& e : *in.BuildingEdges)
        for (const TAcadPoint& p : {e.st, e.ed})
            if (DistanceToPolygon(in.lot.vertices, p.x, p.y) > 1)
                return "建物が敷地の外にはみ出しています (" + Format("%.0f", static_cast<double>(p.x)) + ", " +
                       Format("%.0f", static_cast<double>(p.y)) + ").";
    return "";
}

ShadowCheckResult RunShadowCheck(const ShadowCheckInputs& in, EqualTimeGrid& grid, Feedback& feedback) {
    const std::vector<TLineEnt>& edges = *in.BuildingEdges;
    ShadowCheckResult res;
    // A copy, because the declination, hours and plane are replaced below and the caller's
    // settings must stay unchanged.
    SiteConditions site = in.site;
    site.declination = SeasonDeclination(0, site.declination);
    // These hours span 6 or 8, the same windows CheckShadowInputs tests the limits against.
    site.start_hour = in.hokkaido ? 9 : 8;
    site.end_hour = in.hokkaido ? 15 : 16;
    res.plane_m = RaisedPlane(site.plane_height / 1000, in.ground_difference_m);
    // The raised plane has to be in place before the sun, the day and the counts are prepared, so
    // that the raster and the exact times use one height.
    site.plane_height = res.plane_m * 1000;
    res.start_hour = site.start_hour;
    res.end_hour = site.end_hour;
    res.deemed_boundary = DeemedBoundary(in.lot);

    SunValues sun;
    PrepareSun(site, sun);
    // The day holds pointers to the edges and the sun, so both must outlive it and the clock built
    // from it.
    const ShadowDay day{&edges, &sun, site.plane_height, site.start_hour, site.end_hour};
    const ShadowClock clock(day);
    const double limits[2] = {in.limits.t1, in.limits.t2};
    for (int i = 0; i < 2; ++i) {
        res.lines[i].distance_m = static_cast<double>(kLineDistances[i] / 1000);
        res.lines[i].limit_h = limits[i];
        res.lines[i].line = MeasurementLine(res.deemed_boundary, kLineDistances[i]);
    }

    // The day's counts on the raster the equal-time diagram would use for the shorter limit.
    feedback.Status(StatusSlot::Activity, "日影規制：等時間の計数");
    // Whatever is shaded for the longer limit is also shaded for the shorter one, so one raster
    // serves both lines.
    const ToujiHani ext = GetToujiHani(grid, edges, site, std::min(limits[0], limits[1]), sun, feedback, in.threads);
    const int M = EqualTimeMeshCount(site.equal_time_step);
    const double m = EqualTimeStepSeconds(site.equal_time_step) / 60.0;
    const double window = site.end_hour - site.start_hour;
    // The number of samples in the window: 8 hours at 4 minutes gives 120. A last incomplete step
    // is dropped.
    const int n = static_cast<int>(std::trunc(window * 60 / m));
    // The longer side sets the size, so the cells are square and the M cells cover both
    // directions.
    const double s = std::max(ext.tymax - ext.tymin, ext.txmax - ext.txmin) / M;
    // With an empty extent the counting, outlines and areas are skipped, but the exact times on
    // the lines are still found.
    const bool counted = s > 0;
    const RasterFrame frame{M, s, ext.txmin, ext.tymin};
    CountCopy copy;
    if (counted) {
        res.mesh_size = s;
        feedback.PhaseStarted(n);
        grid.Accumulate(
            edges, sun, {frame, site.plane_height, site.start_hour, m, n},
            [&](int k, double) {
                feedback.Progress(k + 1);
                feedback.ProcessMessages();
                return true;
            },
            in.threads);
        feedback.Progress(0);
        // Taken before any tracing, while the counts are complete.
        copy.Take(grid.Counts(), M);
        grid.Raster().Reset(M);
    }

    for (int i = 0; i < 2; ++i) {
        LineCheck& line = res.lines[i];
        feedback.Status(StatusSlot::Activity, "日影規制：" + Format("%g", line.distance_m) + "mライン");
        if (counted) {
            // The limit as a number of samples: 3 hours at 4 minutes gives 45.
            double T = WholeCount(line.limit_h * 60 / m);
            // When the limit fills the window, one sample may be missed: 8 hours at 4 minutes asks
            // for 119 of 120.
            if (!(window > line.limit_h)) T -= 1;
            ShadowCounts& counts = grid.Counts();
            copy.Give(counts);
            for (const CountOutline& o : TraceAll(counts, grid.Raster(), frame, T, site))
                line.equal_time.push_back(o.points);

            // What lies beyond the line, region by region, each confirmed by the exact time at
            // its most shaded cells: the raster alone may reach a cell past the true edge.
            copy.Give(counts);
            const long double d = kLineDistances[i];
            for (int r = 0; r < M; ++r)
                for (int c = 0; c < M; ++c) {
                    if (counts.At(r, c) < T) continue;
                    const PlanPoint p = CellCentre(frame, r, c);
                    // The distance is 0 inside the boundary, so those cells go too. A cell exactly
                    // on the line is cleared, and what stays is strictly beyond it.
                    if (DistanceToPolygon(res.deemed_boundary, p.x, p.y) <= d) counts.At(r, c) = 0;
                }
            std::vector<int> label;
            const std::vector<std::vector<int>> regions = Regions(counts, M, T, label);
            std::vector<double> area(regions.size(), 0);
            for (std::size_t k = 0; k < regions.size(); ++k) {
                // Sorted as a copy, so the region's own list is left as it was.
                std::vector<int> cells = regions[k];
                const auto by_count = [&](int a, int b) { return counts.At(a / M, a % M) > counts.At(b / M, b % M); };
                // At most three cells are tried, those with the highest counts, which bounds the
                // costly exact times per region.
                const std::size_t probe = std::min<std::size_t>(3, cells.size());
                std::partial_sort(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(probe), cells.end(),
                                  by_count);
                bool confirmed = false;
                for (std::size_t j = 0; j < probe && !confirmed; ++j)
                    confirmed = clock.Hours(CellCentre(frame, cells[j] / M, cells[j] % M)) >= line.limit_h;
                if (!confirmed) {
                    // Clearing the cells keeps the second tracing from outlining a region that the
                    // exact time did not bear out; its area stays 0.
                    for (int cell : regions[k]) counts.At(cell / M, cell % M) = 0;
                    continue;
                }
                // Cell areas in square drawing units become square metres: 400 cells of side 50
                // make 1 m².
                area[k] = static_cast<double>(regions[k].size()) * s * s / 1e6;
                line.excess_m2 += area[k];
            }
            for (const CountOutline& o : TraceAll(counts, grid.Raster(), frame, T, site)) {
                const RasterCell first = o.cells.front();
                // The labels were set before the tracing, so they survive the erased counts.
                // Outlines that start in one region each carry its whole area, which is why
                // excess_m2 is summed by region above.
                const int k = label[static_cast<std::size_t>(first.row) * M + first.col];
                line.violations.push_back({o.points, k >= 0 ? area[k] : 0});
            }
        }
        // Runs whether or not there was a raster, as it needs just the day and the line.
        const LineWorst worst = WorstOnLine(day, line.line, kLineSpacing, in.threads);
        line.worst_h = worst.hours;
        line.worst_at = worst.at;
    }
    res.complies = res.lines[0].Complies() && res.lines[1].Complies();
    feedback.Status(StatusSlot::Activity, VerdictText(res.complies));
    return res;
}

std::string FormatHoursJa(double hours) {
    // Rounded up to a whole minute, so 120.5 minutes reads as 121. The small allowance stops
    // rounding noise from turning 150 into 151.
    const long long minutes = static_cast<long long>(std::ceil(hours * 60 - 1e-6));
    const long long h = minutes / 60, mm = minutes % 60;
    if (h == 0) return std::to_string(mm) + "分";
    return std::to_string(h) + "時間" + (mm ? std::to_string(mm) + "分" : "");
}

std::string VerdictText(bool complies) { return complies ? "日影規制: 適合" : "日影規制: 不適合"; }

std::string MarginWords(const LineCheck& line) {
    // A time equal to the limit is not a margin; it falls to the excess wording below.
    if (line.worst_h < line.limit_h) {
        // The margin is taken from the rounded-up time, so that the two printed figures add up to
        // the limit: 150.5 minutes against 180 shows 151 and leaves 29.
        const double margin = line.limit_h - std::ceil(line.worst_h * 60 - 1e-6) / 60;
        return margin >= 1.0 / 60 - 1e-9 ? "余裕 " + FormatHoursJa(margin) : "余裕 1分未満";
    }
    const double excess = line.worst_h - line.limit_h;
    // An excess is rounded down: 10.8 minutes over reads as 10.
    return excess >= 1.0 / 60 ? "超過 " + FormatHoursJa(std::floor(excess * 60 + 1e-6) / 60) : "超過 1分未満";
}

std::string MarginText(const LineCheck& line) {
    return Format("%g", line.distance_m) + "mライン上の最大日影時間 " + FormatHoursJa(line.worst_h) + " (規制 " +
           FormatHoursJa(line.limit_h) + ", " + MarginWords(line) + ")";
}

std::string ExcessText(const LineCheck& line) {
    // The sum grows by confirmed regions alone, so comparing with exact zero is enough.
    if (line.excess_m2 == 0) return Format("%g", line.distance_m) + "m超の規制時間以上の範囲なし";
    return Format("%g", line.distance_m) + "m超の規制時間以上の範囲 " + Format("%.2f", line.excess_m2) + " m²";
}

std::string ShadowCheckJson(const ShadowCheckInputs& in, const ShadowCheckResult& r) {
    std::string j = "{\"complies\": " + std::string(r.complies ? "true" : "false");
    // Class 0 stands for no class and is written as null.
    j += ", \"class\": " + (in.shadow_class ? std::to_string(in.shadow_class) : std::string("null"));
    j += ", \"hokkaido\": " + std::string(in.hokkaido ? "true" : "false");
    j += ", \"plane_m\": " + Format("%.3f", r.plane_m);
    j += ", \"ground_difference_m\": " + Format("%.3f", in.ground_difference_m);
    j += ", \"hours\": [" + Format("%g", r.start_hour) + ", " + Format("%g", r.end_hour) + "]";
    j += ", \"mesh_mm\": " + Format("%.1f", r.mesh_size);
    j += ", \"lines\": [";
    for (int i = 0; i < 2; ++i) {
        const LineCheck& l = r.lines[i];
        if (i) j += ", ";
        // The margin here is the plain difference, not rounded to minutes as in MarginWords, and
        // it is negative when the limit is exceeded.
        j += "{\"distance_m\": " + Format("%g", l.distance_m) + ", \"limit_h\": " + Format("%g", l.limit_h) +
             ", \"worst_h\": " + Format("%.6f", l.worst_h) + ", \"worst_at\": [" +
             Format("%.1f", static_cast<double>(l.worst_at.x)) + ", " +
             Format("%.1f", static_cast<double>(l.worst_at.y)) +
             "], \"margin_h\": " + Format("%.6f", l.limit_h - l.worst_h) +
             ", \"excess_m2\": " + Format("%.3f", l.excess_m2) +
             ", \"regions\": " + std::to_string(l.violations.size()) +
             ", \"complies\": " + (l.Complies() ? "true" : "false") + "}";
    }
    j += "], \"edges\": [";
    // Edge numbers start at 1, as EdgeLength takes them, while the vector starts at 0.
    for (int k = 1; k <= in.lot.EdgeCount(); ++k) {
        const SiteEdge& e = in.lot.edges[k - 1];
        // Indexed by the value of the edge kind, so the names must keep the order of that
        // enumeration.
        static const char* const kinds[] = {"neighbour", "road", "waterway", "railway"};
        if (k > 1) j += ", ";
        j += "{\"edge\": " + std::to_string(k) +
             ", \"length_m\": " + Format("%.3f", static_cast<double>(in.lot.EdgeLength(k) / 1000)) + ", \"kind\": \"" +
             kinds[static_cast<int>(e.kind)] + "\", \"width_m\": " + Format("%g", e.width_m) + "}";
    }
    return j + "]}";
}

}  // namespace velsorn
