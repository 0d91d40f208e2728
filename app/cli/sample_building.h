// The project's own sample building: a drawing made in code, so the demo needs no file.
#pragma once

#include "cad/drawing.h"

namespace velsorn {

// An L-shaped five-storey block with a rounded end, a low wing, a sloped roof face, the site
// boundary and a title, in millimetres. The building lies on the layer "BUILDING".
cad::Drawing SampleBuilding();

}  // namespace velsorn
