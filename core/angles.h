// Angle constants and conversions for every folder, so that one value of pi serves them all.
// The computations work in long double (kPi); drawing, pictures and the CAD in double.
#pragma once

namespace velsorn {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr double kPiDouble = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegree = 0.017453292519943295;         // radians in one degree
inline constexpr double kDegreesPerRadian = 57.29577951308232;  // degrees in one radian
inline constexpr long double kDegreeLong = kPi / 180;           // radians in one degree
inline constexpr long double kDegreesPerRadianLong = 57.29577951308232L;

constexpr double DegreesToRadians(double degrees) { return degrees * kDegree; }
constexpr double RadiansToDegrees(double radians) { return radians * kDegreesPerRadian; }

}  // namespace velsorn
