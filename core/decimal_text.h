// Numbers of text files (DXF values and the like) in the C locale, whatever the user's locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace velsorn {

// Integer with blanks (space, tab, CR) around it allowed. False when it is no integer or does not
// fit 32 bits.
bool ParseDecimalInt(std::string_view text, std::int32_t& out);

// Decimal real with blanks around it allowed, rounded once to extended precision (as strtold
// rounds). False when it is no finite decimal number: "inf", "nan" and values beyond the range of a
// double ("1e400") are refused.
bool ParseDecimalReal(std::string_view text, long double& out);

}  // namespace velsorn
