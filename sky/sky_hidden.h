// Projected segments that lie deep inside the projection of a wall and so can never take part in
// the traced outline. Leaving them out of the trace gives the outline of the whole list, from a
// fraction of the pieces.
#pragma once

#include <cstddef>
#include <vector>

#include "core/records.h"

namespace velsorn::sky_steps {

// The segments one projected edge added to the map list: [first, first + count).
struct ProjectedRun {
    std::size_t first = 0, count = 0;
    int kind = 0;  // the edge's kind (kSkyTopEdge, ...)
};

// Marks (1) the segments before arcFirst that lie, with a clear margin on every side, inside the
// wedge that some top edge hides: its chain of segments, the radial lines down to the rim at its
// two ends and the rim arc between them enclose that wedge, and the outline encloses it too.
// A marked segment is at least the margin away from every segment the outline can be made of, and
// on no line near that of an unmarked one (far apart collinear pieces can cut each other through
// rounding), so the outline traced without the marked ones is that of the whole list.
// Map coordinates before the turn to north up; the rim arc is segments [arcFirst, end).
std::vector<char> HiddenSegments(const std::vector<TLineEnt>& segments, const std::vector<ProjectedRun>& runs,
                                 std::size_t arcFirst, long double R);

}  // namespace velsorn::sky_steps
