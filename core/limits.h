// The bounds beyond which a drawing is refused with a message rather than worked on: coordinates
// whose rounding swallows a building, and buildings whose shadows would not fit in memory.
#pragma once

#include <cmath>
#include <cstddef>

namespace velsorn {

// Beyond this distance from the origin (drawing units, a million kilometres in millimetres) a
// building's own size is lost in the rounding of its coordinates and the shadow arithmetic
// overflows: its diagrams would come out empty or broken without a word. The outline index and
// the sky projection take their plain forms beyond it.
inline constexpr double kMaxBuildingCoordinate = 1e12;

// Whether a coordinate (of a building, a wall end or a measurement point) lies within that bound;
// nan and the infinities do not.
inline bool WithinCoordinateBound(long double v) { return std::fabs(v) <= kMaxBuildingCoordinate; }

// The most edges a building may have: every edge's shadow is split against its neighbours', and
// past this the pieces of one moment no longer fit in a few gigabytes. A plan of 330 000 lines and
// polylines (756 000 edges) is within it; a million-vertex polyline is not.
inline constexpr std::size_t kMostBuildingEdges = 800000;

// The most pieces one moment's shadow may be split into at its crossings: each piece with its
// indexes takes about 350 bytes, and two moments are traced side by side.
inline constexpr std::size_t kMostShadowPieces = 6000000;

// The most frame lines a wall diagram draws along or up its wall (one each 5 m along, each 1 m up).
inline constexpr double kMostWallFrameLines = 20000;

// The most measurement points the sky-factor check places round a site (a few hundred in
// practice; each costs a sky computation and two marks in the drawing).
inline constexpr int kMostSkyCheckPoints = 20000;

}  // namespace velsorn
