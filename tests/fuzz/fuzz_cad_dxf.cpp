// The CAD's DXF loader on any bytes: it reads them or refuses them with DxfFileError, and what it
// reads is written and read back to the same drawing text, handles aside (a save that the loader
// refuses, or that changes on a second round, is a fault). The writer hands out fresh handles to
// the objects it adds, so their values move from round to round.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "cad/dxf_io.h"

using namespace velsorn::cad;

namespace {

std::string WithoutHandles(const std::string& text) {
    std::istringstream in(text);
    std::string out, code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::atoi(code.c_str());
        const bool handle = c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399);
        out += code + "\n" + (handle ? "#" : value) + "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Drawing drawing;
    try {
        ParseDxf(text, "fuzz.dxf", drawing);
    } catch (const DxfFileError&) {
        return 0;
    }
    const std::string first = FormatDxf(drawing);
    Drawing again;
    try {
        ParseDxf(first, "saved.dxf", again);
    } catch (const DxfFileError&) {
        std::abort();  // we wrote a file we cannot read
    }
    if (WithoutHandles(FormatDxf(again)) != WithoutHandles(first)) std::abort();  // a second round changed it
    return 0;
}
