// Names of the drawing's tables (layers, linetypes, blocks) compare without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace velsorn::cad {

std::string UpperName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

}  // namespace velsorn::cad
