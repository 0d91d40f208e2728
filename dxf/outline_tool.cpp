// Tracing the selection's outline: the walk's angle tests are exact only to a tolerance in
// drawing units, so a figure that fails at its own size may close when scaled up.
#include "dxf/outline_tool.h"

#include <cmath>

#include "core/geometry.h"

namespace velsorn::dxf {

long double AttemptScale(int attempt) { return std::pow(10.0L, attempt + 1); }

bool TraceOutlineOfLines(OutlineWorkspace& ws, const std::vector<TAcadLineBlk>& lines, int attempts) {
    ws.ChainLines.clear();
    for (const TAcadLineBlk& l : lines) {
        TLineEnt s;
        s.st = l.st;
        s.ed = l.ed;
        ws.ChainLines.push_back(s);
    }
    ws.MergeOverlappingSegments(false);
    ws.SplitLines.clear();
    ws.SplitAtIntersections();
    ws.RemoveDuplicateSegments();
    for (int k = 0; k < attempts; ++k) {
        // Each attempt scales the last one's segments by ten: attempt k works at 10^(k+1).
        for (TLineEnt& s : ws.SplitLines) {
            s.st = ScalePoint(s.st, 10);
            s.ed = ScalePoint(s.ed, 10);
        }
        const long double scale = AttemptScale(k);
        ws.ComputeMinCorner();
        ws.TracePredecessor = ws.MinCorner;
        ws.TracePredecessor.y -= 100 * scale;
        ws.TraceStart = ws.FindTraceStart();
        if (ws.TraceOuterOutline(true)) {
            for (TLineEnt& s : ws.ChainLines) {
                s.st = {s.st.x / scale, s.st.y / scale, s.st.z / scale};
                s.ed = {s.ed.x / scale, s.ed.y / scale, s.ed.z / scale};
            }
            return true;
        }
    }
    ws.ChainLines.clear();
    return false;
}

}  // namespace velsorn::dxf
