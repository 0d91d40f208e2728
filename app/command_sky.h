// The one-shot command of the sky factors.
#pragma once

#include <string>
#include <vector>

#include "app/commands.h"

namespace velsorn {

int SkyCommand(const std::vector<std::string>& args, const CommandContext& c);

}  // namespace velsorn
