// Parsing of typed numbers and points; all numbers in the C locale.
#include "core/site_parameters.h"
#include "core/text.h"

#include <charconv>
#include <cmath>

namespace velsorn {
namespace {}  // namespace

// Turns typed text into numbers and points. ParsePointText cuts at the commas and leaves each
// piece to ParseNumber, which writes its result only when the whole trimmed piece is one finite
// number. ParsePointText zeroes x, y and z first, so a failure at a later piece leaves the earlier
// ones set.
bool ParseNumber(const std::string& text, double& out) {
    std::string t = Trim(text);
    // from_chars accepts a minus but no leading plus.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return false;
    double v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
    // "inf" and "nan" are words, not numbers a user types; they would reach the drawing.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string TextBetween(const std::string& open, const std::string& close, const std::string& text) {
    if (open.empty() || text.find(open) == std::string::npos) return "";
    std::string rest = text;
    // Erasing through each match leaves what follows the last one: with "n=" and ";", "n=1; n=2;"
    // gives "2".
    for (auto pos = rest.find(open); pos != std::string::npos; pos = rest.find(open)) rest.erase(0, pos + open.size());
    const auto end = close.empty() ? std::string::npos : rest.find(close);
    if (end == std::string::npos || end == 0) return "";
    return Trim(rest.substr(0, end));
}

bool ParsePointText(const std::string& text, double& x, double& y, double& z) {
    x = y = z = 0;
    std::string t = text;
    if (!t.empty() && t[0] == '"') t = t.size() >= 2 ? t.substr(1, t.size() - 2) : "";
    const auto comma = t.find(',');
    if (comma == std::string::npos || comma == 0) return false;
    if (!ParseNumber(t.substr(0, comma), x)) return false;
    const std::string rest = t.substr(comma + 1);
    const auto comma2 = rest.find(',');
    // "1,2" leaves z at 0; "1,2,3,4" fails, since "3,4" is not one number.
    if (comma2 == std::string::npos) return ParseNumber(rest, y);
    if (!ParseNumber(rest.substr(0, comma2), y)) return false;
    return ParseNumber(rest.substr(comma2 + 1), z);
}

}  // namespace velsorn
