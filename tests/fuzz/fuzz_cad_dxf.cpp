// The CAD's DXF loader on any bytes: it reads them or refuses them with DxfFileError, and what it
// reads is written and read back to the same drawing text, handles aside (a save that the loader
// refuses, or that changes on a second round, is a fault). The writer hands out fresh handles to
// the objects it adds, so their values move from round to round.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cad/dxf_io.h"
#include "tests/dxf_without_handles.h"

using namespace velsorn::cad;
using velsorn::WithoutHandles;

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
