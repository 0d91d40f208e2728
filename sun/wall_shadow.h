// The building's shadow on a vertical wall: the picked wall line, its elevation coordinates (x
// along the wall, y the height), the shadow outlines at each hour and the hourly wall diagram
// drawn with its frame into a result block.
#pragma once

#include <atomic>
#include <vector>

#include "core/feedback.h"
#include "core/outline.h"
#include "core/records.h"
#include "core/site_conditions.h"
#include "host/host.h"
#include "sun/sun.h"

namespace velsorn {

// A wall end at exactly z = 0 stands for a wall of this height.
inline constexpr double kDefaultWallHeight = 20000;

// The picked line as the wall: oriented so that, seen from the wall towards the building's first
// point, st lies on the right (nothing is exchanged for a wall of zero length or no building),
// and ends at z = 0 raised to kDefaultWallHeight.
TLineEnt OrientWallLine(TAcadPoint st, TAcadPoint ed, double thickness, const std::vector<TLineEnt>& BuildingEdges);

long double WallLength(const TLineEnt& WallLine);
long double WallHeight(const TLineEnt& WallLine);
// A plan point with a height in wall coordinates: x along the wall from st, y = z, z = 0.
TAcadPoint ToWallCoordinates(const TLineEnt& WallLine, TAcadPoint p);

// NorthOffset as the wall diagrams take it: as PrepareSun sets it, and 0 when within 1e-5 of 0.
void SnapWallNorthOffset(SunValues& sun);

// The plan direction of shadows for a solar azimuth, kept below 2 pi and 0 when within 1e-5 of it.
double WallShadowDirection(const SunValues& sun, double azimuth);

// Fills ws.ChainLines with the shadow of every edge on the wall plane at `hour`, in wall
// coordinates. With `check`, an hour at which no ground shadow of a building point crosses the
// wall line lengthened by a hundred wall lengths on each side gives nothing. True when filled.
bool BuildWallShadowSegments(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                             const SunValues& sun, double hour, bool check);

// Traces the first shadow outline on the wall into ws.ChainLines; true when there is one.
bool MakeKabeLine(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                  const SunValues& sun, double hour, bool chk);

// An outline (segments in wall coordinates) cut to the wall rectangle 0 <= x <= Lw, 0 <= y <= Hw
// and walked into open polylines: a new polyline starts where a kept segment does not continue
// the one before it.
std::vector<std::vector<TAcadPoint>> ClipToWall(const std::vector<TLineEnt>& outline, long double Lw, long double Hw);
// True when the outline (closed, in order) encloses the whole wall rectangle, so that clipping
// keeps none of it: the wall's border then stands for the outline.
bool EnclosesWall(const std::vector<TLineEnt>& outline, long double Lw, long double Hw);
// The wall rectangle as one polyline from its top-left corner round and back to it.
std::vector<TAcadPoint> WallBorder(long double Lw, long double Hw);

// What one hourly wall run reads: the window's values at its start.
struct WallRun {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    TLineEnt WallLine;
    SiteConditions site;
};

struct WallHourlyResult {
    bool drawn = false;    // DrawKabeLine's result: the frame was drawn
    bool stopped = false;  // the stop button ended the hour loop
    int outlines = 0;      // polylines of the hours (border lines included)
};

// DrawKabeLine: the frame and the outline of every hour into the block. Stops at the next hour
// when DrawingActive is cleared. A non-positive interval draws nothing (refused by the caller).
WallHourlyResult DrawKabeLine(host::IApplication& app, host::IBlock& block, const WallRun& run, OutlineWorkspace& ws,
                              SunValues& sun, std::atomic<bool>& DrawingActive, Feedback& feedback);

}  // namespace velsorn
