// The slant-plane limits of the sky-factor check and the zone presets that choose their numbers
// (slope, rise, application distance, absolute height).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velsorn {

enum class SkyLimit { Road, Neighbour, North };

// "road", "neighbour", "north".
const char* SkyLimitName(SkyLimit limit);
std::optional<SkyLimit> SkyLimitFromName(const std::string& name);
// The mark that starts the names of the limit's measurement points ("道", "隣", "北").
const char* SkyLimitMark(SkyLimit limit);
// The Japanese name of the limit ("道路斜線" ...).
const char* SkyLimitTitle(SkyLimit limit);

// One slant plane: height = rise + slope × horizontal distance. The road plane has no rise and
// applies only within `distance_m` of the road.
struct SlantPlane {
    bool applies = false;
    double slope = 0;
    double rise_m = 0;
    double distance_m = 0;
};

struct SkyRules {
    SlantPlane road, neighbour, north;
    double absolute_m = 0;  // absolute height limit; 0 where the zone has none

    const SlantPlane& Of(SkyLimit limit) const;
    SlantPlane& Of(SkyLimit limit);
};

struct ZonePreset {
    const char* key;    // as typed after --zone
    const char* title;  // the zone's Japanese name
    SkyRules rules;
};

const std::vector<ZonePreset>& ZonePresets();
// By key or Japanese name; null when unknown.
const ZonePreset* FindZone(const std::string& name);

}  // namespace velsorn
