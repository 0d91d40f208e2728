// The model's UTF-8 texts as Qt strings, shared by the window files.
#pragma once

#include <QString>
#include <string_view>

namespace velsorn::gui {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace velsorn::gui
