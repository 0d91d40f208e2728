// The sky map of one measurement point drawn into the CAD program: a numbered "TENKU_" block with
// the circle, compass ticks and letters, scale marks and the projected building; its placement
// turned to the site's north; and the result texts of the AREA method below the placed map.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/outline.h"
#include "core/records.h"
#include "core/site_conditions.h"
#include "host/host.h"
#include "host/output.h"
#include "sky/sky_points.h"
#include "sky/sky_projection.h"

namespace velsorn {

inline constexpr const char* kSkyMapBlockPrefix = "TENKU_";

// One map as the drawing takes it: the projection input of the chosen type plus its drawing sizes.
struct SkyMapRequest {
    SkyInput in;             // point, plane, north (degrees), scale, radius of the chosen type
    double text_height = 3;  // mm on paper
    double mark_step = 0;    // degrees between scale marks; 0 or less: none
    OutputLayers layers;
    unsigned threads = 0;  // CPUs the edges are projected on; 0: those the process may use
};

// The measurement point as the sky computations take it, with the conditions' true north, scale
// and the radius of map type A (0) or B (1): the one way the list, the maps and the book make it.
SkyInput SkyInputFor(const SiteConditions& site, int typ, TAcadPoint point, long double plane);

// The request for type A (0) or type B (1) of the conditions, for one point and plane.
SkyMapRequest SkyMapRequestFor(const SiteConditions& site, int typ, TAcadPoint point, long double plane);

struct SkyMap {
    std::string block;         // the block's name; empty when nothing was drawn
    SkyProjection projection;  // position rows and the covered region (the edges went into the block)
};

// What the maps of one building share from one map to the next: the edge list of the plane last
// drawn on (a row of maps makes it once), each map's measurement by its input, which 再計算
// takes instead of measuring that point again, and the projection of the map to be drawn after
// the current one, made on another CPU while the current one is written into the drawing.
// Whatever was kept for another building is dropped.
class SkyMapShare {
public:
    SkyMapShare();
    ~SkyMapShare();
    SkyMapShare(const SkyMapShare&) = delete;
    SkyMapShare& operator=(const SkyMapShare&) = delete;

    // The edge list of the building on `plane`.
    std::shared_ptr<const SkyEdges> Edges(const std::vector<TLineEnt>& building, long double plane);
    // Keeps the measurement of a map of the building (a later one for the same input replaces it).
    void Keep(const std::vector<TLineEnt>& building, const SkyInput& in, SkyPointResult measured);
    // The measurement kept for `in` on the building, handed over and forgotten; none when no map
    // of this building was measured with exactly this input.
    std::optional<SkyPointResult> Take(const std::vector<TLineEnt>& building, const SkyInput& in);
    // The map that follows the next one drawn: its projection starts once that one's is done.
    void DrawNext(const SkyMapRequest& request);
    // Ends any projection made ahead and forgets the one asked for.
    void StopAhead();
    void Clear();

    struct Projection;  // one map's projection for drawing
    // The projection made ahead for exactly this input on the building, if any (any other is
    // ended); and the start of the one asked for with DrawNext.
    std::shared_ptr<Projection> TakeAhead(const std::vector<TLineEnt>& building, const SkyInput& in);
    void StartAhead(const std::vector<TLineEnt>& building, unsigned threads);

private:
    void Hold(const std::vector<TLineEnt>& building);

    std::vector<TLineEnt> building_;
    std::shared_ptr<const SkyEdges> edges_;
    std::vector<std::pair<SkyInput, SkyPointResult>> measured_;
    std::optional<SkyMapRequest> next_;
    std::shared_ptr<Projection> ahead_;
};

// Ensures the linetype and the five sky layers, then builds the block of the map with the point at
// its origin and north up: the projected edges, drawn as they are projected, and the rim under
// each part. No block when BuildingEdges is empty. With `share` the edge list is its.
SkyMap MakeTenkuzu(host::IApplication& app, const std::vector<TLineEnt>& BuildingEdges, const SkyMapRequest& request,
                   OutlineWorkspace& ws, SkyMapShare* share = nullptr);

// The placement rotation in degrees: the map's north turned to the site's when asked, else 0.
double SkyMapRotation(double north_degrees, bool rotate_map);
// What follows the block name in the insert command: unit scale and the rotation to 12 decimals.
std::string SkyMapInsertTail(double rotation_degrees);

// Lets the user place the map's block turned by the rotation; a placed map is dissolved into
// plain entities and its insertion point returned.
host::Placement PlaceSkyMap(host::IApplication& app, const SkyMap& map, double rotation_degrees,
                            const host::WindowHooks& hooks = {});

// The texts of the AREA result, as the user typed the values they echo.
struct SkyMapTexts {
    int method = 0;         // 0 AREA, 1 planned building, 2 conforming building
    std::string mark_step;  // scale-mark interval text
    std::string latitude_degrees, latitude_minutes, latitude_seconds;
    double plane_metres = 0;  // height of the measurement plane
    std::string point_name;
};

// The AREA method's result texts in model space below the map placed at `placement`; menseki is
// the projected area in square drawing units. Returns the sky factor in percent, rounded as the
// list rounds it.
double DrawTenkuText(host::IApplication& app, double menseki, const SkyMapRequest& request, TAcadPoint placement,
                     const SkyMapTexts& texts);

// The result texts below the map placed at `placement`: method, interval, latitude, plane, the
// circle and projected areas (mm² on paper), the sky factor and the point's name.
void DrawSkyResultTexts(host::IApplication& app, const SkyMapRequest& request, TAcadPoint placement,
                        const SkyMapTexts& texts, double circle, double projected, double factor);

// A text whose alignment point is its insertion point, so the alignment holds where it is put.
// Width factor 0.8; horizontal 0 left, 1 centre, 2 right; vertical 1 bottom, 2 middle.
host::Ref<host::IText> AlignedText(host::IBlock& space, const std::string& text, TAcadPoint at, double height,
                                   int horizontal, int vertical);

}  // namespace velsorn
