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

// Directions and radii of the ends of the first `count` map segments, each point's taken once.
struct EndsPolar {
    std::vector<double> angleSt, angleEd, radiusSt, radiusEd;
    EndsPolar() = default;
    EndsPolar(const std::vector<TLineEnt>& segments, std::size_t count);
};

// The wedges behind HiddenSegments: for each narrow sector of the map, how far out the chains of
// the top edges whose wedges hold the whole sector reach at most. Map coordinates before the turn.
class SkyInterior {
public:
    SkyInterior() = default;  // no wedges: nothing lies inside
    SkyInterior(const std::vector<TLineEnt>& segments, const std::vector<ProjectedRun>& runs, std::size_t arcFirst,
                long double R);
    bool Empty() const { return reach_.empty(); }
    // Whether the segment lies inside some wedge with the margin on every side, given the
    // directions (radians in [0, 2pi), before the turn) and radii of its ends.
    bool Inside(const TLineEnt& s, double angleSt, double angleEd, double radiusSt, double radiusEd) const;

    // Directions and radii of the ends of the segments the wedges were found from.
    const EndsPolar& Ends() const { return ends_; }

private:
    std::vector<double> reach_;
    double margin_ = 0, rimLimit_ = 0;
    EndsPolar ends_;
};

// HiddenSegments with the wedges already found.
std::vector<char> HiddenSegments(const std::vector<TLineEnt>& segments, std::size_t arcFirst, long double R,
                                 const SkyInterior& interior);

// After merging, the merged segments (turned north up by `turn` radians) that lie inside a
// wedge with the margin and on no line near that of an unmarked one. Merging has made the
// segments what they will be, so no partner can reshape them any more; such a segment neither
// touches the outline nor cuts a segment anywhere near it, so splitting and tracing without it
// gives the same outline.
std::vector<char> InsideMerged(const std::vector<TLineEnt>& merged, const SkyInterior& interior, double turn);

}  // namespace velsorn::sky_steps
