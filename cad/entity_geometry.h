// Plan geometry of drawing entities: world placement of object coordinates, extents, the pieces
// (segments and circular arcs) that selection and picking test, and the polyline area.
#pragma once

#include <optional>
#include <vector>

#include "cad/drawing.h"

namespace velsorn::cad {

struct PlanPoint {
    double x = 0, y = 0;
};

struct Extents {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    void Add(double x, double y);
    void Add(const Extents& e);
    bool valid = false;
};

// A segment, or a circular arc counter-clockwise from start over sweep radians.
struct PlanPiece {
    bool is_arc = false;
    PlanPoint a, b;  // segment ends, or the arc's end points
    PlanPoint center;
    double radius = 0, start = 0, sweep = 0;
};

// Object coordinates of an entity with this normal taken to world coordinates (the exchange
// format's arbitrary-axis rule).
TAcadPoint OcsToWorld(TAcadPoint p, TAcadPoint normal);
TAcadPoint WorldToOcs(TAcadPoint p, TAcadPoint normal);
bool IsPlanNormal(TAcadPoint normal);  // (0, 0, 1)

// Pieces of an entity in world plan; block references are followed into their blocks.
std::vector<PlanPiece> PlanPieces(const Drawing& drawing, const Entity& entity);
std::optional<Extents> EntityExtents(const Drawing& drawing, const Entity& entity);
std::optional<Extents> PieceExtents(const std::vector<PlanPiece>& pieces);

double DistanceToPieces(const std::vector<PlanPiece>& pieces, PlanPoint p);
// True when a piece runs through or inside the window.
bool PiecesCrossWindow(const std::vector<PlanPiece>& pieces, const Extents& window);

// Area of the plan outline of a light-weight polyline, closed or not; bulges of a closed
// polyline's last vertex count, an open one closes with a straight span.
double PolylineArea(const PolylineGeom& pl);

// The polyline's vertex points in world coordinates (elevation and normal applied).
std::vector<TAcadPoint> PolylineWorldPoints(const Entity& entity);

}  // namespace velsorn::cad
