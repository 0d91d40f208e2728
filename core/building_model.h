// Turns the acquired entity lists into the building model: one flat list of straight 3D edges
// in which curves become chords and thicknesses become top and vertical edges.
#pragma once

#include <vector>

#include "core/records.h"

namespace velsorn {

// Runs every converter in order into `chain` (which already holds the acquired lines), then
// empties the lists that ClearAryEnt empties.
void BuildBuildingModel(EntityLists& lists, std::vector<TLineEnt>& chain);

void ExtrudeLines(std::vector<TLineEnt>& chain);
// Bulged spans are appended to lists.arcs, to be converted by ArcsToEdges.
void PolylinesToEdges(EntityLists& lists, std::vector<TLineEnt>& chain);
void ArcsToEdges(const std::vector<TArcEnt>& arcs, double step_deg, std::vector<TLineEnt>& chain);
void CirclesToEdges(const std::vector<TCircleEnt>& circles, bool extrude, double step_deg,
                    std::vector<TLineEnt>& chain);
void EllipsesToEdges(const std::vector<TEllipseEnt>& ellipses, double step_deg, std::vector<TLineEnt>& chain);
void FacesToEdges(const std::vector<TFaceEnt>& faces, std::vector<TLineEnt>& chain);
// Empties arcs, circles, ellipses, polyline headers, inserts and texts; vertices, faces and
// points stay.
void ClearAryEnt(EntityLists& lists);

TAcadPoint TransformByAxes(TAcadPoint p, TAcadPoint origin, TAcadPoint U, TAcadPoint V, TAcadPoint W);
// The x and y axes of an object coordinate system with the given normal (DXF arbitrary axis rule).
void ArbitraryAxes(TAcadPoint normal, TAcadPoint& ax, TAcadPoint& ay);

}  // namespace velsorn
