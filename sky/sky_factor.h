// The sky factor of the covered region of a sky map: parts cut into pieces of at most 180 deg,
// each with its corners, sector, path and triangles on inscribed and on pushed-out chords, and
// the factor by the CAD program's area of the outline. Every intermediate comes back as a value.
#pragma once

#include <string>
#include <vector>

#include "core/angles.h"
#include "core/point.h"
#include "core/records.h"
#include "host/host.h"
#include "sky/sky_cover.h"
#include "sky/sky_projection.h"

namespace velsorn {

// One triangle row: base and height in drawing units, area in mm² on paper.
struct TSansya {
    int no = 0;
    double teihen = 0;
    double takasa = 0;
    double menseki = 0;
};

// One piece of a part of the projection, measured by its own sector: a part whose feet lie more
// than 180 deg apart is cut by rays from the centre into pieces of at most 180 deg.
struct SkyPart {
    std::vector<TAcadPoint> corners;  // the piece's corners in path order (counter-clockwise)
    TAcadPoint I, J;                  // the sector runs counter-clockwise from I to J
    double sector_deg = 0;            // rounded to 3 decimals
    double sector_area = 0;           // mm² on paper, unrounded
    std::vector<TAcadPoint> path;     // I, corners and ray points, J; rays at most 10 deg apart
    std::vector<TSansya> naisetu;     // triangles on the inscribed chords
    std::vector<TSansya> gaisetu;     // triangles on the chords pushed out to the outline
    double naisetu_sum = 0, gaisetu_sum = 0;
};

// How the point was measured: by its parts, or not at all since the sky is open all round.
enum class SkyFailure { kNotMeasured, kSkyMeasured, kNothingAbove };
inline constexpr const char* kNothingAboveMessage = "測定面より上に建物がありません";

struct SkyFactors {
    std::vector<TAcadPoint> corners;  // every corner, part by part in path order (the marks' numbers)
    std::vector<SkyPart> parts;
    double circle_area = 0;        // (R/scale)² pi, rounded to 3 decimals
    double projected_naisetu = 0;  // V of each triangle method (水平円射影面積), mm²
    double projected_gaisetu = 0;
    double naisetu = 0, gaisetu = 0;  // sky factors in percent
    SkyFailure failure = SkyFailure::kNotMeasured;
    // The factors hold figures (100 for all three with nothing above the plane).
    bool ok() const { return failure != SkyFailure::kNotMeasured; }
};

// Measures the covered region of `in`'s map part by part. With nothing above the plane the
// factors are 100 and failure says why there is nothing to measure.
SkyFactors GetTenkuRitu(const SkyCover& cover, const SkyInput& in);

// The projected area of the outline rings (map coordinates) measured by the host, each as a
// temporary polyline at the placement, holes taken off; square drawing units.
double MeasureOutlineArea(host::IApplication& app, const std::string& layer, const std::vector<SkyRing>& rings,
                          TAcadPoint placement);

// The AREA method: a temporary polyline through the outline's points (offset by the map's
// placement) on `layer` in the host's model space, its area, then the polyline deleted. Returns
// the sky factor in percent rounded to 3 decimals; with no host the projected area counts as 0.
// circle_area 0 (unknown) gives 0. Host failures throw HostError.
double AreaMethodFactor(host::IApplication* app, const std::string& layer, const std::vector<SkyRing>& rings,
                        const SkyInput& in, double circle_area);
// The sky factor of a projected area (square drawing units) as the AREA method rounds it.
double AreaFactor(double area, const SkyInput& in, double circle_area);

// A value formatted with `decimals` decimals ("%.3f"), whatever the user's locale.
std::string FormatFixed(double value, int decimals);
// The value formatted so and read back: the rounding of every printed figure.
double RoundDecimals(double value, int decimals);

// Pieces of the measurement, shared with the drawing of the triangles and with the tests.
namespace sky_steps {

inline constexpr long double kCornerLimit = 178.2L * kPi / 180;
// Angle at a vertex between the directions to `a` and `b`, folded to [0, pi].
long double VertexAngle(TAcadPoint vertex, TAcadPoint a, TAcadPoint b);
// Whether a vertex of the outline is a corner: off the rim (by R * 5e-6) with its angle between
// the neighbours `before` and `after` below 178.2 deg.
bool IsCorner(TAcadPoint vertex, TAcadPoint before, TAcadPoint after, long double R);
// Triangle row of a chord F-N seen from the centre, or false when it has no height above 0.1.
bool TriangleRow(TAcadPoint a, TAcadPoint b, TSansya& row);
// The chord a-b pushed out to the covered region along the ray through its middle; an end that
// would leave the circle stops on its rim.
void PushOut(TAcadPoint& a, TAcadPoint& b, const SkyCover& cover, long double t);

}  // namespace sky_steps

}  // namespace velsorn
