// Wall equal-time diagram: the counting passes in wall coordinates (plain and fast), the extent
// pass, and the run that traces, smooths, clips and draws the lines of 8 down to 1 hours.
#include "sun/wall_equal_time.h"

#include "sun/count_regions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "core/app_title.h"
#include "core/geometry.h"
#include "core/tolerances.h"
#include "host/output.h"

namespace velsorn {
namespace {

// Counts at how many sample times the building's shadow covers each cell of a raster laid on the
// wall face, then draws lines of equal shaded time from those counts. WallCaster maps edge ends to
// wall points for one hour, and both counting passes build their quadrilaterals from these points.
// DrawKabeTouji runs a coarse pass to find the shaded extent, then a finer pass over that extent.
// Both use the same grid, so the coarse counts must be reduced to an extent before the second pass
// starts. Clearing DrawingActive stops the second pass and the tracing, but not the coarse pass.
std::string FormatNumber(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// One end above height 0 is enough to keep an edge; an edge wholly at or below it is skipped by
// both counting passes.
bool Casts(const TLineEnt& e) { return e.st.z > 0 || e.ed.z > 0; }

// The order runs around the quadrilateral, so the feet come in reverse, P2f before P1f. Cast fills
// its corners in the same order. The caller provides room for four cells.
void CellsOf(const RasterFrame& f, const WallQuad& q, RasterCell* out) {
    out[0] = f.CellOf(q.P1.x, q.P1.y);
    out[1] = f.CellOf(q.P2.x, q.P2.y);
    out[2] = f.CellOf(q.P2f.x, q.P2f.y);
    out[3] = f.CellOf(q.P1f.x, q.P1f.y);
}

// The wall's shadow quadrilaterals for the fast pass: the rays through an end point meet the wall
// at the same place for every edge ending there, so each distinct end is cast once per sample.
class WallQuads : public QuadSource {
public:
    // Keeps pointers into BuildingEdges and references to the wall and the sun, so all three must
    // outlive this object. The frame is copied.
    WallQuads(const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine, const SunValues& sun,
              const RasterFrame& frame)
        : wall_(WallLine), sun_(sun), frame_(frame) {
        for (const TLineEnt& e : BuildingEdges)
            if (Casts(e)) edges_.push_back(&e);
        std::map<std::tuple<long double, long double, long double>, int> index;
        const auto find = [&](const TAcadPoint& p) {
            // The key is the exact coordinates, without tolerance, and includes z because the same
            // plan point at another height meets the wall elsewhere. Two edges meeting at one
            // corner give three ends instead of four. The size taken before the push is the index
            // of the new end.
            const auto [it, added] = index.try_emplace({p.x, p.y, p.z}, static_cast<int>(ends_.size()));
            if (added) ends_.push_back(p);
            return it->second;
        };
        for (const TLineEnt* e : edges_) edge_ends_.push_back({find(e->st), find(e->ed)});
        holders_ = SharedEndCandidates(edges_);
    }
    size_t Count() const override { return edges_.size(); }
    const std::vector<std::vector<int>>& Holders() const override { return holders_; }
    // The corners of an edge's quadrilateral depend on each end alone (its wall point and its
    // foot), so they are placed once per end and shared by the edges meeting there.
    void Cast(double hour, QuadSample& out) const override {
        // One buffer per thread lets samples be cast in parallel and keeps its capacity between
        // them. Values of an earlier hour do no harm, since the loop below overwrites each entry.
        thread_local std::vector<WallCaster::Hit> hits;
        const WallCaster caster(wall_, sun_, hour);
        hits.resize(ends_.size());
        out.scratch.resize(2 * ends_.size());  // per end: its wall point's cell, its foot's cell
        for (size_t v = 0; v < ends_.size(); ++v) {
            const WallCaster::Hit h = caster.At(ends_[v]);
            hits[v] = h;
            // The scratch cells of an end without a crossing keep old values. The edge loop
            // rejects an edge with such an end before it would read them.
            if (!h.crosses) continue;
            out.scratch[2 * v] = frame_.CellOf(h.x, ends_[v].z - h.drop);
            out.scratch[2 * v + 1] = frame_.CellOf(h.x, -h.drop);
        }
        out.corners.resize(4 * edges_.size());
        // Corners are not reset, so a rejected edge keeps whatever its four cells held; present
        // alone tells which groups belong to this hour.
        out.present.assign(edges_.size(), 0);
        for (size_t i = 0; i < edges_.size(); ++i) {
            const auto [st, ed] = edge_ends_[i];
            const WallCaster::Hit &a = hits[st], &b = hits[ed];
            // This is the same test as in WallCaster::Quad, so the fast and the plain pass accept
            // the same edges.
            if (!a.crosses || !b.crosses || !(a.before_ground || b.before_ground)) continue;
            out.present[i] = 1;
            RasterCell* c = &out.corners[4 * i];
            c[0] = out.scratch[2 * st];
            c[1] = out.scratch[2 * ed];
            c[2] = out.scratch[2 * ed + 1];
            c[3] = out.scratch[2 * st + 1];
        }
    }

private:
    const TLineEnt& wall_;
    const SunValues& sun_;
    RasterFrame frame_;
    std::vector<const TLineEnt*> edges_;
    std::vector<TAcadPoint> ends_;
    std::vector<std::pair<int, int>> edge_ends_;
    std::vector<std::vector<int>> holders_;
};

// The polylines of one traced outline cut to the wall; a whole wall inside it gets the border.
std::vector<std::vector<TAcadPoint>> WallLinesOf(const std::vector<TAcadPoint>& points, long double Lw, long double Hw,
                                                 bool& whole_wall) {
    std::vector<TLineEnt> segments;
    segments.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        TLineEnt s;
        s.st = points[i];
        s.ed = points[(i + 1) % points.size()];
        segments.push_back(s);
    }
    auto lines = ClipToWall(segments, Lw, Hw);
    whole_wall = lines.empty() && EnclosesWall(segments, Lw, Hw);
    if (whole_wall) lines.push_back(WallBorder(Lw, Hw));
    return lines;
}

// A shadow edge sweeping the wall faster than a cell per sample leaves stripes a sample or two
// short of (or over) their neighbours; at a threshold they become comb teeth and zigzags. The
// cells at or above T are closed and then opened with a square of kCleanRadius cells, and a cell
// changes only when its count lies within kCleanSamples of T: a change inside the sampling's
// own resolution, while a real narrow strip of sun or shadow keeps its line.
constexpr int kCleanRadius = 2;
constexpr int kCleanSamples = 2;

struct CellBox {
    int r0, r1, c0, c1;  // inclusive
};

// One square erosion (keep = all) or dilation (keep = any) of the mask over the box.
void Morph(std::vector<uint8_t>& mask, std::vector<uint8_t>& scratch, int rows, int cols, bool all) {
    const auto run = [&](const std::vector<uint8_t>& from, std::vector<uint8_t>& to, bool along_rows) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                bool v = all;
                for (int d = -kCleanRadius; d <= kCleanRadius; ++d) {
                    const int rr = along_rows ? r : r + d, cc = along_rows ? c + d : c;
                    // Beyond the box the mask is taken to continue as it is at the box's edge.
                    const int pr = std::clamp(rr, 0, rows - 1), pc = std::clamp(cc, 0, cols - 1);
                    const bool m = from[static_cast<size_t>(pr) * cols + pc] != 0;
                    v = all ? v && m : v || m;
                }
                to[static_cast<size_t>(r) * cols + c] = v;
            }
    };
    run(mask, scratch, true);
    run(scratch, mask, false);
}

