// Zone presets of the slant-plane limits. The road's application distance depends on the floor
// area ratio; the presets take 20 m, the distance of the lowest ratios, and the user types another.
#include "regulation/sky_rules.h"

namespace velsorn {

const char* SkyLimitName(SkyLimit limit) {
    switch (limit) {
        case SkyLimit::Road: return "road";
        case SkyLimit::Neighbour: return "neighbour";
        case SkyLimit::North: return "north";
    }
    return "";
}

// Compares against SkyLimitName, so both directions share one spelling. The match is exact: "road"
// is found, "Road" is not.
std::optional<SkyLimit> SkyLimitFromName(const std::string& name) {
    for (SkyLimit l : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North})
        if (name == SkyLimitName(l)) return l;
    return std::nullopt;
}

// PlaceSkyPoints puts the running number straight after this mark to name a point, so changing a
// mark changes the point names.
const char* SkyLimitMark(SkyLimit limit) {
    switch (limit) {
        case SkyLimit::Road: return "道";
        case SkyLimit::Neighbour: return "隣";
        case SkyLimit::North: return "北";
    }
    return "";
}

const char* SkyLimitTitle(SkyLimit limit) {
    switch (limit) {
        case SkyLimit::Road: return "道路斜線";
        case SkyLimit::Neighbour: return "隣地斜線";
        case SkyLimit::North: return "北側斜線";
    }
    return "";
}

// The reference points into this object and lasts only as long as it does. Whatever is neither
// Road nor Neighbour falls through to north.
const SlantPlane& SkyRules::Of(SkyLimit limit) const {
    return limit == SkyLimit::Road ? road : limit == SkyLimit::Neighbour ? neighbour : north;
}

// Lets a caller change one limit's numbers in place, such as the road's application distance.
SlantPlane& SkyRules::Of(SkyLimit limit) {
    return limit == SkyLimit::Road ? road : limit == SkyLimit::Neighbour ? neighbour : north;
}

namespace {

// The road plane is the same in all zones but for its slope: rise 0, distance 20 m. An absolute
// height of 0 means no cap.
SkyRules Rules(double road_slope, SlantPlane neighbour, SlantPlane north, double absolute_m) {
    SkyRules r;
    r.road = {true, road_slope, 0, 20};
    r.neighbour = neighbour;
    r.north = north;
    r.absolute_m = absolute_m;
    return r;
}

}  // namespace

// The table is built on the first call and kept for the rest of the program, so references and
// pointers into it stay valid. A default plane has applies false, which switches that limit off
// for the zone.
const std::vector<ZonePreset>& ZonePresets() {
    const SlantPlane none{};
    // Values run slope, rise, distance; only the road uses the distance. At 8 m from the line the
    // first plane allows 20 + 1.25 × 8 = 30 m, the second 31 + 2.5 × 8 = 51 m.
    const SlantPlane residential{true, 1.25, 20, 0}, other{true, 2.5, 31, 0};
    // The low plane reaches 5 + 1.25 × 4 = 10 m at 4 m from its line; farther in, the 10 m
    // absolute height of those zones is the lower bound.
    const SlantPlane low_north{true, 1.25, 5, 0}, mid_north{true, 1.25, 10, 0};
    // Low-rise zones have the absolute height instead of the neighbour plane.
    static const std::vector<ZonePreset> presets = {
        {"low-rise-1", "第一種低層住居専用地域", Rules(1.25, none, low_north, 10)},
        {"low-rise-2", "第二種低層住居専用地域", Rules(1.25, none, low_north, 10)},
        {"rural", "田園住居地域", Rules(1.25, none, low_north, 10)},
        {"mid-rise-1", "第一種中高層住居専用地域", Rules(1.25, residential, mid_north, 0)},
        {"mid-rise-2", "第二種中高層住居専用地域", Rules(1.25, residential, mid_north, 0)},
        {"residential-1", "第一種住居地域", Rules(1.25, residential, none, 0)},
        {"residential-2", "第二種住居地域", Rules(1.25, residential, none, 0)},
        {"quasi-residential", "準住居地域", Rules(1.25, residential, none, 0)},
        {"neighbourhood-commercial", "近隣商業地域", Rules(1.5, other, none, 0)},
        {"commercial", "商業地域", Rules(1.5, other, none, 0)},
        {"quasi-industrial", "準工業地域", Rules(1.5, other, none, 0)},
        {"industrial", "工業地域", Rules(1.5, other, none, 0)},
        {"exclusive-industrial", "工業専用地域", Rules(1.5, other, none, 0)},
    };
    return presets;
}

// Compares the text exactly, without trimming or ignoring case. The result points into the shared
// table, so the caller must not free it and should copy the rules before changing them.
const ZonePreset* FindZone(const std::string& name) {
    for (const ZonePreset& z : ZonePresets())
        if (name == z.key || name == z.title) return &z;
    return nullptr;
}

}  // namespace velsorn
