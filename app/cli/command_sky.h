// The measurement points that velsorn sky and velsorn sky-maps read and list.
#pragma once

#include <string>
#include <vector>

#include "app/cli/command_context.h"
#include "app/window/controls.h"
#include "app/window/form.h"

namespace velsorn {

// One measurement point as typed: coordinates, name and plane height (metres), texts as given.
struct SkyListedPoint {
    std::string x, y, name, plane;
};
// The points of --points "X,Y;..." or --points-file F.csv (X,Y[,NAME[,PLANE]] a line); "" or what
// is wrong, naming the file and line, with `status` 1 for a bad file and 2 for a usage error.
std::string ReadSkyPoints(const std::string& command, const Options& o, std::vector<SkyListedPoint>& points,
                          int& status);
// The points as rows of the measurement point list (unnamed ones by their number; `plane` where
// a point has no plane height of its own).
void ListSkyPoints(const std::vector<SkyListedPoint>& points, const std::string& plane, StringGrid& g);
// --scale and --type (the map the list is measured on) into the form; "" or what is wrong.
std::string ApplySkyMapOptions(const Options& o, TForm1& f);

}  // namespace velsorn
