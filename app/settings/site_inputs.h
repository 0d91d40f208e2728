// The calculation settings as the main window holds them (texts, checks, indices), as read at
// the start of a computation (numbers, with the fields that did not parse) and as handed to the
// computation (the typed site conditions).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/site_conditions.h"
#include "core/site_parameters.h"

namespace velsorn {

// The settings that are no typed numbers (indices, checks, layer names), held alike by the
// controls' states and by the read settings.
struct SiteChoices {
    int season = 0;  // RadioGroup1
    std::array<std::string, 11> layers = {"SORN_JIKOKU", "SORN_TOUJI",   "SORN_HEKIMEN", "SORN_HWAKU",
                                          "SORN_HTOJI",  "SORN_NINI",    "SORN_TENKU",   "SORN_TMEMORI",
                                          "SORN_THATCH", "SORN_TSANSYA", "SORN_TTATEITI"};  // Edit27..Edit37
    std::array<bool, 14> durations = {true, true, true, true, true, true, true,
                                      true, true, true, true, true, true, true};  // 1.5h..8.0h
    int step_specific = 1, step_equal = 1, step_wall = 1;                         // RadioGroup3, 5, 6
    bool smoothing = true;                                                        // CheckBox8
    int smoothing_factor = 4;                                                     // UpDown5
    bool on_wall = true;                                                          // CheckBox4
    int sky_target = 0;                                                           // RadioGroup2
    bool table_area_a = true, table_position_a = true;                            // CheckBox3, CheckBox5
    bool table_area_b = true, table_position_b = true;                            // CheckBox6, CheckBox7
    bool next_row = false;                                                        // CheckBox9
    bool rotate_map = true;                                                       // CheckBox10
};

// Raw states of the controls that hold calculation settings; defaults are those of a first start
// (the numeric fields' texts come from kSiteFields).
struct SiteInputs : SiteChoices {
    SiteInputs();
    std::string Edit3, Edit5, Edit23;  // latitude degrees, minutes, seconds
    std::string Edit12;                // true north
    std::string Edit2, Edit7, Edit11;  // start, end, interval
    std::string Edit4;                 // plane height, m
    std::string Edit6;                 // specific-point plane height, m
    std::string Edit38;                // text height of shadow diagrams
    std::string Edit17;                // sky plane height, m
    std::string Edit19;                // scale denominator
    // Sky map type A: radius, scale step, text height, hatch, pitch.
    std::string Edit15, Edit13, Edit20, Edit18, Edit8;
    // Sky map type B.
    std::string Edit21, Edit24, Edit22, Edit25, Edit40;
};

// The settings as numbers; the numeric fields start at the numbers of their first-start texts.
struct SiteParameters : SiteChoices {
    SiteParameters();
    double lat_deg, lat_min, lat_sec;
    double north;
    double start_hour, end_hour, interval;
    double plane_m;
    double point_plane_m;
    double text_height;
    double sky_plane_m;
    double scale;
    double radius_a, mark_step_a, text_a, hatch_a, pitch_a;
    double radius_b, mark_step_b, text_b, hatch_b, pitch_b;

    // Control names (such as "Edit2") whose text is not a number, in control order.
    std::vector<std::string> invalid;

    // The first of the given controls that did not parse, or "" when all did.
    std::string FirstInvalid(const std::vector<std::string>& controls) const;
};

// One numeric field of the window, from its control to the computation: the control holding it,
// the name the user sees in messages, its text at first start, its key in the settings file, the
// command-line option of the diagram commands that sets it (or nullptr), where its text and its
// number are kept, the factor from the typed unit to the computation's (1000: metres to drawing
// units) and where the converted number goes in the site conditions (nullptr: the latitude, which
// its three fields make together).
struct SiteField {
    const char* control;
    const char* label;
    const char* initial;
    const char* section;
    const char* key;
    const char* option;
    std::string SiteInputs::*text;
    double SiteParameters::*value;
    double unit;
    void (*place)(SiteConditions& conditions, double value);
};

// Every numeric field, in the window's control order (the order in which `invalid` lists them).
extern const std::array<SiteField, 22> kSiteFields;

// The field held by the named control, or nullptr.
const SiteField* FindSiteField(const std::string& control);

// Reads every numeric text in the C locale; a text that is not a whole number keeps the field's
// default and is listed in `invalid`, so each computation can refuse to start naming it.
SiteParameters ReadSiteParameters(const SiteInputs& in);

// Degrees, minutes and seconds of a latitude add up to more than a pole.
inline constexpr const char* kLatitudeRangeMessage = "緯度は -90 度～90 度の範囲で指定して下さい．";
// The latitude texts (degrees, minutes, seconds) are numbers that add up to more than a pole;
// texts that are no numbers are not (they are named as such instead).
bool LatitudeBeyondAPole(const std::string& deg, const std::string& min, const std::string& sec);

// The message a computation shows when one of its fields is not a number.
std::string InvalidFieldMessage(const std::string& control, const SiteInputs& in);

// The conditions a computation receives: angles in radians, heights in drawing units, layers by
// role. `declination` is the season's, as the season handler last set it.
SiteConditions MakeSiteConditions(const SiteParameters& site, double declination);

// The fields the sun computations read: the diagrams, the points, the hourly diagram's interval.
inline const std::vector<std::string> kSunFields = {"Edit3", "Edit5", "Edit23", "Edit12",
                                                    "Edit2", "Edit7", "Edit4",  "Edit38"};
// The shadow times at points read the point plane instead of the measurement plane.
inline const std::vector<std::string> kPointFields = {"Edit3", "Edit5", "Edit23", "Edit12", "Edit2", "Edit7", "Edit6"};
inline const std::vector<std::string> kHourlyFields = {"Edit3", "Edit5",  "Edit23", "Edit12", "Edit2",
                                                       "Edit7", "Edit11", "Edit4",  "Edit38"};

// The message naming the first of `fields` that is not a number, or "" when all are.
std::string InvalidFieldsMessage(const SiteParameters& site, const SiteInputs& in,
                                 const std::vector<std::string>& fields);

}  // namespace velsorn
