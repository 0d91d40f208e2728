// The outline pipeline: turns a loose collection of plan segments into the closed outlines of
// the areas they enclose (merge overlaps, split at crossings, drop duplicates, trace the boundary).
// The state that the operations share lives in one OutlineWorkspace per computation.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "core/feedback.h"
#include "core/point.h"
#include "core/records.h"

namespace velsorn {

// Usual order: fill ChainLines; MergeOverlappingSegments; ComputeChainSpan; SplitLines.clear();
// SplitAtIntersections; RemoveDuplicateSegments; then per outline TraceNextOutline. For a further
// outline: RemoveInnerSegments, RemoveDanglingSegments, trace again.
//
// The operations are indexed (grids and hashes of end points) but give exactly the segments, the
// order and the bits of the plain quadratic loops in outline_reference.h.
// A convex quadrilateral whose four sides are all among the ChainLines: its inside is enclosed
// by whatever outline encloses those sides (the sweep of one edge's shadow is one).
struct CoverQuad {
    TAcadPoint p[4];
};

// How TraceEveryOutline ended.
enum class OutlinesEnd {
    Finished,    // fewer than three pieces are left
    WalkFailed,  // a walk did not close; SplitLines holds what is left
    Stopped,     // `active` answered false
};

class OutlineWorkspace {
public:
    // Input of merging, spanning and splitting; output of tracing (consecutive segments).
    std::vector<TLineEnt> ChainLines;
    // Regions known to lie inside the outlines of ChainLines; see DropCoveredSegments.
    std::vector<CoverQuad> CoveringQuads;
    // The split segments: input of tracing and of the inner and dangling clean-up.
    std::vector<TLineEnt> SplitLines;
    // Scratch point list; SplitAtIntersections leaves the points of the last segment it split.
    std::vector<TTempPoint> TempPoints;
    TAcadPoint MinCorner;         // least x, least y of the SplitLines end points
    TAcadPoint TraceStart;        // where tracing starts and must end
    TAcadPoint TracePredecessor;  // the point the walk arrives from at TraceStart
    long double ChainSpan = 0;    // greatest end-point distance of ChainLines
    // When not 0, SplitAtIntersections stops as soon as it has made more pieces than this, with
    // SplitLines empty and PiecesExceeded set (coordinates that cannot be indexed are not bounded).
    std::size_t MostPieces = 0;
    bool PiecesExceeded = false;
    // When set and cleared while SplitAtIntersections runs, the split stops with SplitLines empty.
    const std::atomic<bool>* Going = nullptr;
    // When set, the long operations drive Progress and let it process pending messages.
    bool ShowProgress = false;
    Feedback* Progress = &SilentFeedback();

    // TempPoints ascending by plan distance from base (exchange sort: equal distances keep the
    // order that sort produces).
    void SortPointsByDistance(TAcadPoint base);
    void ComputeChainSpan();
    // Ray casting; true inside or on the boundary. One query scans the list once.
    static bool IsPointInsideChain(TAcadPoint point, const std::vector<TLineEnt>& segments, long double span);
    // Keeps the SplitLines segments whose both ends touch another segment.
    void RemoveDanglingSegments();
    // RemoveDanglingSegments again and again while SplitLines holds more than `floor` segments,
    // until a pass removes nothing; the same lists as those passes, without rebuilding per pass.
    void RemoveDanglingSegmentsRepeatedly(std::size_t floor);
    // Keeps, of equal SplitLines segments (either direction), the last; empties ChainLines.
    void RemoveDuplicateSegments();
    // Drops the SplitLines segments with an end inside or on the outline in ChainLines.
    void RemoveInnerSegments();
    // Drops the ChainLines segments lying inside one of CoveringQuads by a clear margin: such a
    // segment can neither be part of an outline nor cut one, nor touch a segment that is, so the
    // outlines traced afterwards have the same vertices (to about 1e-15 mm: a split point may be
    // computed from the other of two crossings at one place), from far fewer pieces where
    // buildings stand in each other's shadow. Call it first, before MergeOverlappingSegments.
    void DropCoveredSegments();
    // Joins a ChainLines segment into the first later collinear one that has an end on it.
    void MergeOverlappingSegments(bool sameLevel);
    // Counter-clockwise angle in [0, 2pi) at vertex from the direction to `from` to the
    // direction to `to` (exchanged when reverse), rounded to a 64-bit real.
    static double TurnAngle(TAcadPoint from, TAcadPoint vertex, TAcadPoint to, bool reverse);
    void MergeCollinearNeighbours();
    void RemoveBackAndForthPairs();
    // Walks SplitLines from TraceStart along the sharpest turns into ChainLines; true when a
    // closed outline of more than two segments results.
    bool TraceOuterOutline(bool mergeCollinear);
    // One outline of the SplitLines into ChainLines, from their least corner: ComputeMinCorner,
    // TracePredecessor = MinCorner, TraceStart = FindTraceStart(), ChainLines emptied, then
    // TraceOuterOutline.
    bool TraceNextOutline(bool mergeCollinear);
    // The ChainLines vertex farthest in the direction angle (radians); origin for an empty list.
    TAcadPoint ExtremePointInDirection(long double angle) const;
    // The SplitLines end point on the MinCorner vertical nearest MinCorner (MinCorner if none).
    TAcadPoint FindTraceStart() const;
    // Leaves MinCorner unchanged when SplitLines is empty.
    void ComputeMinCorner();
    // Splits every ChainLines segment at its crossings with the others into SplitLines.
    void SplitAtIntersections();
    // Every outline of the SplitLines left by RemoveDuplicateSegments, as this loop gives them:
    //   RemoveDanglingSegmentsRepeatedly(0); then while active(): TraceNextOutline(false), each()
    //   with the outline in ChainLines, RemoveInnerSegments, RemoveDanglingSegmentsRepeatedly(3)
    //   (RemoveDanglingSegments when three or fewer are left), until fewer than three are left.
    // The same outlines and the same lists to the bit, in about the time of the pieces near each
    // outline rather than of every piece left.
    OutlinesEnd TraceEveryOutline(const std::function<bool()>& active, const std::function<void()>& each);
};

}  // namespace velsorn
