// The 256 colours of the CAD colour index (ACI) as RGB, for painting entities.
// Index 0 (by block) and 256 (by layer) are resolved before a colour is looked up here.
#pragma once

#include <cstdint>

namespace velsorn::gui {

struct AciRgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// Indices outside 0..255 give the colour of index 7.
AciRgb AciColor(int index);

}  // namespace velsorn::gui
