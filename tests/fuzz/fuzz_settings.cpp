// The settings file and the city list on any bytes: decoded, parsed and read into the window
// without fault, and the settings text stable once written (parse, write, parse again).
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/settings/city_list.h"
#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "app/window/form.h"
#include "app/window/ui.h"
#include "app/window/window_settings.h"

using namespace velsorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = DecodeTextFile(bytes);
    ParseCityList(text);
    const IniFile ini = IniFile::Parse(text);
    const std::string once = ini.Text();
    if (IniFile::Parse(once).Text() != once) std::abort();
    static std::ostringstream sink;
    sink.str("");
    HeadlessUI ui(&sink);
    TForm1 form(ui, AppPaths{});
    ReadSettings(form, ini);
    IniFile written;
    WriteSettings(form, written);
    return 0;
}
