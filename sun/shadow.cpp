// Shadow of the building at one moment: cast, split, then trace outline after outline.
#include "sun/shadow.h"

#include "core/app_title.h"
#include "core/geometry.h"
#include "core/limits.h"
#include "core/outline_index.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace velsorn {

std::string PlaneAboveBuildingMessage(const std::vector<TLineEnt>& BuildingEdges, double h) {
    if (BuildingEdges.empty()) return "";
    long double top = BuildingEdges.front().st.z;
    for (const TLineEnt& e : BuildingEdges) top = std::max({top, e.st.z, e.ed.z});
    if (h < top) return "";
    char buf[200];
    std::snprintf(
        buf, sizeof buf,
        "測定面の高さ %.2f m が建物の最も高い部分 %.2f m 以上のため、日影はできません．測定面の高さを確認して下さい．",
        h / 1000, static_cast<double>(top) / 1000);
    return buf;
}

ShadowMoment BuildShadowSegments(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                                 double hour, long double h, std::atomic<bool>& DrawingActive, Feedback& feedback) {
    ws.ChainLines.clear();
    ws.ChainLines.reserve(BuildingEdges.size() * 4);
    ws.CoveringQuads.clear();
    ws.CoveringQuads.reserve(BuildingEdges.size());
    for (const TLineEnt& e : BuildingEdges) {
        TLineEnt plan;
        plan.st = {e.st.x, e.st.y, 0};
        plan.ed = {e.ed.x, e.ed.y, 0};
        ws.ChainLines.push_back(plan);
    }
    ShadowMoment m;
    SunAtHour(sun, hour, m.azimuth, m.factor);
    const double theta = ShadowDirection(sun, m.azimuth);
    for (const TLineEnt& e : BuildingEdges) {
        if (!DrawingActive) {
            ws.ChainLines.clear();
            return m;
        }
        feedback.ProcessMessages();
        TAcadPoint s1 = e.st.z > h ? PolarPoint(e.st, theta, (e.st.z - h) * m.factor) : e.st;
        TAcadPoint s2 = e.ed.z > h ? PolarPoint(e.ed, theta, (e.ed.z - h) * m.factor) : e.ed;
        s1.z = 0;
        s2.z = 0;
        TLineEnt seg;
        seg.st = s1;
        seg.ed = s2;
        ws.ChainLines.push_back(seg);
        seg.ed = {e.st.x, e.st.y, 0};
        ws.ChainLines.push_back(seg);
        seg.st = s2;
        seg.ed = {e.ed.x, e.ed.y, 0};
        ws.ChainLines.push_back(seg);
        // The edge's plan, its shadow and the two connectors close the area the edge sweeps.
        ws.CoveringQuads.push_back({{{e.st.x, e.st.y, 0}, {e.ed.x, e.ed.y, 0}, s2, s1}});
    }
    return m;
}

bool TraceShadowOutlines(OutlineWorkspace& ws, double hour, std::atomic<bool>& DrawingActive, Feedback& feedback,
                         const std::function<void()>& action) {
    // A shadow that runs out past the coordinate bound (a building hundreds of millions of metres
    // high) could only be traced by the unindexed loops, whose time grows with the square of the
    // pieces: the moment is refused and named instead.
    if (DrawingActive && !outline_detail::AllIndexable(ws.ChainLines)) {
        ws.ChainLines.clear();
        feedback.Message(kApplicationTitle,
                         "図形が大きすぎます: " + FormatTimeHMS(hour) +
                             " の日影は座標の上限（絶対値 1e12）を超えて伸びます．建物の高さを確認して下さい．");
        return false;
    }
    // Each step says its name; the workspace's progress (when shown) says how far it has got.
    if (DrawingActive) {
        feedback.Status(StatusSlot::Step, "重なった線分の統合");
        ws.DropCoveredSegments();
        ws.MergeOverlappingSegments(false);
        ws.ComputeChainSpan();
        ws.ChainSpan *= 1000;
        ws.SplitLines.clear();
        if (!DrawingActive) return true;
        feedback.Status(StatusSlot::Step, "交点での分割");
        ws.MostPieces = kMostShadowPieces;
        ws.Going = &DrawingActive;
        ws.SplitAtIntersections();
        ws.MostPieces = 0;
        ws.Going = nullptr;
        if (ws.PiecesExceeded) {
            feedback.Message(kApplicationTitle,
                             "図形が多すぎます: " + FormatTimeHMS(hour) + " の日影は交点で分けると線分が上限の " +
                                 std::to_string(kMostShadowPieces) + " 本を超えます．建物を分けて作図して下さい．");
            return false;
        }
        if (!DrawingActive) return true;
        feedback.Status(StatusSlot::Step, "重複した線分の除去");
        ws.RemoveDuplicateSegments();
    }
    if (!DrawingActive) return true;
    feedback.Status(StatusSlot::Step, "輪郭の追跡");
    std::size_t traced = 0;
    // Loose ends go first: a piece that closes nothing (the plan of a low wall standing apart) must
    // not become the start of the first walk, which would fail and lose every outline of the moment.
    const OutlinesEnd end =
        ws.TraceEveryOutline([&] { return DrawingActive.load(); },
                             [&] {
                                 action();
                                 feedback.Status(StatusSlot::Step,
                                                 "輪郭の追跡 " + std::to_string(++traced) + " 本目まで");
                             });
    if (end == OutlinesEnd::WalkFailed && DrawingActive && ws.SplitLines.size() > 3)
        feedback.Message(kApplicationTitle, FormatTimeHMS(hour) + " 日影作成に失敗しました．");
    return true;
}

}  // namespace velsorn