void CleanThresholdStripes(ShadowCounts& counts, const CellBox& box, double T) {
    const int rows = box.r1 - box.r0 + 1, cols = box.c1 - box.c0 + 1;
    if (rows < 1 || cols < 1) return;
    std::vector<uint8_t> mask(static_cast<size_t>(rows) * cols), scratch(mask.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) mask[static_cast<size_t>(r) * cols + c] = counts.At(box.r0 + r, box.c0 + c) >= T;
    const std::vector<uint8_t> before = mask;
    // Gaps are closed first: a comb of thin sunlit slits must become one shaded area, not be
    // opened away with the narrow teeth between the slits.
    Morph(mask, scratch, rows, cols, false);  // closing: dilate, erode
    Morph(mask, scratch, rows, cols, true);
    Morph(mask, scratch, rows, cols, true);  // opening: erode, dilate
    Morph(mask, scratch, rows, cols, false);
    const double low = std::floor(T) - 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const size_t k = static_cast<size_t>(r) * cols + c;
            if (mask[k] == before[k]) continue;
            uint16_t& v = counts.At(box.r0 + r, box.c0 + c);
            if (before[k] && v <= T + kCleanSamples && low >= 0) v = static_cast<uint16_t>(low);
            else if (!before[k] && v >= T - kCleanSamples) v = static_cast<uint16_t>(std::ceil(T));
        }
}

