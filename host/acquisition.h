// Reading a selection set of the drawing into the acquisition lists of the building model.
#pragma once

#include "core/records.h"
#include "host/host.h"

namespace velsorn::host {

inline constexpr const char* kBuildingSelectionSet = "ssSorn";

// The selection set named kBuildingSelectionSet of the document: cleared when it exists, otherwise
// added. The building acquisition and the batch acquisition of points both select into it.
Ref<ISelectionSet> BuildingSelectionSet(IDocument& doc);

// Empties the lists, reads every line, circle, arc, ellipse and polyline of the set in the set's
// order and returns the number of lines + circles + polylines read; arcs and ellipses are read
// but not counted, every other entity is skipped.
int ReadSelectedEntities(ISelectionSet& set, EntityLists& lists);

}  // namespace velsorn::host
