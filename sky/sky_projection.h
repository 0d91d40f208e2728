// The building projected onto the orthographic sky map of one measurement point: the edge list,
// the projected and subdivided edges, the turn to north up and the region the building covers.
// Everything the sky map drawing needs comes back as values in SkyProjection.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/outline.h"
#include "core/point.h"
#include "core/records.h"
#include "sky/sky_cover.h"

namespace velsorn {

// One measurement point as the sky computations take it; no window control is read here.
struct SkyInput {
    TAcadPoint point;       // the measurement point, drawing coordinates
    long double plane = 0;  // height of the measurement plane h0, drawing units
    double north = 90;      // true north: drawing angle in degrees (90 = up)
    double scale = 200;     // drawing scale denominator
    double radius = 100;    // map radius on paper, mm (the chosen type's)
    TAcadPoint placement;   // where the map lies; only offsets the polyline of the AREA method

    // The map radius R in drawing units.
    long double R() const { return static_cast<long double>(radius) * scale; }
    // The turn that brings true north to +y, radians (exactly 0 for north 90).
    long double Rotation() const;
};

// One position row: a subdivided edge's first or last point above the plane.
struct TTateiti {
    int no = 0;          // index in SkyProjection::segments of the segment the point belongs to
    double kyori = 0;    // plan distance from the measurement point, drawing units
    double takasa = 0;   // height above the plane, drawing units
    double houido = 0;   // drawing angle from the measurement point, degrees in [0, 360)
    double miagedo = 0;  // elevation angle, degrees
    double rcosh = 0;    // distance from the map centre, drawing units
};

// Kinds of the edge list's entries (TLineEnt::id).
inline constexpr int kSkyTopEdge = 0, kSkyBaseEdge = 1, kSkyVerticalEdge = 2, kSkyDroppedEdge = -1;

struct SkyProjection {
    // The edge list: top, base and vertical edges, duplicates marked kSkyDroppedEdge.
    std::vector<TLineEnt> edges;
    // Filled only when asked for (drawing): the points p_0 ... p_w of every subdivided edge,
    // turned north up; the position rows; the projected segments turned north up (what the map
    // draws).
    std::vector<std::vector<TAcadPoint>> edge_points;
    std::vector<TTateiti> positions;
    std::vector<TLineEnt> segments;
    // What the building covers on the map, north up: the outline every figure is measured on.
    SkyCover cover;
    // Why the point was not projected at all (too many points to project or to sweep); empty otherwise.
    std::string refused;
};

// The most points the edges above one plane may be divided into (one each 250 units). Each may
// become a vertex of a point's covered region, at worst about a kilobyte of work each; two million
// are some 500 km of edges, about twenty thousand buildings of a dense city block.
inline constexpr double kMostSkyProjectionPoints = 2e6;
// The message for a plane whose edges come to `points` points.
std::string TooManySkyPointsMessage(double points);
// The most segments that may bound one point's covered region once the hidden ones are left out:
// each is projected exactly and swept (some 3 us and 0.7 KB), so a point takes under a second and
// about 150 MB. A point of a dense city block keeps under two thousand; an edge drawn tens of
// kilometres long, whose far points all crowd at the rim, keeps one per step.
inline constexpr std::size_t kMostSkyCoverSegments = 200000;
// The message for a point whose covered region `segments` segments may bound.
std::string TooManySkyCoverSegmentsMessage(std::size_t segments);

// The edge list of the projection: the part above the plane (and above 0) of every building
// edge, the same part lowered to the plane, and the two vertical edges down to the plane.
std::vector<TLineEnt> BuildSkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane);
// Marks kSkyDroppedEdge every edge that a later one repeats end for end in 3-D within the
// coincidence tolerance, in either direction (the later copy stays). Hashed, not pairwise.
void DropDuplicateEdges(std::vector<TLineEnt>& edges);

// Projects the building for `in` and finds the region it covers (out.cover); ws.ShowProgress
// drives ws.Progress per edge. False when nothing of the building is above the plane.
bool GetTenkuLine(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, OutlineWorkspace& ws,
                  SkyProjection& out, bool keepDrawing = false);
// The same for the edge list of BuildSkyEdges and DropDuplicateEdges; no drawing values.
bool GetTenkuLineOfEdges(const std::vector<TLineEnt>& skyEdges, const SkyInput& in, OutlineWorkspace& ws,
                         SkyProjection& out);

// The edge list of one plane made ready for many points: the edges of BuildSkyEdges with the
// duplicates dropped, and the subdivision points of every edge the projection subdivides (they
// depend on the edge alone), edge j's in points[first[j], first[j + 1]).
struct SkyRunGrid;
struct SkyEdges {
    long double plane = 0;
    std::vector<TLineEnt> edges;
    std::vector<TAcadPoint> points;
    std::vector<std::size_t> first;
    double projected_points = 0;  // how many the edges come to; none are kept beyond the bound
    // The divided top edges by plan cell, so that a point takes them from itself outwards.
    std::shared_ptr<const SkyRunGrid> grid;
};
SkyEdges PrepareSkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane);
// GetTenkuLineOfEdges for a prepared list (out.edges stays empty).
bool GetTenkuLineOfEdges(const SkyEdges& prepared, const SkyInput& in, OutlineWorkspace& ws, SkyProjection& out);

// The steps of GetTenkuLine, for the drawing and for reference forms of parts of it.
namespace sky_steps {

// The points p_0 ... p_w into which an edge above the plane is divided: 250 units apart (thirds
// of edges shorter than that, and of vertical edges), the last one the edge's end. Snapped.
std::vector<TAcadPoint> SubdivideEdge(const TLineEnt& e);
// The map point of a point above the plane (before the turn), with its height above the plane z,
// plan distance D, drawing angle a and elevation h.
TAcadPoint ProjectPoint(const TAcadPoint& p, const SkyInput& in, long double& z, long double& D, long double& a,
                        long double& h);
// The subdivided points of one edge with id >= 0 appended as map segments to `segments` (map
// coordinates before the turn); edges at the plane add nothing.
void ProjectEdge(const TLineEnt& e, const SkyInput& in, std::vector<TLineEnt>& segments, SkyProjection* drawing);
// A map point turned about the centre by rot (z becomes 0).
TAcadPoint TurnAboutCentre(TAcadPoint p, long double rot);
// How much of a prepared edge list a point's cover takes: every segment of every top edge
// projected exactly; only the segments the bins of directions find may be nearest; those of the
// cells and edges not hidden behind nearer ones, taken from the point outwards (what the
// measurement does). The plain forms are what the culling is checked against.
enum class SkyCull { kNone, kHidden, kFarAndHidden };
SkyCover CoverOfEdges(const SkyEdges& prepared, const SkyInput& in, SkyCull cull);

}  // namespace sky_steps

}  // namespace velsorn
