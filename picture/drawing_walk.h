// Visits every visible entity of model space, inserts expanded into their block contents,
// with its colour and linetype resolved through layers, blocks and the layer-0 rule.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "cad/drawing.h"
#include "picture/plan_geometry.h"

namespace velsorn::gui {

struct EntityStyle {
    int aci = 7;                              // 1..255
    const cad::Linetype* linetype = nullptr;  // null: continuous
    double linetype_scale = 1;                // block scale carried into the dash lengths
};

// to_world maps the entity's own coordinates to the world. Entities on layers that are off or
// frozen are skipped; an insert on a frozen layer hides its whole block, one on a layer that is
// off only the contents that take its layer. A block that contains itself is drawn once.
using EntityVisitor = std::function<void(const cad::Entity&, const Affine3& to_world, const EntityStyle&)>;

// What an insert's layer means to the layer-0 contents of its block.
enum class InheritedLayer { Shown, Off, Frozen };

// Offered each insert before it is expanded: expanded_entities is how many entities expanding
// it would visit (an upper bound, inserts included). Returning true takes the insert as dealt
// with, so a caller can stand in for a block it has already summarised.
using InsertShortcut = std::function<bool(const cad::Block& block, std::uint64_t expanded_entities,
                                          const Affine3& to_world, InheritedLayer layer)>;

struct WalkLimits {
    // Nested blocks can multiply a small file into billions of entities: the walk stops after
    // visiting this many (inserts included) and says it did not finish.
    std::uint64_t max_entities = std::numeric_limits<std::uint64_t>::max();
    InsertShortcut shortcut;
};

struct WalkResult {
    std::uint64_t visited = 0;  // entities and inserts
    bool complete = true;       // false when max_entities stopped the walk
};

WalkResult WalkModelSpace(const cad::Drawing& drawing, const EntityVisitor& visit, const WalkLimits& limits = {});
// The block's entities in its own coordinates, as an insert on a layer in that state shows them.
WalkResult WalkBlock(const cad::Drawing& drawing, const cad::Block& block, InheritedLayer layer,
                     const EntityVisitor& visit, const WalkLimits& limits = {});

}  // namespace velsorn::gui
