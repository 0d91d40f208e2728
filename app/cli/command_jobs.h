// The jobs of the velsorn command, one function each; the dispatcher's table names them.
#pragma once

#include <string>
#include <vector>

#include "app/cli/command_context.h"

namespace velsorn {

int ScriptCommand(const std::vector<std::string>& args, const CommandContext& c);
int DemoCommand(const std::vector<std::string>& args, const CommandContext& c);
int HourlyCommand(const std::vector<std::string>& args, const CommandContext& c);
int EqualTimeCommand(const std::vector<std::string>& args, const CommandContext& c);
// The shadow times at chosen points as a table, and the table block.
int PointsCommand(const std::vector<std::string>& args, const CommandContext& c);
int BoundaryCommand(const std::vector<std::string>& args, const CommandContext& c);
int OutlineCommand(const std::vector<std::string>& args, const CommandContext& c);
int ToLinesCommand(const std::vector<std::string>& args, const CommandContext& c);
// The wall shadow and wall equal-time diagrams of a drawing's building.
int WallCommand(const std::vector<std::string>& args, const CommandContext& c);
int SkyCommand(const std::vector<std::string>& args, const CommandContext& c);
int SkyMapsCommand(const std::vector<std::string>& args, const CommandContext& c);
// The sky-factor check from the site: points, conforming buildings, verdicts.
int SkyCheckCommand(const std::vector<std::string>& args, const CommandContext& c);
// The shadow regulation check; exit status 0 complies, 3 does not.
int CheckCommand(const std::vector<std::string>& args, const CommandContext& c);

}  // namespace velsorn
