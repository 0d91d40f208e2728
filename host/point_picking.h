// Points taken from the drawing for the point grids: picked one after another, or read from
// selected marks (circles), each named by a number text found beside it. Shared by the
// specific-point and the measurement-point grids.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "host/host.h"

namespace velsorn::host {

// How far from a point (in x and in y) a text may stand to name it.
inline constexpr double kPointNameReach = 1000;

// The first text of a crossing window reaching kPointNameReach round p, or "" when there is none.
std::string NameTextNear(IDocument& doc, TAcadPoint p);

// Asks for points with `prompt` until a host call fails (Enter or Escape end the picking; the
// failure is not passed on). Each point is appended to `points` named by its 1-based sequence
// number, or by the first text of a crossing window reaching kPointNameReach round it.
void PickPointsContinuously(IDocument& doc, const std::string& prompt, std::vector<TTempPoint>& points);

// The circles of a selection, in selection order, as points at their centres with id and name
// their 1-based sequence number; a point's name is then the first selected text whose insertion
// point lies within kPointNameReach in x and in y (a text may name several points).
std::vector<TTempPoint> MarkedPoints(ISelectionSet& set);

}  // namespace velsorn::host
