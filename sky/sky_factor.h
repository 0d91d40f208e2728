// The sky factor of a traced sky map outline: corners, sector and path, triangles on inscribed
// and on pushed-out chords, and the factor by the CAD program's area of the outline. Every
// intermediate (corners, parts, paths, triangle rows) comes back as a value for the tables.
#pragma once

#include <string>
#include <vector>

#include "core/angles.h"
#include "core/point.h"
#include "core/records.h"
#include "host/host.h"
#include "sky/sky_projection.h"

namespace velsorn {

// One triangle row: base and height in drawing units, area in mm² on paper.
struct TSansya {
    int no = 0;
    double teihen = 0;
    double takasa = 0;
    double menseki = 0;
};

// The outline between two stretches of rim: one building mass as seen from the point, with open
// sky on both sides. Each part gets its own sector, so sky between parts never counts as building.
struct SkyPart {
    std::vector<TAcadPoint> corners;  // in the order the path takes them
    TAcadPoint I, J;                  // the extreme pair: the sector runs counter-clockwise I -> J
    double sector_deg = 0;            // rounded to 3 decimals
    double sector_area = 0;           // mm² on paper, unrounded
    std::vector<TAcadPoint> path;     // corners and ray points, rays at most 10 deg apart
    std::vector<TSansya> naisetu;     // triangles on the inscribed chords
    std::vector<TSansya> gaisetu;     // triangles on the chords pushed out to the outline
    double naisetu_sum = 0, gaisetu_sum = 0;
};

// Why the triangle methods could not measure the outline (kSkyMeasured when they could).
enum class SkyFailure { kSkyMeasured, kNoOutline, kTooFewCorners, kNoTriangles, kSurrounded };

struct SkyFactors {
    std::vector<TAcadPoint> corners;  // every corner, in outline order
    std::vector<SkyPart> parts;
    double circle_area = 0;           // (R/scale)² pi, rounded to 3 decimals; 0 when unknown
    double projected_naisetu = 0;     // V of each triangle method (水平円射影面積), mm²
    double projected_gaisetu = 0;
    double naisetu = 0, gaisetu = 0;  // sky factors in percent
    SkyFailure failure = SkyFailure::kNoOutline;
    bool ok() const { return failure == SkyFailure::kSkyMeasured; }
};

// Measures the outline (a closed chain from GetTenkuLine) for the map of `in`. ok() only when
// both triangle methods produced at least one triangle; the factors are meaningless otherwise.
SkyFactors GetTenkuRitu(const std::vector<TLineEnt>& outline, const SkyInput& in);

// The projected area of a traced outline (map coordinates) measured by the host as a temporary
// polyline at the placement, in square drawing units; 0 for fewer than three segments.
double MeasureOutlineArea(host::IApplication& app, const std::string& layer, const std::vector<TLineEnt>& outline,
                          TAcadPoint placement);

// The AREA method: a temporary polyline through the outline's points (offset by the map's
// placement) on `layer` in the host's model space, its area, then the polyline deleted. Returns
// the sky factor in percent rounded to 3 decimals; with no host the projected area counts as 0.
// circle_area 0 (unknown) gives 0. Host failures throw HostError.
double AreaMethodFactor(host::IApplication* app, const std::string& layer, const std::vector<TLineEnt>& outline,
                        const SkyInput& in, double circle_area);

// A value formatted with `decimals` decimals ("%.3f"), whatever the user's locale.
std::string FormatFixed(double value, int decimals);
// The value formatted so and read back: the rounding of every printed figure.
double RoundDecimals(double value, int decimals);

// Pieces of the measurement, shared with the reference form in the tests.
namespace sky_steps {

inline constexpr long double kCornerLimit = 178.2L * kPi / 180;
// Angle at a vertex between the directions to `a` and `b`, folded to [0, pi].
long double VertexAngle(TAcadPoint vertex, TAcadPoint a, TAcadPoint b);
// What each vertex of the closed chain (the end of segment i) is: on the rim, a corner (angle
// below 178.2 deg, off the rim) or neither.
enum class VertexKind { kPlain, kCorner, kRim };
std::vector<VertexKind> ClassifyVertices(const std::vector<TLineEnt>& outline, long double R);
// The corners in outline order.
std::vector<TAcadPoint> Corners(const std::vector<TLineEnt>& outline, const std::vector<VertexKind>& kinds);
// Extreme pair, order, sector and path of one part's corners (outline order), triangles and sums.
SkyPart MeasurePart(std::vector<TAcadPoint> corners, const std::vector<TLineEnt>& outline, const SkyInput& in,
                    int& next_no);
// Triangle row of a chord F-N seen from the centre, or false when it has no height above 0.1.
bool TriangleRow(TAcadPoint a, TAcadPoint b, TSansya& row);
// The first outline segment (in outline order) that the ray from the centre to `end` meets, and
// where; null when none.
const TLineEnt* FirstMet(const std::vector<TLineEnt>& outline, TAcadPoint end, TAcadPoint& at);
// The chord a-b pushed out to the outline along the ray through its middle.
void PushOut(TAcadPoint& a, TAcadPoint& b, const std::vector<TLineEnt>& outline, long double R, long double t);

}  // namespace sky_steps

}  // namespace velsorn
