// The wall equal-time diagram: in the elevation of the picked wall, lines around the parts lying
// in the building's shadow for at least 8, 7, ... 1 hours, counted on the raster of the equal-time
// diagram and drawn as open polylines with rotated labels into the wall run's block.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/records.h"
#include "core/site_conditions.h"
#include "host/host.h"
#include "sun/equal_time_diagram.h"
#include "sun/equal_time_grid.h"
#include "sun/sun.h"
#include "sun/wall_shadow.h"

namespace velsorn {

// Why a wall gets no equal-time lines; the hourly wall diagram is kept in every case.
inline constexpr const char* kWallUnshadedMessage =
    "壁面等時間は作成できません：正時（開始時刻から終了時刻まで 1 時間ごと）のどの時刻にも壁面に日影ができません．";
inline constexpr const char* kWallShortShadowMessage =
    "壁面等時間の線はありません：壁面のどの部分も 1 "
    "時間以上続けて日影になりません（時刻ごとの壁面日影図は作成します）．";
// Colour of the line of d hours, 8 h first.
inline constexpr std::array<int, 8> kWallDurationColors = {5, 3, 6, 4, 2, 5, 3, 6};

// The shadow quadrilateral of one edge on the wall at one moment, in wall coordinates: the tops
// where the rays through the ends meet the wall and their feet. False when neither ray meets the
// wall before the ground, or an end's ray never crosses the wall line.
struct WallQuad {
    TAcadPoint P1, P2, P2f, P1f;
};

// Everything one moment's wall painting needs, computed once per moment.
struct WallCaster {
    WallCaster(const TLineEnt& WallLine, const SunValues& sun, double hour);
    // Where the ray through P meets the wall: wall x, drop below P's height, and whether it meets
    // the wall before the ground.
    struct Hit {
        bool crosses = false;
        bool before_ground = false;
        long double x = 0;
        long double drop = 0;
    };
    Hit At(TAcadPoint P) const;
    // The quadrilateral of an edge from the hits of its ends.
    static bool Quad(const TLineEnt& e, const Hit& st, const Hit& ed, WallQuad& q);

    const TLineEnt& wall;
    double theta = 0;  // shadow direction
    double F = 1;      // shadow factor
    TAcadPoint E1, E2;
    // Taken once per moment: every point of every sample needs them, and the trigonometry of
    // casting and of the wall coordinate would otherwise dominate the counting.
    long double cos_theta = 1, sin_theta = 0;
    long double along_x = 1, along_y = 0;  // unit vector from the wall's start to its end
};

// Paints the wall shadow of every edge with an end above z = 0 into the raster (which it does not
// clear). False, with nothing written, for no edges or a mesh size not above 0.
bool RasterizeWallShadow(const RasterFrame& frame, ShadowRaster& raster, ShadowBox& box, double hour,
                         const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine, const SunValues& sun);

// The plain counting pass (raster painted and counted sample by sample) and the fast one; both
// leave the same counts in the grid.
bool AccumulateWallReference(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                             const SunValues& sun, const SamplePlan& plan, const SampleGate& gate);
bool AccumulateWall(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                    const SunValues& sun, const SamplePlan& plan, const SampleGate& gate, int threads = 0);

// Grows the box over the hourly wall shadow segments at whole hours from start to end.
void GetKabeHani(OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges, const TLineEnt& WallLine,
                 const SunValues& sun, double start_hour, double end_hour, double& xmin, double& ymin, double& xmax,
                 double& ymax);

// The raster's extent in wall coordinates: the region shaded for an hour, counted on 480 cells at
// 2 minutes, widened by 10 cells; inverted or degenerate when the wall gets no shadow.
ToujiHani GetKabeToujiHani(EqualTimeGrid& grid, OutlineWorkspace& ws, const std::vector<TLineEnt>& BuildingEdges,
                           const TLineEnt& WallLine, const SunValues& sun, double start_hour, double end_hour,
                           Feedback& feedback, int threads = 0);

struct WallEqualTimeRun {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    TLineEnt WallLine;
    SiteConditions site;
    std::function<void()> RunEsc;  // the window's RunEsc; DrawingActive is cleared anyway
    int threads = 0;
};

struct WallEqualTimeResult {
    bool drawn = false;  // DrawKabeTouji's result: not stopped and at least one line drawn
    bool stopped = false;
    // The run ended without a line for a reason it told the user (no part of the wall is shaded
    // long enough): the hourly wall diagram is still worth placing.
    bool nothing_to_draw = false;
    int polylines = 0;
    double mesh_size = 0;
    int samples = 0;
};

// DrawKabeTouji: counts, traces, smooths, clips and draws into the block. Opens no undo group.
WallEqualTimeResult DrawKabeTouji(host::IApplication& app, host::IBlock& block, const WallEqualTimeRun& run,
                                  EqualTimeGrid& grid, OutlineWorkspace& ws, SunValues& sun,
                                  std::atomic<bool>& DrawingActive, Feedback& feedback);

}  // namespace velsorn
