// The site options of the diagram commands: their help, their names and their way into the window.
#pragma once

#include <string>
#include <vector>

#include "app/cli/command_context.h"
#include "app/window/form.h"

namespace velsorn {

// The help text of the site options.
extern const char* const kSiteOptions;
// The option names every diagram command accepts (-o, --picture, --select, the site options).
extern const std::vector<std::string> kSiteOptionNames;
// Puts the site options into the window's controls as a user would type them; "" or what is
// wrong, an option outside `allowed` included.
std::string ApplySiteOptions(const Options& o, TForm1& f, const std::vector<std::string>& allowed);

}  // namespace velsorn
