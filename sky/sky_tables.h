// What documents a placed sky map: hatching of the projected building, the triangles of the chosen
// area method drawn on the map, the marks of the visible building corners, the result texts, and
// the two table blocks (area table 求積表, position table 建物位置確認表).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sky/sky_factor.h"
#include "sky/sky_map.h"

namespace velsorn {

// How one placed map is annotated.
struct SkyAnnotationOptions {
    double hatch_step = 0;                            // degrees between hatch lines; 0 or less: none
    int method = 0;                                   // 0 AREA, 1 inscribed chords, 2 pushed-out chords
    double rotation_degrees = 0;                      // the turn the map was placed with
    bool tables = false;                              // the map was placed by the user: marks, triangles and tables
    bool area_table = false, position_table = false;  // wanted for this map's type
    SkyMapTexts texts;
};

// Puts a finished table block into model space; `what` names the table for the user's prompt.
// False when it was not placed.
using SkyTablePlacer = std::function<bool(const std::string& block, const std::string& what)>;

struct SkyAnnotation {
    double menseki = 0;         // AREA method: projected area, square drawing units, unrounded
    SkyFactors factors;         // the measurement of the outline (triangle methods)
    std::vector<TSansya> rows;  // the chosen method's triangles, numbered from 1
    double sector_deg = 0;      // A (the parts' sectors together)
    double sector_area = 0;     // S
    double sum = 0;             // Σ
    double factor = 0;          // the sky factor written on the map, percent
    bool measured = false;      // the triangle texts were written
    int hatch_lines = 0;
};

// Annotates the map placed at `placement` whose covered region is `cover` (map coordinates, north
// up), the one the list measures. The position rows get their mark numbers. Tables are built only
// with options.tables and go to `place`; the position rows are used up.
SkyAnnotation InsertLineEnt(host::IApplication& app, const SkyMapRequest& request, const SkyAnnotationOptions& options,
                            const SkyCover& cover, std::vector<TTateiti>& positions, TAcadPoint placement,
                            const SkyTablePlacer& place);

// The position table of the marked rows, sorted by mark; the rows are emptied. Returns the block's
// name ("" when no row is marked: then nothing is built).
std::string DrawTateiti(host::IApplication& app, const SkyMapRequest& request, const SkyMapTexts& texts,
                        std::vector<TTateiti>& positions, const SkyTablePlacer& place);

// The azimuth of a row as the position table shows it: counter-clockwise from the north-up map's
// east, degrees in (-90, 270].
double ShownAzimuth(double houido, double north_degrees);

// A map point carried into the drawing: turned by the placement rotation, then moved to the map.
TAcadPoint PlacedMapPoint(TAcadPoint p, double rotation_degrees, TAcadPoint placement);

}  // namespace velsorn
