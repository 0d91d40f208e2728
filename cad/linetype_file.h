// Linetype files ("*NAME,description" followed by an "A," pattern line) and where the one we
// ship, iso.lin, is found at run time.
#pragma once

#include <optional>
#include <string>

#include "cad/drawing.h"

namespace velsorn::cad {

// The linetype of that name (case-blind) in the file's text, or nothing.
std::optional<Linetype> ParseLinetype(const std::string& file_text, const std::string& name);

// The path of a linetype file: the name as given when it exists, otherwise the file of that name
// beside the executable (or one folder up) or in the source folder of the CAD. Empty when none.
std::string FindLinetypeFile(const std::string& file);

// Loads one linetype; HostError when the file or the name cannot be found.
Linetype LoadLinetype(const std::string& name, const std::string& file);

}  // namespace velsorn::cad
