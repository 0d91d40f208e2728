// The columns of the measurement point list (StringGrid1): the point as typed, then what 再計算
// writes; the window's handlers and the sky commands both read them by these names.
#pragma once

namespace velsorn::sky_list {

// The point's own columns.
constexpr int kNumber = 0, kX = 1, kY = 2, kName = 3, kPlane = 4;
// 再計算's factors: inscribed (計画), pushed-out (適合) and the outline's polygon area.
constexpr int kPlanned = 5, kConforming = 6, kArea = 7;
// With a conforming building held: its factor, the difference and the verdict. The status
// column follows the last of these that is shown.
constexpr int kConformingBuilding = 8, kDifference = 9, kVerdict = 10;

}  // namespace velsorn::sky_list
