// What every computation knows of the site and of its output, typed and in the units it computes
// in. The caller reads and checks its own fields and hands over this one value; defaults are
// those of a first start (36 degrees north, winter solstice, north up, 8:00-16:00 every hour,
// plane 4 m).
#pragma once

#include <array>
#include <string>

#include "core/tolerances.h"

namespace velsorn {

inline constexpr double kSolsticeDeclination = 0.4092797095926703;  // 23.45 degrees, radians

// The declination of a season: 0 winter solstice, 1 equinox, 2 summer solstice; any other index
// answers `otherwise`.
constexpr double SeasonDeclination(int season, double otherwise) {
    return season == 0 ? -kSolsticeDeclination : season == 1 ? 0.0 : season == 2 ? kSolsticeDeclination : otherwise;
}

// The layers results are drawn on, by what they hold.
struct OutputLayers {
    std::string hourly = "SORN_JIKOKU";
    std::string equal_time = "SORN_TOUJI";
    std::string wall = "SORN_HEKIMEN";
    std::string wall_frame = "SORN_HWAKU";
    std::string wall_equal_time = "SORN_HTOJI";
    std::string point = "SORN_NINI";
    std::string sky_map = "SORN_TENKU";
    std::string sky_marks = "SORN_TMEMORI";
    std::string sky_hatch = "SORN_THATCH";
    std::string sky_triangles = "SORN_TSANSYA";
    std::string sky_positions = "SORN_TTATEITI";
};

// One kind of sky map (A small, B large): sizes on paper, multiplied by the drawing scale.
struct SkyMapStyle {
    double radius = 25;
    double mark_step = 0;  // degrees between scale marks; 0: none
    double text_height = 3;
    double hatch_step = 0;  // degrees between hatch lines; 0: none
    double pitch = 75;      // x distance between maps drawn in one go
    bool area_table = true, position_table = true;
};

// Number of equal-time durations (1.5 h to 8.0 h by half hours).
inline constexpr int kDurationCount = 14;

struct SiteConditions {
    long double latitude = 36 * kPi / 180;       // radians, north positive
    double declination = -kSolsticeDeclination;  // radians, from the season
    // True north as typed: the drawing angle in degrees, counter-clockwise from +x (90 = up).
    double true_north_degrees = 90;
    double start_hour = 8, end_hour = 16, interval = 1;  // solar hours
    double plane_height = 4000;                          // measurement plane, drawing units
    double point_plane_height = 0;                       // plane of the shadow times at points
    double text_height = 300;                            // texts of the shadow diagrams
    OutputLayers layers;
    std::array<bool, kDurationCount> durations = {true, true, true, true, true, true, true,
                                                  true, true, true, true, true, true, true};
    // Sampling steps as indices into EvalSeconds / EvalGridSizes; -1 when none is chosen.
    int equal_time_step = 1, point_step = 1, wall_step = 1;
    bool smoothing = true;     // equal-time outlines are smoothed
    int smoothing_factor = 4;  // points bridged by the smoothing
    bool on_wall_line = true;  // wall diagrams are laid onto the wall line
    // Sky maps.
    double sky_plane_height = 0;  // drawing units
    int area_method = 0;          // 0 polyline area, 1 inscribed chords, 2 pushed-out chords
    double scale = 200;           // drawing scale denominator
    SkyMapStyle map_a, map_b{100, 10, 10, 2, 300, true, true};
    bool next_row = false, rotate_map = true;

    // True north in radians, for the sun's azimuths.
    long double TrueNorthRadians() const { return true_north_degrees * kPi / 180; }
};

}  // namespace velsorn
