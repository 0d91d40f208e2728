// Small text helpers shared by the readers, the settings and the command lines: the blanks
// around a text trimmed, and ASCII letters in upper case for names that compare without case.
#pragma once

#include <string>
#include <string_view>

namespace velsorn {

// The text without the spaces, tabs and line ends around it.
inline std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "";
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

// ASCII letters in upper case; every other byte (UTF-8, Shift-JIS) stays as it is.
inline std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace velsorn
