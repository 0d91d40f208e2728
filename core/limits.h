// The bounds beyond which a drawing is refused with a message rather than worked on: coordinates
// whose rounding swallows a building, and buildings whose shadows would not fit in memory.
#pragma once

#include <cstddef>

namespace velsorn {

// Beyond this distance from the origin (drawing units, a million kilometres in millimetres) a
// building's own size is lost in the rounding of its coordinates and the shadow arithmetic
// overflows: its diagrams would come out empty or broken without a word. The outline index and
// the sky projection take their plain forms beyond it.
inline constexpr double kMaxBuildingCoordinate = 1e12;

// The most edges a building may have: every edge's shadow is split against its neighbours', and
// past this the pieces of one moment no longer fit in a few gigabytes.
inline constexpr std::size_t kMostBuildingEdges = 500000;

// The most frame lines a wall diagram draws along or up its wall (one each 5 m along, each 1 m up).
inline constexpr double kMostWallFrameLines = 20000;

}  // namespace velsorn
