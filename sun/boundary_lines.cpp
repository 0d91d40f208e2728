// Boundary lines: the site's outlines are traced one after the other with the outline pipeline,
// and the offset of all of them together is drawn at each distance.
#include "sun/boundary_lines.h"

#include "sun/boundary_offset.h"

namespace velsorn {

std::vector<std::vector<TLineEnt>> TraceSiteOutlines(OutlineWorkspace& ws) {
    std::vector<std::vector<TLineEnt>> outlines;
    ws.MergeOverlappingSegments(false);
    ws.ComputeChainSpan();
    ws.SplitLines.clear();
    ws.SplitAtIntersections();
    ws.RemoveDuplicateSegments();
    // A line sticking out of the site (a leader, a fence end) closes nothing; as the first
    // segment of the walk it would make the whole site fail.
    ws.RemoveDanglingSegmentsRepeatedly(0);
    while (ws.SplitLines.size() >= 3) {
        if (!ws.TraceNextOutline(false) || ws.ChainLines.size() < 3) break;
        outlines.push_back(ws.ChainLines);
        // The next site is what lies apart from this one.
        ws.RemoveInnerSegments();
        ws.RemoveDanglingSegmentsRepeatedly(0);
    }
    ws.ChainLines.clear();
    return outlines;
}

BoundaryResult MakeKyoukaisen(OutlineWorkspace& ws, host::IDocument& doc) {
    if (ws.ChainLines.size() <= 2) {
        ws.ChainLines.clear();
        return BoundaryResult::NothingToDo;
    }
    const std::vector<std::vector<TLineEnt>> outlines = TraceSiteOutlines(ws);
    std::vector<std::vector<std::vector<OffsetVertex>>> lines;
    bool ok = !outlines.empty();
    for (long double d : kBoundaryDistances) {
        if (!ok) break;
        lines.push_back(OffsetOutlines(outlines, d, &ok));
        ok = ok && !lines.back().empty();
    }
    if (!ok) {
        doc.Utility()->Prompt(kBoundaryFailedText);
        return BoundaryResult::Failed;
    }
    host::Ref<host::IBlock> space = doc.ModelSpace();
    for (const auto& loops : lines) {
        for (const auto& loop : loops) {
            std::vector<double> xy;
            for (const OffsetVertex& v : loop) {
                xy.push_back(static_cast<double>(v.at.x));
                xy.push_back(static_cast<double>(v.at.y));
            }
            host::Ref<host::IPolyline> pl = space->AddLightWeightPolyline(xy);
            pl->SetClosed(true);
            for (std::size_t i = 0; i < loop.size(); ++i)
                if (loop[i].bulge != 0) pl->SetBulge(static_cast<int>(i), loop[i].bulge);
            pl->Update();
        }
    }
    return BoundaryResult::Drawn;
}

}  // namespace velsorn
