// Curves and thick lines of the exchange file turned into plain segments: circles, arcs,
// ellipses and polylines become chords in DxfLines, and thickness becomes a wire frame.
#pragma once

#include "core/point.h"
#include "dxf/dxf_reader.h"

namespace velsorn::dxf {

TAcadPoint NormalizeVector(TAcadPoint v);
TAcadPoint CrossProduct(TAcadPoint a, TAcadPoint b);
TAcadPoint SubtractPoints(TAcadPoint a, TAcadPoint b);
// Object coordinates of an entity with this extrusion direction in world coordinates.
TAcadPoint OcsToWcs(TAcadPoint p, TAcadPoint N);

// Appends the chords of the arc (radians, counter-clockwise from start to end, at most n per
// turn) to DxfLines with the extrusion and thickness; returns how many.
int ArcToLines(DxfLists& lists, TAcadPoint C, TAcadPoint N, int n, double t, long double end, long double start,
               long double r);
int CirclesAndArcsToLines(DxfLists& lists, int n);
void EllipsesToLines(DxfLists& lists, int n);
int PolylinesToLines(DxfLists& lists, int n);
// True when DxfLines holds a line from a to b or from b to a, each coordinate within 1e-12.
bool LineExists(const DxfLists& lists, TAcadPoint a, TAcadPoint b);
// Raised copies and vertical edges of every thick line; a vertical edge shared by two lines
// is added once. Returns the number of lines added.
int ExtrudeThickLines(DxfLists& lists);

}  // namespace velsorn::dxf
