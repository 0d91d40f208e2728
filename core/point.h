// The 3-D point of every computation: three extended-precision reals, passed by value.
#pragma once

namespace velsorn {

struct TAcadPoint {
    long double x = 0;
    long double y = 0;
    long double z = 0;
};

inline bool operator==(const TAcadPoint& a, const TAcadPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace velsorn
