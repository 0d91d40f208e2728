// A DXF text with the values of its handle groups blanked (handles, owners, references, the handle
// seed): two saves of the same drawing compare equal however the writer handed out handles.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

namespace velsorn {

inline std::string WithoutHandles(const std::string& text) {
    std::istringstream in(text);
    std::string out, code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::atoi(code.c_str());
        const bool handle = c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399);
        out += code + "\n" + (handle ? "#" : value) + "\n";
    }
    return out;
}

}  // namespace velsorn
