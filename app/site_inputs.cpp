// Reading the window's calculation settings into numbers and into the computations' conditions.
#include "app/site_inputs.h"

#include <map>

namespace velsorn {
namespace {

// What the user sees as the name of each numeric field, from the labels beside it.
const std::map<std::string, std::string>& FieldLabels() {
    // Built on the first call and kept, so the iterators and the end() that InvalidFieldMessage
    // gets from separate calls belong to one map and can be compared.
    static const std::map<std::string, std::string> labels = {
        {"Edit3", "緯度（度）"},      {"Edit5", "緯度（分）"},     {"Edit23", "緯度（秒）"},
        {"Edit12", "真北"},           {"Edit2", "開始時刻"},       {"Edit7", "終了時刻"},
        {"Edit11", "間隔"},           {"Edit4", "測定面の高さ"},   {"Edit6", "特定点の測定面の高さ"},
        {"Edit38", "文字高さ"},       {"Edit17", "天空率の測定面高さ"}, {"Edit19", "図面の尺度"},
        {"Edit15", "半径（A）"},      {"Edit13", "目盛（A）"},     {"Edit20", "文字（A）"},
        {"Edit18", "ﾊｯﾁ（A）"},       {"Edit8", "一括作図のXピッチ（A）"},
        {"Edit21", "半径（B）"},      {"Edit24", "目盛（B）"},     {"Edit22", "文字（B）"},
        {"Edit25", "ﾊｯﾁ（B）"},       {"Edit40", "一括作図のXピッチ（B）"},
    };
    return labels;
}

}  // namespace

// The answer follows the order of `invalid`, not that of `controls`: with `invalid` holding Edit3
// then Edit11, asking for {Edit11, Edit3} gives Edit3. An empty string means that none of the
// asked fields is bad.
std::string SiteParameters::FirstInvalid(const std::vector<std::string>& controls) const {
    for (const auto& bad : invalid)
        for (const auto& c : controls)
            if (bad == c) return bad;
    return "";
}

// Reading goes on past a bad field and only notes its control in `invalid`, so a caller has to ask
// FirstInvalid about the fields it uses before it relies on the numbers.
SiteParameters ReadSiteParameters(const SiteInputs& in) {
    SiteParameters p;
    // The order of the calls below is the order of `invalid`, and so decides which bad field is
    // reported first.
    const auto num = [&p](const char* control, const std::string& text, double& field) {
        if (!ParseNumber(text, field)) p.invalid.push_back(control);
    };
    num("Edit3", in.Edit3, p.lat_deg);
    num("Edit5", in.Edit5, p.lat_min);
    num("Edit23", in.Edit23, p.lat_sec);
    num("Edit12", in.Edit12, p.north);
    num("Edit2", in.Edit2, p.start_hour);
    num("Edit7", in.Edit7, p.end_hour);
    num("Edit11", in.Edit11, p.interval);
    num("Edit4", in.Edit4, p.plane_m);
    num("Edit6", in.Edit6, p.point_plane_m);
    num("Edit38", in.Edit38, p.text_height);
    num("Edit17", in.Edit17, p.sky_plane_m);
    num("Edit19", in.Edit19, p.scale);
    num("Edit15", in.Edit15, p.radius_a);
    num("Edit13", in.Edit13, p.mark_step_a);
    num("Edit20", in.Edit20, p.text_a);
    num("Edit18", in.Edit18, p.hatch_a);
    num("Edit8", in.Edit8, p.pitch_a);
    num("Edit21", in.Edit21, p.radius_b);
    num("Edit24", in.Edit24, p.mark_step_b);
    num("Edit22", in.Edit22, p.text_b);
    num("Edit25", in.Edit25, p.hatch_b);
    num("Edit40", in.Edit40, p.pitch_b);
    // Beyond a pole there is no place: a typed 999 must not become some other latitude.
    if (p.FirstInvalid({"Edit3", "Edit5", "Edit23"}).empty()) {
        // 35 degrees, 30 minutes and 36 seconds make 35 + 0.5 + 0.01 = 35.51. The sum is formed
        // only when all three parts were read.
        const double latitude = p.lat_deg + p.lat_min / 60 + p.lat_sec / 3600;
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // The whole sum is judged, so 90 degrees and 1 second is also charged to Edit3.
        if (!(latitude >= -90 && latitude <= 90)) p.invalid.push_back("Edit3");
    }
    p.season = in.season;
    p.layers = in.layers;
    p.durations = in.durations;
    p.step_specific = in.step_specific;
    p.step_equal = in.step_equal;
    p.step_wall = in.step_wall;
    p.smoothing = in.smoothing;
    p.smoothing_factor = in.smoothing_factor;
    p.on_wall = in.on_wall;
    p.sky_target = in.sky_target;
    p.table_area_a = in.table_area_a;
    p.table_position_a = in.table_position_a;
    p.table_area_b = in.table_area_b;
    p.table_position_b = in.table_position_b;
    p.next_row = in.next_row;
    p.rotate_map = in.rotate_map;
    return p;
}

std::string InvalidFieldMessage(const std::string& control, const SiteInputs& in) {
    const std::map<std::string, const std::string*> texts = {
        {"Edit3", &in.Edit3},   {"Edit5", &in.Edit5},   {"Edit23", &in.Edit23},
        {"Edit12", &in.Edit12}, {"Edit2", &in.Edit2},   {"Edit7", &in.Edit7},
        {"Edit11", &in.Edit11}, {"Edit4", &in.Edit4},   {"Edit6", &in.Edit6},
        {"Edit38", &in.Edit38}, {"Edit17", &in.Edit17}, {"Edit19", &in.Edit19},
        {"Edit15", &in.Edit15}, {"Edit13", &in.Edit13}, {"Edit20", &in.Edit20},
        {"Edit18", &in.Edit18}, {"Edit8", &in.Edit8},   {"Edit21", &in.Edit21},
        {"Edit24", &in.Edit24}, {"Edit22", &in.Edit22}, {"Edit25", &in.Edit25},
        {"Edit40", &in.Edit40}};
    const auto label = FieldLabels().find(control);
    const auto text = texts.find(control);
    // A control without a label is called by its control name.
    const std::string name = label != FieldLabels().end() ? label->second : control;
    const std::string value = text != texts.end() ? *text->second : "";
    double number = 0;
    // ReadSiteParameters lists Edit3 for two reasons. If the text parses after all, the reason was
    // the range, and saying that it is not a number would mislead.
    if ((control == "Edit3" || control == "Edit5" || control == "Edit23") && ParseNumber(value, number))
        return kLatitudeRangeMessage;
    return "「" + name + "」の値 \"" + value + "\" は数値ではありません．";
}

// Nothing here looks at `invalid`, so check the fields first, for instance with
// InvalidFieldsMessage. The angles in `site` become radians and the plane heights are multiplied
// by 1000 (1.5 gives 1500), while `declination` is passed on as given.
SiteConditions MakeSiteConditions(const SiteParameters& site, double declination) {
    SiteConditions c;
    // The latitude is summed in degrees first, as the sun tables always were.
    const double latitude_deg = site.lat_deg + site.lat_min / 60.0L + site.lat_sec / 3600.0L;
    c.latitude = latitude_deg * kPi / 180;
    c.declination = declination;
    c.true_north = site.north * kPi / 180;
    c.start_hour = site.start_hour;
    c.end_hour = site.end_hour;
    c.interval = site.interval;
    c.plane_height = site.plane_m * 1000;
    c.point_plane_height = site.point_plane_m * 1000;
    c.text_height = site.text_height;
    OutputLayers& l = c.layers;
    // Position is the contract: entry i of `site.layers` goes to role i, so reordering this list
    // sends diagrams to the wrong layers. RecordOfForm relies on it too, taking entry 3 as the
    // wall frame's layer.
    std::string* const roles[] = {&l.hourly, &l.equal_time, &l.wall, &l.wall_frame, &l.wall_equal_time, &l.point,
                                  &l.sky_map, &l.sky_marks, &l.sky_hatch, &l.sky_triangles, &l.sky_positions};
    // `site.layers` may hold at most as many entries as `roles`, which is eleven.
    for (std::size_t i = 0; i < site.layers.size(); ++i) *roles[i] = site.layers[i];
    c.durations = site.durations;
    c.equal_time_step = site.step_equal;
    c.point_step = site.step_specific;
    c.wall_step = site.step_wall;
    c.smoothing = site.smoothing;
    c.smoothing_factor = site.smoothing_factor;
    c.on_wall_line = site.on_wall;
    c.sky_plane_height = site.sky_plane_m * 1000;
    c.area_method = site.sky_target;
    c.scale = site.scale;
    c.map_a = {site.radius_a, site.mark_step_a, site.text_a, site.hatch_a, site.pitch_a, site.table_area_a,
               site.table_position_a};
    c.map_b = {site.radius_b, site.mark_step_b, site.text_b, site.hatch_b, site.pitch_b, site.table_area_b,
               site.table_position_b};
    c.next_row = site.next_row;
    c.rotate_map = site.rotate_map;
    return c;
}

std::string InvalidFieldsMessage(const SiteParameters& site, const SiteInputs& in,
                                 const std::vector<std::string>& fields) {
    // Only the fields the caller names count, so a bad entry elsewhere does not block it.
    const std::string bad = site.FirstInvalid(fields);
    return bad.empty() ? "" : InvalidFieldMessage(bad, in);
}

}  // namespace velsorn
