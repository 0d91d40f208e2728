// Sun position and the time texts of the diagram labels.
#include "sun/sun.h"

#include <cmath>
#include <cstdio>

namespace velsorn {

void PrepareSun(const SiteConditions& site, SunValues& sun) {
    sun.Declination = site.declination;
    const long double phi = site.latitude;
    sun.CosLatitude = std::cos(phi);
    sun.SinLatitude = std::sin(phi);
    sun.CosDeclination = std::cos(static_cast<long double>(sun.Declination));
    sun.SinDeclination = std::sin(static_cast<long double>(sun.Declination));
    long double offset = 4.5L * kPi - site.TrueNorthRadians();
    // A true north of many turns (the field takes any digits) would keep the subtraction below
    // going for ever; such a value is brought down to one turn first.
    if (offset >= 1024 * kPi) offset = std::fmod(offset, 2 * kPi);
    while (offset >= 2 * kPi) offset -= 2 * kPi;
    sun.NorthOffset = static_cast<double>(offset);
}

namespace {

long double SinAltitude(const SunValues& sun, double H) {
    return std::cos(static_cast<long double>(H)) * sun.CosDeclination * sun.CosLatitude +
           static_cast<long double>(sun.SinDeclination) * sun.SinLatitude;
}

}  // namespace

bool SunAboveHorizon(const SunValues& sun, double hour) {
    if (hour < 8 || hour > 16) return true;  // SunAtHour's fixed sun outside the day's hours
    return SinAltitude(sun, (hour - 12) * 0.26179938779914946L) > 0;
}

std::string SunlessWindowMessage(const SiteConditions& site) {
    SunValues sun;
    PrepareSun(site, sun);
    for (const double hour : {site.start_hour, site.end_hour})
        if (!SunAboveHorizon(sun, hour))
            return FormatTimeHM(hour) + " は太陽が地平線より下にあります．時刻範囲を変えて下さい．";
    return "";
}

bool SunAtHour(const SunValues& sun, double hour, double& azimuth, double& factor) {
    azimuth = 0;
    factor = 1.0;
    if (hour < 8 || hour > 16) return false;
    const double H = (hour - 12) * 0.26179938779914946L;
    const long double sin_alt = SinAltitude(sun, H);
    const long double cos_alt = std::pow(1 - sin_alt * sin_alt, 0.5L);
    const long double sinA = std::sin(static_cast<long double>(H)) / cos_alt * sun.CosDeclination;
    const long double cosA = (sin_alt * sun.SinLatitude - sun.SinDeclination) / (cos_alt * sun.CosLatitude);
    if (sinA == 0 && cosA == 0) return false;
    const long double c = std::fabs(cosA), s = std::fabs(sinA);
    long double A = c >= s ? std::atan(s / c) : kPi / 2 - std::atan(c / s);
    if (cosA < 0) A = kPi - A;
    if (sinA < 0) A = -A;
    while (A >= 2 * kPi) A -= 2 * kPi;
    azimuth = static_cast<double>(A);
    factor = static_cast<double>(1 / (sin_alt / cos_alt));
    return true;
}

double ShadowDirection(const SunValues& sun, double azimuth) {
    return static_cast<double>(4.5L * kPi - (static_cast<long double>(azimuth) + sun.NorthOffset));
}

std::string FormatTimeHMS(double hour) {
    const long double h = hour;
    long long H = static_cast<long long>(h);
    long long M = static_cast<long long>((h - H) * 60);
    long long S = static_cast<long long>(((h - H) - M / 60.0L) * 60 * 60);
    if (S % 5 > 0) S += 5 - S % 5;
    if (S == 60) {
        ++M;
        S = 0;
    }
    if (M == 60) {
        ++H;
        M = 0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2lld:%.2lld'%.2lld\"", H, M, S);
    return buf;
}

std::string FormatTimeHM(double hour) {
    // Minutes truncate as the labels always have; the nanosecond guard only keeps a time such
    // as 8.1 h, stored a hair below its decimal value, from reading one minute early.
    const long double h = static_cast<long double>(hour) + 1e-9L / 3600;
    const long long H = static_cast<long long>(h);
    const long long M = static_cast<long long>((h - H) * 60);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2.2lld:%2.2lld", H, M);
    return buf;
}

}  // namespace velsorn