// The cells of the wall rectangle, with room for the cleaning's reach, clipped to the grid.
CellBox WallCells(const RasterFrame& f, long double Lw, long double Hw) {
    const RasterCell low = f.CellOf(0, 0), high = f.CellOf(Lw, Hw);
    const auto clamp = [&](long long v) { return static_cast<int>(std::clamp(v, 1LL, f.M - 2LL)); };
    const int m = 2 * kCleanRadius + 1;
    return {clamp(high.row - m), clamp(low.row + m), clamp(low.col - m), clamp(high.col + m)};
}

// Whether the hourly wall shadow reaches the wall at some whole hour of the window.
bool WallReceivesShadow(OutlineWorkspace& ws, const std::vector<TLineEnt>& edges, const TLineEnt& wall,
                        const SunValues& sun, const SiteConditions& site) {
    for (double t = site.start_hour; t <= site.end_hour; t += 1.0) {
        BuildWallShadowSegments(ws, edges, wall, sun, t, true);
        if (!ws.ChainLines.empty()) return true;
    }
    return false;
}

}  // namespace

// Works out once what is shared by all ends at this hour, leaving At one intersection per end.
// Outside 8 to 16 hours SunAtHour supplies azimuth 0 and F 1.
WallCaster::WallCaster(const TLineEnt& WallLine, const SunValues& sun, double hour) : wall(WallLine) {
    double azimuth;
    SunAtHour(sun, hour, azimuth, F);
    theta = WallShadowDirection(sun, azimuth);
    const double omega = static_cast<double>(Angle2D(wall.st, wall.ed));
    const long double Lw = WallLength(wall);
    // Stretching the base line by 100 wall lengths each way gives a position to shadows passing
    // beside the wall, so a quadrilateral partly on it keeps its true corners. A wall 10 long
    // yields a line from -1000 to 1010.
    E1 = PolarPoint(wall.st, omega, -100 * Lw);
    E2 = PolarPoint(wall.ed, omega, 100 * Lw);
    if (theta != 0) {
        cos_theta = std::cos(static_cast<long double>(theta));
        sin_theta = std::sin(static_cast<long double>(theta));
    }
    // A wall of zero length skips the division and leaves the direction at its declared values.
    if (Lw > 0) {
        along_x = (wall.ed.x - wall.st.x) / Lw;
        along_y = (wall.ed.y - wall.st.y) / Lw;
    }
}

// The ray from P comes down to height 0 after a plan distance of P.z * F, at S. Meeting the wall
// line at plan distance d lowers it by d / F. With height 10 and F 2 it reaches 20; a wall 12 away
// is met after a drop of 6, at height 4.
WallCaster::Hit WallCaster::At(TAcadPoint P) const {
    Hit h;
    const long double length = P.z * F;
    const TAcadPoint S{P.x + length * cos_theta, P.y + length * sin_theta, P.z};
    TAcadPoint X;
    if (!IntersectSegments(S, P, E1, E2, false, X)) return h;
    h.crosses = true;
    // True when the wall is met between P and S, no farther out than where the ray comes down. An
    // edge needs this for one of its ends, not both.
    h.before_ground = IsPointOnSegment(X, S, P);
    // Projecting on the wall's unit direction gives a signed position: negative before wall.st,
    // more than the wall length beyond wall.ed.
    h.x = (X.x - wall.st.x) * along_x + (X.y - wall.st.y) * along_y;
    h.drop = Distance2D(P, X) / F;
    return h;
}

