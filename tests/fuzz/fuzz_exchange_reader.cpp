// The exchange-file reader on any bytes: it reads them into its lists or names the pair where it
// stopped; nothing else may happen. It reads files only, so each input goes to a scratch file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dxf/dxf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("velsorn-fuzz-exchange-" + std::to_string(::getpid()) + ".dxf"))
            .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    velsorn::dxf::DxfLists lists;
    std::string version, error;
    velsorn::dxf::ReadDxfFile(path, lists, version, error);
    return 0;
}
