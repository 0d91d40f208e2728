// Finding entities of model space: selection filters, window and crossing selection, the
// entity at a point, and the resolution of what the user selected on screen.
#pragma once

#include <optional>
#include <vector>

#include "cad/drawing.h"
#include "cad/entity_geometry.h"
#include "host/host.h"
#include "host/interaction.h"

namespace velsorn::cad {

// Group codes 0 (entity type), 8 (layer), 6 (linetype) and 62 (colour); a text value may be a
// comma list with * and ? wildcards. Other codes are an error.
bool FilterAdmits(const Entity& entity, const host::SelectionFilter& filter);
void CheckFilter(const host::SelectionFilter& filter);

// Entities of model space in drawing order: wholly inside the window, or (crossing) also those
// running through it. Entities on frozen layers are not found.
std::vector<Handle> SelectByWindow(const Drawing& drawing, TAcadPoint c1, TAcadPoint c2, bool crossing,
                                   const host::SelectionFilter& filter);

// The entity of model space nearest to the point within the tolerance; the later one on a tie.
std::optional<Handle> EntityAtPoint(const Drawing& drawing, TAcadPoint p, double tolerance);

// The model-space entities a screen selection names, in drawing order, filtered.
std::vector<Handle> ResolveScreenSelection(const Drawing& drawing, const host::ScreenSelection& selection,
                                           const host::SelectionFilter& filter);

// Wildcard match of a name against a comma list ("CIRCLE,TEXT", "SORN_*"), case-blind.
bool MatchesPatternList(const std::string& name, const std::string& patterns);

}  // namespace velsorn::cad