// Writes q only on success, so a caller must not read it after false.
bool WallCaster::Quad(const TLineEnt& e, const Hit& st, const Hit& ed, WallQuad& q) {
    if (!st.crosses || !ed.crosses || !(st.before_ground || ed.before_ground)) return false;
    q.P1 = SetPoint(st.x, e.st.z - st.drop, 0);
    q.P2 = SetPoint(ed.x, e.ed.z - ed.drop, 0);
    // A foot follows the same ray from height 0, which puts it at minus the drop. An end 10 high
    // with a drop of 6 spans from 4 down to -6.
    q.P2f = SetPoint(ed.x, -ed.drop, 0);
    q.P1f = SetPoint(st.x, -st.drop, 0);
    return true;
}

bool RasterizeWallShadow(const RasterFrame& frame, ShadowRaster& raster, ShadowBox& box, double hour,
                         const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine, const SunValues& sun) {
    if (BuildingEdges.empty() || !(frame.s > 0)) return false;
    const WallCaster caster(WallLine, sun, hour);
    bool any = false;
    long double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    for (const TLineEnt& e : BuildingEdges) {
        if (!Casts(e)) continue;
        WallQuad q;
        if (!WallCaster::Quad(e, caster.At(e.st), caster.At(e.ed), q)) continue;
        RasterCell corners[4];
        CellsOf(frame, q, corners);
        PaintConvexHull(raster, corners, 4);
        if (!any) {
            xmin = xmax = q.P1.x;
            ymin = ymax = q.P1.y;
            any = true;
        }
        for (const TAcadPoint& p : {q.P1, q.P2, q.P1f, q.P2f}) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    }
    const RasterCell low = frame.CellOf(xmin, ymin), high = frame.CellOf(xmax, ymax);
    const auto clamp = [M = frame.M](long long v) { return static_cast<int>(std::clamp(v, 0LL, M - 1LL)); };
    box.colMin = clamp(low.col);
    box.colMax = clamp(high.col);
    box.rowMax = clamp(low.row);
    box.rowMin = clamp(high.row);
    return true;
}

bool AccumulateWallReference(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                             const SunValues& sun, const SamplePlan& plan, const SampleGate& gate) {
    grid.Counts().Zero();
    const RasterFrame& f = plan.frame;
    ShadowRaster& raster = grid.Raster();
    raster.Reset(f.M);
    for (int k = 1; k < plan.n; ++k) {
        const double hour = plan.HourOf(k);
        if (gate && !gate(k, hour)) return false;
        raster.Clear();
        ShadowBox box;
        if (RasterizeWallShadow(f, raster, box, hour, BuildingEdges, WallLine, sun))
            CountShadowBox(raster, box, grid.Counts());
    }
    return true;
}

bool AccumulateWall(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                    const SunValues& sun, const SamplePlan& plan, const SampleGate& gate, int threads) {
    // The temporary WallQuads lives until this call returns, so nothing may hold on to it
    // afterwards.
    return grid.AccumulateQuads(WallQuads(BuildingEdges, WallLine, sun, plan.frame), plan, gate, threads);
}

void GetKabeHani(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                 const SunValues& sun, double start_hour, double end_hour, double& xmin, double& ymin, double& xmax,
                 double& ymax) {
    if (BuildingEdges.empty()) return;
    for (double t = start_hour; t <= end_hour; t += 1.0) {
        BuildWallShadowSegments(ws, BuildingEdges, WallLine, sun, t, true);
        for (const TLineEnt& s : ws.ChainLines)
            for (const TAcadPoint& p : {s.st, s.ed}) {
                xmin = std::min(xmin, static_cast<double>(p.x));
                xmax = std::max(xmax, static_cast<double>(p.x));
                ymin = std::min(ymin, static_cast<double>(p.y));
                ymax = std::max(ymax, static_cast<double>(p.y));
            }
    }
}

