// Numbers and points as users type them: strict C-locale parsing, and the sampling tables the
// shadow computations choose their steps from.
#pragma once

#include <array>
#include <string>

namespace velsorn {

// The trimmed text between the last `open` and the first `close` after it; "" when absent.
std::string TextBetween(const std::string& open, const std::string& close, const std::string& text);
// Two or three comma-separated numbers, C locale; x, y, z are 0 first.
bool ParsePointText(const std::string& text, double& x, double& y, double& z);
// Strict C-locale number: the whole trimmed text must be one number.
bool ParseNumber(const std::string& text, double& out);

inline constexpr std::array<int, 6> PowersOfTen = {10, 100, 1000, 10000, 100000, 1000000};
inline constexpr std::array<int, 4> EvalGridSizes = {2000, 1600, 1200, 640};
inline constexpr std::array<int, 4> EvalSeconds = {10, 30, 60, 120};

}  // namespace velsorn
