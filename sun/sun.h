// Sun position of the regulations' simple solar geometry: a fixed declination per season, solar
// time from noon at 15 degrees per hour, evaluated only between 8:00 and 16:00.
#pragma once

#include <string>

#include "core/site_parameters.h"

namespace velsorn {

// Shared by every shadow computation; rewritten by PrepareSun at the start of each.
struct SunValues {
    double Declination = -0.4092797095926703;  // winter solstice
    double SinLatitude = 0, CosLatitude = 1;
    double SinDeclination = 0, CosDeclination = 1;
    double NorthOffset = 0;
};

// The window's fields as read by the last PrepareSun.
struct SunReadings {
    double GB_idodo = 0, GB_idohun = 0, GB_idobyou = 0;
    double GB_kita = 0;
    double GB_takasa = 0;  // drawing units (metres x 1000)
    int GB_kisetu = 0;
    double GB_kaisi = 0, GB_owari = 0;
};

inline constexpr double kSolsticeDeclination = 0.4092797095926703;  // 23.45 degrees

// The season handler's effect: index 0 winter, 1 equinox, 2 summer; others leave it unchanged.
void SetSeasonDeclination(SunValues& sun, int season_index);

void PrepareSun(const SiteParameters& site, SunValues& sun, SunReadings& readings);

// False outside 8..16 solar hours, with azimuth 0 and factor 1.0.
bool SunAtHour(const SunValues& sun, double hour, double& azimuth, double& factor);

// Plan angle in which shadows fall for a solar azimuth.
double ShadowDirection(const SunValues& sun, double azimuth);

std::string FormatTimeHMS(double hour);
std::string FormatTimeHM(double hour);

}  // namespace velsorn
