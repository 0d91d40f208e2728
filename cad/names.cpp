// Case-blind comparison of table names (ASCII letters only; other characters compare as bytes).
#include "cad/names.h"

#include "core/text.h"

namespace velsorn::cad {

// Recognises names of drawing tables and of layout blocks whatever their letter case. SameName
// folds both sides as it goes and builds no strings, while LayoutBlockOf works on a folded copy.
std::string UpperName(std::string_view name) { return UpperAscii(name); }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Paper is a prefix match, so "*Paper_Space0" counts too. Model must match in full:
// "*Model_Space1" gives None.
LayoutBlock LayoutBlockOf(std::string_view name) {
    if (name.empty() || (name[0] != '*' && name[0] != '$')) return LayoutBlock::None;
    const std::string up = UpperName(name.substr(1));
    if (up == "MODEL_SPACE") return LayoutBlock::Model;
    if (up.rfind("PAPER_SPACE", 0) == 0) return LayoutBlock::Paper;
    return LayoutBlock::None;
}

}  // namespace velsorn::cad
