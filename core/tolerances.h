// The system's tolerances in one place, each with the reason it has that value.
#pragma once

#include "core/angles.h"

namespace velsorn {

// Two plan points closer than this in x and in y are the same point (drawing units, mm).
inline constexpr long double kCoincide = 1e-5L;
// Below this the determinant of two directions means parallel lines.
inline constexpr long double kParallel = 1e-12L;
// Perpendicular distance within which points count as lying on a line.
inline constexpr long double kCollinear = 0.01L;
// Angular distance below which a ray is taken to pass through a vertex.
inline constexpr long double kRayVertex = 1e-5L;
// Step by which a blocked ray is turned (0.5 degrees).
inline constexpr long double kRayStep = 0.008726646259971648L;

}  // namespace velsorn
