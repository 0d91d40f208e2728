// The shortest text that reads back as the same long double, character for character what
// std::to_chars(first, last, value) writes, done in integer arithmetic for the values a drawing
// holds (its own coordinates) and by the standard library for the rest.
#pragma once

namespace velsorn::cad {

// Longest text ShortestText can write: sign, 21 digits, point, and an exponent such as "e-4951".
inline constexpr int kShortestTextMax = 48;

// Writes the text of `value` at `out` (kShortestTextMax characters of room) and returns its end;
// infinities and NaNs are written as std::to_chars writes them.
char* ShortestText(char* out, long double value);

}  // namespace velsorn::cad
