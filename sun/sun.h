// Sun position of the regulations' simple solar geometry: a fixed declination per season, solar
// time from noon at 15 degrees per hour, evaluated only between 8:00 and 16:00.
#pragma once

#include <string>

#include "core/site_conditions.h"

namespace velsorn {

// Shared by every shadow computation; rewritten by PrepareSun at the start of each.
struct SunValues {
    double Declination = -kSolsticeDeclination;  // winter solstice
    double SinLatitude = 0, CosLatitude = 1;
    double SinDeclination = 0, CosDeclination = 1;
    double NorthOffset = 0;
};

// The sun values of the site: declination, latitude and north offset with their sines and cosines.
void PrepareSun(const SiteConditions& site, SunValues& sun);

// False outside 8..16 solar hours, with azimuth 0 and factor 1.0.
bool SunAtHour(const SunValues& sun, double hour, double& azimuth, double& factor);

// Whether the sun stands above the horizon at the hour (the same altitude SunAtHour uses). At or
// below it a building casts no shadow that a diagram could show: the shadow length would be
// infinite or point back toward the sun.
bool SunAboveHorizon(const SunValues& sun, double hour);

// Why a run that counts shadow over the window from start to end cannot start because the sun
// is at or below the horizon at one end, or "". The sun is lowest at the end farther from noon,
// so both ends lit means every moment between them is lit.
std::string SunlessWindowMessage(const SiteConditions& site);

// Plan angle in which shadows fall for a solar azimuth.
double ShadowDirection(const SunValues& sun, double azimuth);

std::string FormatTimeHMS(double hour);
std::string FormatTimeHM(double hour);

}  // namespace velsorn
