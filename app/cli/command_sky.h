// The one-shot command of the sky factors.
#pragma once

#include <string>
#include <vector>

#include "app/cli/command_options.h"
#include "app/window/controls.h"
#include "app/cli/commands.h"

namespace velsorn {

// One measurement point as typed: coordinates, name and plane height (metres), texts as given.
struct SkyListedPoint {
    std::string x, y, name, plane;
};
// The points of --points "X,Y;..." or --points-file F.csv (X,Y[,NAME[,PLANE]] a line); "" or what
// is wrong, naming the file and line.
std::string ReadSkyPoints(const std::string& command, const Options& o, std::vector<SkyListedPoint>& points);
// The points as rows of the measurement point list (unnamed ones by their number; `plane` where
// a point has no plane height of its own).
void ListSkyPoints(const std::vector<SkyListedPoint>& points, const std::string& plane, StringGrid& g);

int SkyCommand(const std::vector<std::string>& args, const CommandContext& c);
int SkyMapsCommand(const std::vector<std::string>& args, const CommandContext& c);
// velsorn sky-check: the sky-factor check from the site (points, conforming buildings, verdicts).
int SkyCheckCommand(const std::vector<std::string>& args, const CommandContext& c);

}  // namespace velsorn
