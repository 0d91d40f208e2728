// The shortest text that reads back as the same long double, character for character what
// std::to_chars(first, last, value) writes, done in integer arithmetic for the values a drawing
// holds (its own coordinates) and by the standard library for the rest.
#pragma once

namespace velsorn::cad {

// Room ShortestText needs at its output: the text is at most 29 characters (sign, 21 digits,
// point, an exponent such as "e-4951"), and it copies digits in blocks that may reach this far.
inline constexpr int kShortestTextMax = 48;

// Writes the text of `value` at `out` (kShortestTextMax characters of room) and returns its end;
// infinities and NaNs are written as std::to_chars writes them.
char* ShortestText(char* out, long double value);

}  // namespace velsorn::cad
