// Plan extent of the building and of its shadows at every whole hour of the day.
#pragma once

#include <vector>

#include "core/records.h"
#include "sun/sun.h"

namespace velsorn {

// Runs PrepareSun; leaves the outputs untouched when there is no building.
void GetSornHani(const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site, SunValues& sun, double& xmin,
                 double& ymin, double& xmax, double& ymax);

}  // namespace velsorn