ToujiHani GetKabeToujiHani(EqualTimeGrid& grid, OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges,
                           const TLineEnt& WallLine, const SunValues& sun, double start_hour, double end_hour,
                           Feedback& feedback, int threads) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    GetKabeHani(ws, BuildingEdges, WallLine, sun, start_hour, end_hour, xmin, ymin, xmax, ymax);
    const double dx = xmax - xmin, dy = ymax - ymin;
    xmin -= 0.025 * dx;
    xmax += 0.025 * dx;
    ymin -= 0.025 * dy;
    ymax += 0.025 * dy;
    const double s0 = std::max(xmax - xmin, ymax - ymin) / 480;
    const int n0 = std::max(0, static_cast<int>(std::trunc((end_hour - start_hour) * 60 / 2.0)));
    feedback.PhaseStarted(n0);
    feedback.Progress(0);
    const SamplePlan plan{{480, s0, xmin, ymin}, 0, start_hour, 2.0, n0};
    AccumulateWall(
        grid, BuildingEdges, WallLine, sun, plan,
        [&](int k, double) {
            feedback.Progress(k + 1);
            feedback.ProcessMessages();
            return true;  // the extent pass cannot be stopped
        },
        threads);
    feedback.Progress(0);
    return CountedExtent(grid.Counts(), 1.0 * 60 / 2.0, xmin, ymin, s0);
}

