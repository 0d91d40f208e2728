// The application's title: the caption of every message box of the main window.
#pragma once

namespace velsorn {
inline constexpr const char* kApplicationTitle = "VELSORN 2011";
}
