// Shadow on a wall: cast every building edge along the sun's rays onto the wall plane, trace the
// outlines in the wall's elevation, cut them to the wall and draw them with the frame.
#include "sun/wall_shadow.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/tolerances.h"
#include "host/output.h"

namespace velsorn {
namespace {

// Moves the end of a segment that lies beyond a line onto the line (infinite lines; an end with
// no crossing stays).
void MoveOnto(TLineEnt& s, bool st_beyond, bool ed_beyond, TAcadPoint l1, TAcadPoint l2) {
    TAcadPoint x;
    // Both lines are taken as infinite, so a crossing is found even where the segment stops short.
    // It is computed once, before either end moves, and without a crossing the segment keeps both
    // ends.
    if (!IntersectSegments(s.st, s.ed, l1, l2, false, x)) return;
    x.z = 0;
    if (st_beyond) s.st = x;
    if (ed_beyond) s.ed = x;
}

}  // namespace

// Turns an azimuth into a plan angle by subtracting it from a quarter turn; the two extra full
// turns keep the usual results positive until the loop removes them. With azimuth plus offset 0,
// 4.5 pi comes down to 0.5 pi, the +y direction.
double WallShadowDirection(const SunValues& sun, double azimuth) {
    double theta = static_cast<double>(4.5 * kPi - (azimuth + sun.NorthOffset));
    while (theta >= static_cast<double>(2 * kPi)) theta = static_cast<double>(theta - 2 * kPi);
    if (std::fabs(theta) < 0.00001) theta = 0;
    return theta;
}

TLineEnt OrientWallLine(TAcadPoint st, TAcadPoint ed, double thickness, const std::vector<TLineEnt>& BuildingEdges) {
    TLineEnt w;
    w.st = st;
    w.ed = ed;
    w.atumi = thickness;
    if (!BuildingEdges.empty()) {
        const TAcadPoint b = BuildingEdges.front().st;
        const double wall_angle = static_cast<double>(Angle2D(st, ed));
        // The 100 only gives the perpendicular a direction, because the crossing below is sought
        // on infinite lines.
        const TAcadPoint p = PolarPoint(b, wall_angle + static_cast<double>(kPi / 2), 100);
        TAcadPoint foot;
        if (IntersectSegments(st, ed, b, p, false, foot)) {
            const double towards = static_cast<double>(Angle2D(foot, b));
            const TAcadPoint mid = SetPoint((st.x + ed.x) / 2, (st.y + ed.y) / 2, 0);
            const TAcadPoint o = PolarPoint(mid, towards, 100);
            // The line from mid to o is square to the wall, so the angle to st is a quarter turn
            // one way or the other, and this test tells which. The heights travel with their ends
            // in the swap.
            if (OutlineWorkspace::TurnAngle(o, mid, st, false) - kPi / 2 < 0.00001) std::swap(w.st, w.ed);
        }
    }
    // Each end is raised by itself, after the swap. Ends at 0 and 3000 become 20000 and 3000, and
    // WallHeight then gives 20000.
    if (w.st.z == 0) w.st.z = kDefaultWallHeight;
    if (w.ed.z == 0) w.ed.z = kDefaultWallHeight;
    return w;
}

long double WallLength(const TLineEnt& w) { return Distance2D(w.st, w.ed); }

long double WallHeight(const TLineEnt& w) {
    // The higher end counts for the whole wall; the default applies only when neither end is above
    // 0.
    return w.st.z > 0 || w.ed.z > 0 ? std::max(w.st.z, w.ed.z) : kDefaultWallHeight;
}

// Turns p about w.st by its angle from the wall and keeps only the x part, so any distance off the
// wall line is dropped. For a wall from (0,0) to (0,1000), a point at (0,300) with z 2500 becomes
// (300, 2500), and one at (0,-300) gets x -300.
TAcadPoint ToWallCoordinates(const TLineEnt& w, TAcadPoint p) {
    const double a = static_cast<double>(Angle2D(w.st, w.ed) - Angle2D(w.st, p));
    const TAcadPoint turned = PolarPoint(w.st, a, Distance2D(w.st, p));
    return SetPoint(turned.x - w.st.x, p.z, 0);
}

void SnapWallNorthOffset(SunValues& sun) {
    if (std::fabs(sun.NorthOffset) < 0.00001) sun.NorthOffset = 0;
}

bool BuildWallShadowSegments(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& w,
                             const SunValues& sun, double hour, bool check) {
    ws.ChainLines.clear();
    double azimuth, F;
    SunAtHour(sun, hour, azimuth, F);
    const double theta = WallShadowDirection(sun, azimuth);
    // F is the shadow length per unit of height, so its reciprocal is the fall of the ray per unit
    // of plan distance. Callers must have the sun above the horizon.
    const long double tan_alt = 1.0L / F;  // tangent of the sun's altitude
    const long double Lw = WallLength(w);
    const TAcadPoint E1 = PolarPoint(w.st, static_cast<double>(Angle2D(w.ed, w.st)), 100 * Lw);
    const TAcadPoint E2 = PolarPoint(w.ed, static_cast<double>(Angle2D(w.st, w.ed)), 100 * Lw);
    if (check) {
        bool reaches = false;
        for (const TLineEnt& e : BuildingEdges) {
            for (const TAcadPoint& P : {e.st, e.ed}) {
                // The segment from P to the tip of its ground shadow is tested with its real
                // length, so a shadow that ends before the wall line does not count. One reaching
                // point is enough for the hour.
                TAcadPoint S = PolarPoint(P, theta, P.z * F), x;
                S.z = 0;
                if (IntersectSegments(S, P, E1, E2, true, x)) {
                    reaches = true;
                    break;
                }
            }
            if (reaches) break;
        }
        if (!reaches) return false;
    }
    // Where the sun's ray through P meets the wall plane, and the foot of the face below P there.
    const auto onto_wall = [&](TAcadPoint P, TAcadPoint& top, TAcadPoint& foot) {
        const TAcadPoint Q = PolarPoint(P, theta, 100);
        TAcadPoint X;
        // A ray parallel to the wall has no crossing, and the edge is then left out. The crossing
        // may lie beyond the wall's ends; ClipToWall cuts that part off later.
        if (!IntersectSegments(Q, P, w.st, w.ed, false, X)) return false;
        const long double drop = tan_alt * Distance2D(X, P);
        top = SetPoint(X.x, X.y, P.z - drop);
        // This is the shadow of the ground point below P. With F 2, z 10000 and a wall 4000 away,
        // the drop is 2000, so top is at 8000 and foot at -2000.
        foot = SetPoint(X.x, X.y, -drop);
        return true;
    };
    for (const TLineEnt& e : BuildingEdges) {
        TAcadPoint st1, st2, ed1, ed2;
        if (!onto_wall(e.st, st1, st2) || !onto_wall(e.ed, ed1, ed2)) continue;
        // The four sides are stored in no walking order; MakeKabeLine's later steps split and
        // trace them into outlines.
        for (auto [a, b] : {std::pair{st1, ed1}, {st1, st2}, {ed1, ed2}, {st2, ed2}}) {
            TLineEnt s;
            s.st = ToWallCoordinates(w, a);
            s.ed = ToWallCoordinates(w, b);
            ws.ChainLines.push_back(s);
        }
    }
    return !ws.ChainLines.empty();
}

bool MakeKabeLine(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& w,
                  const SunValues& sun, double hour, bool chk) {
    ws.ChainLines.clear();
    if (BuildingEdges.empty()) return false;
    if (!BuildWallShadowSegments(ws, BuildingEdges, w, sun, hour, chk)) return false;
    ws.MergeOverlappingSegments(false);
    ws.ComputeChainSpan();
    // DrawKabeLine can leave an hour with pieces still held here, and they must not mix with this
    // hour's segments.
    ws.SplitLines.clear();
    ws.SplitAtIntersections();
    ws.RemoveDuplicateSegments();
    // A piece that closes nothing must not become the start of the first walk, or the walk fails
    // and the hour loses every outline.
    ws.RemoveDanglingSegmentsRepeatedly(0);
    // Only the first outline is taken. The remaining pieces stay in ws.SplitLines, from which
    // DrawKabeLine traces the next ones.
    const bool ok = ws.TraceNextOutline(false);
    return ok && !ws.ChainLines.empty();
}

std::vector<std::vector<TAcadPoint>> ClipToWall(const std::vector<TLineEnt>& outline, long double Lw, long double Hw) {
    const TAcadPoint o{0, 0, 0}, right{1, 0, 0}, up{0, 1, 0};
    const TAcadPoint top1{0, Hw, 0}, top2{1, Hw, 0}, far1{Lw, 0, 0}, far2{Lw, 1, 0};
    std::vector<TLineEnt> kept;
    for (TLineEnt s : outline) {
        if (SamePoint2D(s.st, s.ed, kCoincide)) continue;
        if (s.st.y < 0 && s.ed.y < 0) continue;
        // Each cut works on the result of the one before, so a segment passing outside a corner is
        // dropped by a later test. With Hw 5000, (-4000,3000) to (2000,9000) is first cut at
        // (-2000,5000), and then both ends have x below 0.
        MoveOnto(s, s.st.y < 0, s.ed.y < 0, o, right);
        if (s.st.y > Hw && s.ed.y > Hw) continue;
        MoveOnto(s, s.st.y > Hw, s.ed.y > Hw, top1, top2);
        if (s.st.x < 0 && s.ed.x < 0) continue;
        MoveOnto(s, s.st.x < 0, s.ed.x < 0, o, up);
        if (s.st.x > Lw && s.ed.x > Lw) continue;
        MoveOnto(s, s.st.x > Lw, s.ed.x > Lw, far1, far2);
        kept.push_back(s);
    }
    std::vector<std::vector<TAcadPoint>> lines;
    for (size_t i = 0; i < kept.size(); ++i) {
        // Only neighbours in the list are joined, so when an outline starts inside the wall and is
        // cut elsewhere, its first and last parts stay separate polylines.
        if (i == 0 || !SamePoint2D(kept[i].st, kept[i - 1].ed, kCoincide)) lines.push_back({kept[i].st});
        lines.back().push_back(kept[i].ed);
    }
    return lines;
}

bool EnclosesWall(const std::vector<TLineEnt>& outline, long double Lw, long double Hw) {
    // An empty clip means the outline lies either wholly outside the wall or around it. No side
    // crosses the wall then, so testing its centre decides for the whole rectangle.
    if (outline.size() < 3 || !ClipToWall(outline, Lw, Hw).empty()) return false;
    long double span = 0;
    for (const TLineEnt& s : outline)
        span = std::max({span, std::fabs(s.st.x), std::fabs(s.st.y), std::fabs(s.ed.x), std::fabs(s.ed.y)});
    // This is longer than the distance from the wall's centre to any outline point: a reach of
    // 30000 with a 10000 by 5000 wall gives 180000.
    span = 4 * (span + Lw + Hw);
    return OutlineWorkspace::IsPointInsideChain(SetPoint(Lw / 2, Hw / 2, 0), outline, span);
}

std::vector<TAcadPoint> WallBorder(long double Lw, long double Hw) {
    return {SetPoint(0, Hw, 0), SetPoint(0, 0, 0), SetPoint(Lw, 0, 0), SetPoint(Lw, Hw, 0), SetPoint(0, Hw, 0)};
}

WallHourlyResult DrawKabeLine(host::IApplication& app, host::IBlock& block, const WallRun& run, OutlineWorkspace& ws,
                              SunValues& sun, std::atomic<bool>& DrawingActive, Feedback& feedback) {
    WallHourlyResult res;
    // Set before the first return, so a stop left from an earlier run does not end this one.
    DrawingActive = true;
    if (!run.BuildingEdges || run.BuildingEdges->empty()) return res;
    const std::vector<TLineEnt>& edges = *run.BuildingEdges;
    const SiteConditions& site = run.site;
    const std::string& wall_layer = site.layers.wall;
    const std::string& frame_layer = site.layers.wall_frame;
    host::EnsureLinetype(app, host::kHiddenLinetype, host::kLinetypeFile);
    host::EnsureLayer(app, frame_layer);
    host::EnsureLayer(app, wall_layer);
    PrepareSun(site, sun);
    // Must follow PrepareSun, which sets the offset that is snapped here.
    SnapWallNorthOffset(sun);
    const double H = site.text_height;
    const TLineEnt& w = run.WallLine;
    const long double Lw = WallLength(w), Hw = WallHeight(w);

    const auto frame_line = [&](long double x1, long double y1, long double x2, long double y2) {
        auto line = block.AddLine(SetPoint(x1, y1, 0), SetPoint(x2, y2, 0));
        line->SetColor(251);
        line->SetLayer(frame_layer);
        return line;
    };
    // Along the wall line itself the placed plan already shows the bottom line.
    for (long long k = site.on_wall_line ? 1 : 0; k <= static_cast<long long>(std::trunc(Hw / 1000)); ++k) {
        // A wall 3500 high gets lines at 0, 1000, 2000 and 3000, the odd ones in the hidden
        // linetype.
        auto line = frame_line(0, k * 1000.0L, Lw, k * 1000.0L);
        if (k % 2 != 0) line->SetLinetype(host::kHiddenLinetype);
    }
    for (long long k = 0; k <= static_cast<long long>(std::trunc(Lw / 5000)); ++k)
        frame_line(k * 5000.0L, 0, k * 5000.0L, Hw);
    // Closes the frame at the wall's end, since the 5000 steps usually stop short of it: 12000
    // gives 0, 5000 and 10000.
    frame_line(Lw, 0, Lw, Hw);
    res.drawn = true;

    // Without a positive step the hour loop would not advance. The frame is already in the block,
    // so drawn stays true.
    if (!(site.interval > 0)) return res;
    int borders = 0;  // whole-wall moments so far; their labels are stacked down the wall's left
    const auto draw_polyline = [&](const std::vector<TAcadPoint>& pts, double t, TAcadPoint anchor) {
        std::vector<double> xy;
        xy.reserve(pts.size() * 2);
        for (const TAcadPoint& p : pts) {
            xy.push_back(static_cast<double>(p.x));
            xy.push_back(static_cast<double>(p.y));
        }
        auto pl = block.AddLightWeightPolyline(xy);
        pl->SetLayer(wall_layer);
        // Times between whole hours are told apart by linetype: 9.5 is hidden, 9 is not.
        if (t - std::trunc(t) > 0) pl->SetLinetype(host::kHiddenLinetype);
        const TAcadPoint L = PolarPoint(anchor, static_cast<double>(-kPi / 4), 0.2L * H);
        auto label = block.AddText(FormatTimeHM(t), SetPoint(L.x, L.y, 0), H);
        label->SetLayer(wall_layer);
        label->SetHorizontalAlignment(0);
        label->SetVerticalAlignment(3);
        label->SetTextAlignmentPoint(SetPoint(L.x, L.y, 0));
        ++res.outlines;
    };
    const double end = site.end_hour;
    for (double t = site.start_hour; t <= end; t += site.interval) {
        // Gives the stop button a chance to clear DrawingActive, which is tested right after.
        feedback.ProcessMessages();
        // The stop button ends this phase too, not only the counting of the equal-time lines.
        if (!DrawingActive) {
            res.stopped = true;
            break;
        }
        ws.ChainLines.clear();
        if (!SunAboveHorizon(sun, t)) continue;  // no sun, no shadow line on the wall
        if (!MakeKabeLine(ws, edges, w, sun, t, true)) continue;
        // Each pass cleans and draws the outline in ws.ChainLines, then traces the next one from
        // the pieces left in ws.SplitLines.
        for (;;) {
            ws.RemoveInnerSegments();
            if (ws.SplitLines.size() > 3) ws.RemoveDanglingSegmentsRepeatedly(3);
            else ws.RemoveDanglingSegments();
            const auto lines = ClipToWall(ws.ChainLines, Lw, Hw);
            // The first polyline is labelled at its last point and the others at their first.
            for (size_t i = 0; i < lines.size(); ++i)
                draw_polyline(lines[i], t, i == 0 ? lines[i].back() : lines[i].front());
            // An outline around the whole wall is cut away entirely; its border is the shadow line.
            if (lines.empty() && EnclosesWall(ws.ChainLines, Lw, Hw)) {
                // The count runs over all hours, so labels do not cover each other: with Hw 5000
                // and H 300 they start at 5000, 4550 and 4100.
                TAcadPoint anchor = SetPoint(0, Hw - borders * 1.5L * H, 0);
                draw_polyline(WallBorder(Lw, Hw), t, anchor);
                ++borders;
            }
            ws.ChainLines.clear();
            // Fewer than three pieces cannot enclose an area.
            if (ws.SplitLines.size() < 3) break;
            // A walk that fails leaves the rest of this hour undrawn instead of looping on it.
            if (!ws.TraceNextOutline(false) || ws.ChainLines.empty()) break;
        }
    }
    return res;
}

}  // namespace velsorn
