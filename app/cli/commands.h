// The velsorn command: the dispatcher over the table of jobs (scripted sessions, one-shot
// diagram jobs, the drawing tools, the sky factors and the demo).
#pragma once

#include <string>
#include <vector>

#include "app/cli/command_context.h"

namespace velsorn {

// Runs "velsorn ARGS..." (args without the program name); returns the exit status:
// 0 done, 1 nothing could be made (bad file, bad input), 2 a usage error; the shadow check
// gives 3 when the building does not comply.
int RunCommand(const std::vector<std::string>& args, const CommandContext& context);

// The general help: every command of the table with its arguments and what it makes.
std::string CommandUsage();

}  // namespace velsorn