WallEqualTimeResult DrawKabeTouji(host::IApplication& app, host::IBlock& block, const WallEqualTimeRun& run,
                                  EqualTimeGrid& grid, OutlineWorkspace& ws, SunValues& sun,
                                  std::atomic<bool>& DrawingActive, Feedback& feedback) {
    WallEqualTimeResult res;
    if (!run.BuildingEdges || run.BuildingEdges->empty()) return res;
    const std::vector<TLineEnt>& edges = *run.BuildingEdges;
    const SiteConditions& site = run.site;
    const std::string& layer = site.layers.wall;
    const auto esc = [&] {
        if (run.RunEsc) run.RunEsc();
        DrawingActive = false;
    };
    host::EnsureLinetype(app, host::kHiddenLinetype, host::kLinetypeFile);
    host::EnsureLayer(app, layer);
    DrawingActive = true;
    const TLineEnt& w = run.WallLine;
    const long double Lw = WallLength(w), Hw = WallHeight(w);
    const double H = site.text_height;
    PrepareSun(site, sun);
    if (const std::string sunless = SunlessWindowMessage(site); !sunless.empty()) {
        feedback.Message(kApplicationTitle, sunless);
        return res;
    }

    const ToujiHani ext =
        GetKabeToujiHani(grid, ws, edges, w, sun, site.start_hour, site.end_hour, feedback, run.threads);
    const int M = EqualTimeMeshCount(site.wall_step);
    const double m = EqualTimeStepSeconds(site.wall_step) / 60.0;
    const double s = std::max(ext.tymax - ext.tymin, ext.txmax - ext.txmin) / M;
    res.mesh_size = s;
    feedback.Status(StatusSlot::Result, FormatNumber("ﾒｯｼｭｻｲｽﾞ :%.1f", s));
    feedback.Status(StatusSlot::Activity, "");
    if (!(s > 0)) {
        // No extent: either no shadow reaches the wall at all, or it never stays for an hour.
        const bool reached = WallReceivesShadow(ws, edges, w, sun, site);
        feedback.Status(StatusSlot::Result, "ﾒｯｼｭｻｲｽﾞ : －");
        feedback.Message(kApplicationTitle, reached ? kWallShortShadowMessage : kWallUnshadedMessage);
        res.nothing_to_draw = true;
        return res;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return FormatElapsed(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    };
    const double window = site.end_hour - site.start_hour;
    const int n = std::max(0, static_cast<int>(std::trunc(window * 60 / m)));
    res.samples = n;
    feedback.PhaseStarted(n);
    const RasterFrame frame{M, s, ext.txmin, ext.tymin};
    const SamplePlan plan{frame, 0, site.start_hour, m, n};
    const bool counted = AccumulateWall(
        grid, edges, w, sun, plan,
        [&](int k, double hour) {
            feedback.Status(StatusSlot::Activity, "時刻：" + FormatTimeHM(hour));
            feedback.Progress(k + 1);
            feedback.ProcessMessages();
            if (DrawingActive) return true;
            esc();
            return false;
        },
        run.threads);
    res.stopped = !counted;
    feedback.Progress(0);

    ShadowCounts& counts = grid.Counts();
    bool drawn = false;
    int borders = 0;  // whole-wall lines so far; their labels are set side by side along the top
    for (int B = 0; B < 8 && !res.stopped; ++B) {
        const int d = 8 - B;
        feedback.Status(StatusSlot::Activity, "時間：" + std::to_string(d) + ".0Hr");
        feedback.ProcessMessages();
        if (!DrawingActive) {
            esc();
            res.stopped = true;
            break;
        }
        double T = d * 60 / m;
        // A window no longer than the duration never reaches d * 60 / m samples (the ends are not
        // sampled): a wall part shaded at every sample still gets its line.
        if (!(window > d)) T -= 1;
        CleanThresholdStripes(counts, WallCells(frame, Lw, Hw), T);
        const int color = kWallDurationColors[B];
        const std::string text = FormatNumber("%.1fHr", d);
        CountRegionScan scan{counts, grid.Raster(), frame, T, [&] {
                                 feedback.ProcessMessages();
                                 if (DrawingActive) return true;
                                 esc();
                                 return false;
                             }};
        const CountRegionResult regions = TraceCountRegions(scan, [&](CountOutline& o) {
            if (!DrawingActive || o.points.size() < 2) return;
            SmoothOutline(o.points, site.smoothing_factor);
            bool whole_wall = false;
            const auto lines = WallLinesOf(o.points, Lw, Hw, whole_wall);
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::vector<TAcadPoint>& pts = lines[i];
                std::vector<double> xy;
                for (const TAcadPoint& p : pts) {
                    xy.push_back(static_cast<double>(p.x));
                    xy.push_back(static_cast<double>(p.y));
                }
                auto pl = block.AddLightWeightPolyline(xy);
                pl->SetColor(color);
                pl->SetLayer(layer);
                // The first polyline is labelled at its end, pointing back along its last
                // segment; later ones at their start, along their first segment.
                TAcadPoint anchor = i == 0 ? pts.back() : pts.front();
                const double delta =
                    static_cast<double>(i == 0 ? Angle2D(anchor, pts[pts.size() - 2]) : Angle2D(anchor, pts[1]));
                if (whole_wall) anchor.x += borders * 4.0L * H;
                const TAcadPoint L = PolarPoint(anchor, delta + static_cast<double>(kPi / 4), 0.2L * H);
                auto label = block.AddText(text, SetPoint(L.x, L.y, 0), H);
                label->SetColor(color);
                label->SetRotation(delta);
                label->SetLayer(layer);
                ++res.polylines;
                drawn = true;
            }
            if (whole_wall) ++borders;
        });
        if (regions.end == CountRegionEnd::kStopped) res.stopped = true;
        else if (regions.end == CountRegionEnd::kLimit)
            feedback.Message("Sorn", "等時間：" + text + " 領域の数が " + std::to_string(scan.region_limit) +
                                         " を超えたため、残りの領域は作成しません．");
    }
    feedback.Status(StatusSlot::Activity, "所要時間 : " + elapsed());
    feedback.Status(StatusSlot::Result, FormatNumber("ﾒｯｼｭｻｲｽﾞ : %.1f", s));
    res.drawn = DrawingActive && drawn && !res.stopped;
    if (!drawn && !res.stopped) {
        // Shaded cells exist but every region touched the raster's border or fell outside the wall.
        feedback.Message(kApplicationTitle,
                         "壁面等時間の線はありません：1 "
                         "時間以上日影になる部分が壁面の外にあります（時刻ごとの壁面日影図は作成します）．");
        res.nothing_to_draw = true;
    }
    return res;
}

}  // namespace velsorn
