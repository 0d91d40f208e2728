// The equal-time shadow diagram run: extent pass, counting pass, then for each ticked duration
// from the longest down, seed, trace, erase, smooth and draw every region.
#include "sun/equal_time_diagram.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/app_title.h"
#include "core/geometry.h"
#include "core/tolerances.h"
#include "host/output.h"
#include "sun/count_regions.h"
#include "sun/shadow_extent.h"

namespace velsorn {
namespace {

std::string FormatNumber(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Thresholds are whole counts in every table case; a quotient such as 90 / (10 / 60) must not
// land a hair above its whole value and miss the cells that reach it exactly.
double WholeIfClose(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-9 ? r : v;
}

// Scans from item 0 upward, so the result is the shortest ticked duration as long as the item
// texts rise, as kDurationTexts does. A ticked item whose text does not parse is passed over. With
// no usable tick the extent is taken for 1.5 h.
double FirstTickedDuration(const std::function<bool(int)>& ticked, const std::function<std::string(int)>& text) {
    for (int i = 0; i < kDurationCount; ++i) {
        double d;
        if (ticked(i) && DurationOfItem(text(i), d)) return d;
    }
    return 1.5;
}

// Turned about the drawing origin so that true north points up, the point farthest north; of
// equal ones the later.
TAcadPoint LabelPoint(const std::vector<TAcadPoint>& points, long double theta) {
    // The points must not be empty, since the last line indexes them; the drawing callback drops
    // outlines under two points first.
    const TAcadPoint origin{};
    size_t best = 0;
    long double best_y = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Subtracting theta - 90° turns direction theta onto +y: a point lying at angle theta
        // comes out at 90°, and with theta = 90° nothing moves. The height y then measures how far
        // north a point lies.
        const double a = static_cast<double>(Angle2D(origin, points[i]) - (theta - kPi / 2));
        const long double y = PolarPoint(origin, a, Distance2D(origin, points[i])).y;
        // The first point must seed best_y, because turned heights can all be negative and would
        // lose against the initial 0.
        if (i == 0 || y >= best_y) {
            best = i;
            best_y = y;
        }
    }
    // The turned copy serves for comparing only; the label needs the point in drawing coordinates.
    return points[best];
}

}  // namespace

std::string NoPlaceShadedMessage(double hours, const SiteConditions& site) {
    char buf[240];
    std::snprintf(buf, sizeof buf, "等時間日影図は作成できません：%.1f 時間以上日影になる部分がありません（%s～%s）．",
                  hours, FormatTimeHM(site.start_hour).c_str(), FormatTimeHM(site.end_hour).c_str());
    return buf;
}

// Indexes 0 to 2 pick their own entry and everything else falls to entry 3. EqualTimeMeshCount
// uses the same rule, so step and mesh count stay a pair; change both together.
int EqualTimeStepSeconds(int step_index) {
    return step_index >= 0 && step_index < 3 ? EvalSeconds[step_index] : EvalSeconds[3];
}

int EqualTimeMeshCount(int step_index) {
    return step_index >= 0 && step_index < 3 ? EvalGridSizes[step_index] : EvalGridSizes[3];
}

// Reads just the first three characters, so a text must hold its number there: "2.5Hr" gives
// "2.5". A longer number would be cut.
bool DurationOfItem(const std::string& text, double& hours) { return ParseNumber(text.substr(0, 3), hours); }

// Fractions are cut, not rounded, and negative times become 0: 65.9 s gives "0:01:05". Hours do
// not wrap at 24.
std::string FormatElapsed(double seconds) {
    const long long total = static_cast<long long>(std::max(0.0, seconds));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

std::string CheckEqualTimeConditions(const SiteConditions& site) {
    if (site.start_hour < 0 || site.start_hour > 24 || site.end_hour < 0 || site.end_hour > 24)
        return "時刻は 0:00～24:00 の範囲で指定して下さい．";
    // Equal start and end times pass this test; such a window yields no samples, so the run later
    // ends with the message that no place is shaded.
    if (site.start_hour > site.end_hour) return "開始時刻が終了時刻より後になっています．";
    // A sample without sun would count as shadow nowhere or everywhere, and either way the
    // durations would be wrong.
    return SunlessWindowMessage(site);
}

std::string EqualTimeStartMessage(bool has_building, bool host_running) {
    if (!has_building) return kNoBuildingMessage;
    if (!host_running) return kNoHostMessage;
    return "";
}

// The drawing is taken once, here, and its model space receives every entity. The application is
// kept by reference and must outlive this object. model_ is built from doc_, so doc_ has to stay
// declared before it.
HostEqualTimeOutput::HostEqualTimeOutput(host::IApplication& app)
    : app_(app), doc_(app.ActiveDocument()), model_(doc_->ModelSpace()) {}

void HostEqualTimeOutput::StartUndoMark() { doc_->StartUndoMark(); }
void HostEqualTimeOutput::EndUndoMark() { doc_->EndUndoMark(); }
void HostEqualTimeOutput::BringToFront() { host::BringHostToFront(app_); }
void HostEqualTimeOutput::EnsureLayer(const std::string& name) { host::EnsureLayer(app_, name); }

void HostEqualTimeOutput::AddClosedPolyline(const std::vector<double>& xy, int color, const std::string& layer) {
    auto pl = model_->AddLightWeightPolyline(xy);
    // The closed flag supplies the last segment, so callers need not repeat the first point.
    pl->SetClosed(true);
    pl->SetColor(color);
    pl->SetLayer(layer);
}

void HostEqualTimeOutput::AddText(const std::string& text, TAcadPoint at, double height, std::optional<int> color,
                                  const std::string& layer) {
    auto t = model_->AddText(text, at, height);
    t->SetScaleFactor(0.8);
    if (color) t->SetColor(*color);
    t->SetLayer(layer);
}

ToujiHani CountedExtent(const ShadowCounts& counts, double T0, double xmin, double ymin, double s0) {
    // The bounds start inverted and stay so when no cell qualifies. Both sides then come out as
    // (10 - 469) * s0 = -459 * s0, and the negative size is how the run and the preview recognise
    // an empty extent. A single cell gives 20 * s0.
    int cMin = 479, rMin = 479, cMax = 0, rMax = 0;
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 480; ++c)
            if (counts.At(r, c) >= T0 - 0.00001) {
                cMin = std::min(cMin, c);
                cMax = std::max(cMax, c);
                rMin = std::min(rMin, r);
                rMax = std::max(rMax, r);
            }
    ToujiHani t;
    t.txmin = xmin + (cMin - 10) * s0;
    t.txmax = xmin + (cMax + 10) * s0;
    // Row 0 is the top of the raster while y grows upward, so the largest row gives the lower
    // bound: rMax = 479 puts tymin at ymin - 10 * s0.
    t.tymin = ymin + (479 - rMax - 10) * s0;
    t.tymax = ymin + (479 - rMin + 10) * s0;
    return t;
}

ToujiHani GetToujiHani(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site,
                       double d0, SunValues& sun, Feedback& feedback, int threads) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    GetSornHani(BuildingEdges, site, sun, xmin, ymin, xmax, ymax);  // also the sun values
    const double h = site.plane_height;
    // The order matters: the upper sides grow by a fraction of the box already widened below. A
    // width of 1000 moves xmin by 25, then xmax by 0.0244 * 1025 = 25.01, so both margins are
    // nearly equal.
    xmin -= 0.025 * (xmax - xmin);
    ymin -= 0.025 * (ymax - ymin);
    xmax += 0.0244 * (xmax - xmin);
    ymax += 0.0244 * (ymax - ymin);
    // The longer side sets the cell size, so the square raster covers the whole box; the shorter
    // side leaves spare cells at its upper end.
    const double s0 = std::max(xmax - xmin, ymax - ymin) / 480;
    // An 8 h window gives n0 = 240, of which Accumulate counts k = 1 to 239.
    const int n0 = static_cast<int>(std::trunc((site.end_hour - site.start_hour) * 60 / 2.0));
    feedback.PhaseStarted(n0);
    feedback.Progress(0);
    const SamplePlan plan{{480, s0, xmin, ymin}, h, site.start_hour, 2.0, n0};
    grid.Accumulate(
        BuildingEdges, sun, plan,
        [&](int k, double) {
            feedback.Progress(k + 1);
            feedback.ProcessMessages();
            return true;  // the extent pass cannot be stopped
        },
        threads);
    feedback.Progress(0);
    // As in the counting pass, a window no longer than the duration cannot reach its full count
    // (the ends are not sampled): a place shaded at every sample still belongs to the extent.
    double T0 = d0 * 60 / 2.0;
    // With an 8 h window and d0 = 8, T0 drops from 240 to 239, the number of samples counted. With
    // a 4 h window the 119 samples still fall short, and the extent stays inverted.
    if (!(site.end_hour - site.start_hour > d0)) T0 -= 1;
    // The box must be read off now, because the next Accumulate on this grid zeroes the counts.
    return CountedExtent(grid.Counts(), T0, xmin, ymin, s0);
}

