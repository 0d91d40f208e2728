// The one-shot commands of the drawing tools: boundary lines, outline and line conversion.
#pragma once

#include <string>
#include <vector>

#include "app/cli/commands.h"

namespace velsorn {

int BoundaryCommand(const std::vector<std::string>& args, const CommandContext& c);
// velsorn points: the shadow times at chosen points as a table, and the table block.
int PointsCommand(const std::vector<std::string>& args, const CommandContext& c);
int OutlineCommand(const std::vector<std::string>& args, const CommandContext& c);
int ToLinesCommand(const std::vector<std::string>& args, const CommandContext& c);
// velsorn check: the shadow regulation check; exit status 0 complies, 3 does not.
int CheckCommand(const std::vector<std::string>& args, const CommandContext& c);

}  // namespace velsorn
