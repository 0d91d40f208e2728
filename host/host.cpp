// Small helpers of the host interface: typed reading of variables and handle texts.
#include "host/host.h"

#include <charconv>
#include <cstdio>

namespace velsorn::host {

// Accepts an int only; a real value throws and is not rounded.
int VariableInt(const VariableValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    throw HostError("システム変数の型が違います (整数).");
}

// Also accepts an int, since widening it to double loses nothing.
double VariableReal(const VariableValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int>(&v)) return *i;
    throw HostError("システム変数の型が違います (実数).");
}

std::string VariableText(const VariableValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw HostError("システム変数の型が違います (文字列).");
}

TAcadPoint VariablePoint(const VariableValue& v) {
    if (auto* p = std::get_if<TAcadPoint>(&v)) return *p;
    throw HostError("システム変数の型が違います (点).");
}

// Upper-case hexadecimal without prefix or leading zeros: 255 gives "FF". Sixteen digits and the
// terminator fit the buffer.
std::string HandleText(unsigned long long handle) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", handle);
    return buf;
}

// The whole text must be hexadecimal digits. Empty text, "1G", a "0x" prefix or a value beyond 64
// bits gives 0, which cannot be told apart from the handle "0".
unsigned long long ParseHandle(std::string_view text) {
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace velsorn::host
