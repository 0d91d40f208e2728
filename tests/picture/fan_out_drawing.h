// A hostile drawing: a chain of blocks, each inserting `copies` of the next one step apart along
// x, the last holding one unit line up the y axis, so model space expands to copies^levels lines.
#pragma once

#include <string>

#include "cad/drawing.h"

namespace velsorn::gui {

inline cad::Drawing FanOutDrawing(int copies, int levels) {
    cad::Drawing d;
    d.layers.push_back({"0", 7});
    auto name = [](int level) { return "B" + std::to_string(level); };
    for (int level = 0; level < levels; ++level) {
        cad::Block b{name(level), {0, 0, 0}, {}};
        for (int i = 0; i < copies; ++i) {
            cad::Entity insert;
            insert.kind = cad::EntityKind::Insert;
            insert.geom = cad::InsertGeom{name(level + 1), {static_cast<double>(i), 0, 0}};
            b.entities.push_back(insert);
        }
        d.blocks.push_back(b);
    }
    cad::Entity line;
    line.geom = cad::LineGeom{{0, 0, 0}, {0, 1, 0}};
    d.blocks.push_back({name(levels), {0, 0, 0}, {line}});
    cad::Entity top;
    top.kind = cad::EntityKind::Insert;
    top.geom = cad::InsertGeom{name(0), {0, 0, 0}};
    d.model_space.push_back(top);
    return d;
}

}  // namespace velsorn::gui
