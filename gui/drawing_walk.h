// Visits every visible entity of model space, inserts expanded into their block contents,
// with its colour and linetype resolved through layers, blocks and the layer-0 rule.
#pragma once

#include <functional>

#include "cad/drawing.h"
#include "gui/plan_geometry.h"

namespace velsorn::gui {

struct EntityStyle {
    int aci = 7;                                // 1..255
    const cad::Linetype* linetype = nullptr;    // null: continuous
    double linetype_scale = 1;                  // block scale carried into the dash lengths
};

// to_world maps the entity's own coordinates to the world. Entities on layers that are off or
// frozen are skipped; an insert on a frozen layer hides its whole block, one on a layer that is
// off only the contents that take its layer. A block that contains itself is drawn once.
using EntityVisitor =
    std::function<void(const cad::Entity&, const Affine3& to_world, const EntityStyle&)>;
void WalkModelSpace(const cad::Drawing& drawing, const EntityVisitor& visit);

}  // namespace velsorn::gui