ToujiHani GetToujiHani(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site,
                       SunValues& sun, Feedback& feedback, int threads) {
    const double d0 = FirstTickedDuration([&](int i) { return site.durations[i]; },
                                          [](int i) { return std::string(kDurationTexts[i]); });
    return GetToujiHani(grid, BuildingEdges, site, d0, sun, feedback, threads);
}

// DrawingActive must be true on entry, otherwise the counting pass stops at its first sample.
// Whoever clears it during message processing stops the run; this function itself clears it on a
// stop or a failure, not on a normal end.
EqualTimeResult DrawToujikan5A(EqualTimeOutput& out, EqualTimeGrid& grid, const EqualTimeRun& run, SunValues& sun,
                               std::atomic<bool>& DrawingActive, Feedback& feedback) {
    // Static, so that the reference below can bind to a lasting empty list when no edges are
    // given.
    static const std::vector<TLineEnt> kNoEdges;
    const std::vector<TLineEnt>& edges = run.BuildingEdges ? *run.BuildingEdges : kNoEdges;
    const SiteConditions& site = run.site;
    const auto ticked = run.ticked ? run.ticked : [&site](int i) { return site.durations[i]; };
    const auto item_text = run.text ? run.text : [](int i) { return std::string(kDurationTexts[i]); };
    const std::string layer = site.layers.equal_time;
    // May run more than once for one stop: after a stop in the counting pass, the duration loop
    // calls it again at its first item. RunEsc therefore has to tolerate repeated calls.
    const auto esc = [&] {
        if (run.RunEsc) run.RunEsc();
        DrawingActive = false;
    };
    EqualTimeResult res;
    // Opened outside the try, so the handler closes a mark only after this call has returned.
    out.StartUndoMark();
    try {
        out.BringToFront();
        out.EnsureLayer(layer);
        PrepareSun(site, sun);
        const ToujiHani ext =
            GetToujiHani(grid, edges, site, FirstTickedDuration(ticked, item_text), sun, feedback, run.threads);
        const int M = EqualTimeMeshCount(site.equal_time_step);
        const int step = EqualTimeStepSeconds(site.equal_time_step);
        // The clock starts after the extent pass, so the times shown leave that pass out.
        const auto started = std::chrono::steady_clock::now();
        const auto elapsed = [&] {
            return FormatElapsed(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        };
        const double h = site.plane_height;
        // An extent whose longer side is 64000 on 640 cells gives s = 100. An inverted extent
        // gives a negative s.
        const double s = std::max(ext.tymax - ext.tymin, ext.txmax - ext.txmin) / M;
        const double m = step / 60.0;
        const double window = site.end_hour - site.start_hour;
        const int n = std::max(0, static_cast<int>(std::trunc(window * 60 / m)));
        res.mesh_size = s;
        res.samples = n;
        // Written as a negation so that a NaN size is caught along with zero and negative ones.
        if (!(s > 0)) {
            // The extent pass found no place in shadow for the first ticked duration: no line can
            // follow, and a mesh size would be meaningless.
            const double d0 = FirstTickedDuration(ticked, item_text);
            feedback.Status(StatusSlot::Result, "ﾒｯｼｭｻｲｽﾞ : －");
            feedback.Message(kApplicationTitle, NoPlaceShadedMessage(d0, site));
            res.nothing_to_draw = true;
            // Nothing closes the mark automatically, so each return path inside the try has to do
            // it.
            out.EndUndoMark();
            return res;
        }
        feedback.PhaseStarted(n);
        const RasterFrame frame{M, s, ext.txmin, ext.tymin};
        const SamplePlan plan{frame, h, site.start_hour, m, n};
        const bool counted = grid.Accumulate(
            edges, sun, plan,
            [&](int k, double hour) {
                feedback.Status(StatusSlot::Activity, "時刻：" + FormatTimeHM(hour));
                feedback.Progress(k + 1);
                // Messages are handled before the flag is tested, so a stop requested there takes
                // effect at this same sample.
                feedback.ProcessMessages();
                if (DrawingActive) return true;
                esc();
                return false;
            },
            run.threads);
        // After a stop the counts are incomplete; the cleared flag makes the loop below leave
        // before tracing them.
        res.stopped = !counted;
        feedback.Progress(0);
        feedback.Status(StatusSlot::Activity, "経過時間：" + elapsed());
        bool drawn = false;
        feedback.PhaseStarted(kDurationCount);
        feedback.Progress(0);
        ShadowCounts& counts = grid.Counts();
        for (int i = 0; i < kDurationCount; ++i) {
            // i drives the progress bar while j runs 13 down to 0, from "8.0Hr" to "1.5Hr".
            const int j = kDurationCount - 1 - i;
            feedback.Progress(i + 1);
            if (!DrawingActive) {
                esc();
                res.stopped = true;
                break;
            }
            if (!ticked(j)) continue;
            const std::string text = item_text(j);
            feedback.Status(StatusSlot::Activity, "等時間：" + text);
            feedback.ProcessMessages();
            double d;
            if (DurationOfItem(text, d)) {
                double T = WholeIfClose(d * 60 / m);
                // With a 3 h window, 3.0 h and 120 s steps, T drops from 90 to 89, which is
                // exactly the number of samples counted, k = 1 to 89.
                if (!(window > d)) T -= 1;
                // Has to come before the scan, which receives the counts as modifiable.
                if (run.before_regions) run.before_regions(j, T, frame, counts);
                CountRegionScan scan{counts, grid.Raster(), frame, T, [&] {
                                         feedback.ProcessMessages();
                                         if (DrawingActive) return true;
                                         esc();
                                         return false;
                                     }};
                const CountRegionResult regions = TraceCountRegions(scan, [&](CountOutline& o) {
                    if (site.smoothing) SmoothOutline(o.points, site.smoothing_factor);
                    // Tested after smoothing, on the points that would really be drawn; LabelPoint
                    // relies on this check.
                    if (!DrawingActive || o.points.size() < 2) return;
                    std::vector<double> xy;
                    xy.reserve(o.points.size() * 2);
                    for (const TAcadPoint& p : o.points) {
                        xy.push_back(static_cast<double>(p.x));
                        xy.push_back(static_cast<double>(p.y));
                    }
                    const int color = DurationColor(j);
                    out.AddClosedPolyline(xy, color, layer);
                    const TAcadPoint lp = LabelPoint(o.points, site.TrueNorthRadians());
                    out.AddText(text, SetPoint(lp.x, lp.y, h), site.text_height, color, layer);
                    drawn = true;
                    ++res.outlines;
                });
                if (regions.end == CountRegionEnd::kBorder)
                    feedback.Message("Sorn", "等時間：" + text +
                                                 (window >= d ? " 時刻範囲を超えているため、作成しません．(1) "
                                                              : " 継続不能のため、処理を中止します．(1) "));
                else if (regions.end == CountRegionEnd::kLimit)
                    feedback.Message("Sorn", "等時間：" + text + " 領域の数が " + std::to_string(scan.region_limit) +
                                                 " を超えたため、残りの領域は作成しません．");
            }
            feedback.Status(StatusSlot::Activity, "経過時間：" + elapsed());
        }
        feedback.Progress(0);
        // A stopped run keeps the lines it has drawn but gets no mesh note, and neither does a run
        // without any outline.
        if (DrawingActive && drawn) {
            feedback.Status(StatusSlot::Activity, "所要時間 : " + elapsed());
            feedback.Status(StatusSlot::Result, FormatNumber("ﾒｯｼｭｻｲｽﾞ : %.1f", s));
            out.AddText(FormatNumber("%.1f", s) + " mm/mesh", SetPoint(ext.txmin, ext.tymin, 0), site.text_height,
                        std::nullopt, layer);
        }
        out.EndUndoMark();
    } catch (...) {
        // Cleared first, so the flag is down even if closing the mark fails too. That second
        // failure is swallowed to let the original exception reach the caller.
        DrawingActive = false;
        try {
            out.EndUndoMark();
        } catch (...) {
        }
        throw;
    }
    return res;
}

// Looks at the site's ticks alone and reports none as -2, whereas FirstTickedDuration falls back
// to 1.5 h.
int FirstTickedItem(const SiteConditions& site) {
    for (int i = 0; i < kDurationCount; ++i)
        if (site.durations[i]) return i;
    return -2;
}

// Repeats the run's steps up to its mesh size, using the site's ticks and the standard texts, and
// overwrites the grid's counts. When no place is shaded long enough the returned size is negative,
// so callers must test for a positive value.
double MeshSizePreview(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site,
                       SunValues& sun, Feedback& feedback) {
    feedback.Status(StatusSlot::Result, "");
    feedback.Status(StatusSlot::Activity, "");
    PrepareSun(site, sun);
    const ToujiHani t = GetToujiHani(grid, BuildingEdges, site, sun, feedback);
    const double size = std::max(t.tymax - t.tymin, t.txmax - t.txmin) / EqualTimeMeshCount(site.equal_time_step);
    feedback.Status(StatusSlot::Result, size > 0 ? FormatNumber("ﾒｯｼｭｻｲｽﾞ : %.1f", size) : "ﾒｯｼｭｻｲｽﾞ : －");
    return size;
}

}  // namespace velsorn
