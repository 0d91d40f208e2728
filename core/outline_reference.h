// The outline operations as plain loops over every pair, exactly as the results are defined.
// The indexed operations of OutlineWorkspace must agree with these to the bit; tests and the
// outline benchmark compare the two.
#pragma once

#include <vector>

#include "core/outline.h"

namespace velsorn::reference {

void SortPointsByDistance(OutlineWorkspace& w, TAcadPoint base);
void ComputeChainSpan(OutlineWorkspace& w);
bool IsPointInsideChain(TAcadPoint point, const std::vector<TLineEnt>& segments, long double span);
void RemoveDanglingSegments(OutlineWorkspace& w);
void RemoveDuplicateSegments(OutlineWorkspace& w);
void RemoveInnerSegments(OutlineWorkspace& w);
void MergeOverlappingSegments(OutlineWorkspace& w, bool sameLevel);
void MergeCollinearNeighbours(OutlineWorkspace& w);
void RemoveBackAndForthPairs(OutlineWorkspace& w);
bool TraceOuterOutline(OutlineWorkspace& w, bool mergeCollinear);
void SplitAtIntersections(OutlineWorkspace& w);

}  // namespace velsorn::reference
