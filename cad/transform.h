// Placing block contents as a reference shows them: the insert transform and the explode.
#pragma once

#include <vector>

#include "cad/drawing.h"

namespace velsorn::cad {

struct InsertTransform {
    TAcadPoint base;  // the block's base point
    TAcadPoint insertion;
    TAcadPoint scale{1, 1, 1};
    double rotation = 0;  // radians
    // Of the rotation, worked out once by Of(): a block of many points would otherwise take a
    // long-double sine and cosine per point.
    long double cos_rotation = 1, sin_rotation = 0;

    TAcadPoint Apply(TAcadPoint p) const;
    static InsertTransform Of(const Drawing& drawing, const InsertGeom& insert);
};

// The entity as the transform places it (handle kept); HostError when the transform cannot be
// represented (curves under unequal x and y scales, tilted entities under rotation or scale).
Entity TransformEntity(const Entity& entity, const InsertTransform& t);

// The parts of a block reference, placed, without handles.
std::vector<Entity> ExplodeInsert(const Drawing& drawing, const Entity& insert);

const Block* FindBlock(const Drawing& drawing, std::string_view name);
Block* FindBlock(Drawing& drawing, std::string_view name);

}  // namespace velsorn::cad
