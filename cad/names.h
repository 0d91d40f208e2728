// Names of the drawing's tables (layers, linetypes, blocks) compare without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace velsorn::cad {

std::string UpperName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// The blocks that hold model space and paper space rather than a user's block: "*Model_Space",
// "*Paper_Space", "*Paper_Space0" ..., and their R12 spellings with "$" in place of "*".
enum class LayoutBlock { None, Model, Paper };
LayoutBlock LayoutBlockOf(std::string_view name);

}  // namespace velsorn::cad
