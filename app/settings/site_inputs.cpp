// Reading the window's calculation settings into numbers and into the computations' conditions.
#include "app/settings/site_inputs.h"

namespace velsorn {

// Labels are what the user sees beside each field.
constinit const std::array<SiteField, 22> kSiteFields = {{
    {"Edit3", "緯度（度）", "36", ParseNumber, &SiteInputs::Edit3, &SiteParameters::lat_deg},
    {"Edit5", "緯度（分）", "0", ParseNumber, &SiteInputs::Edit5, &SiteParameters::lat_min},
    {"Edit23", "緯度（秒）", "0", ParseNumber, &SiteInputs::Edit23, &SiteParameters::lat_sec},
    {"Edit12", "真北", "90.0", ParseNumber, &SiteInputs::Edit12, &SiteParameters::north},
    {"Edit2", "開始時刻", "8.0", ParseNumber, &SiteInputs::Edit2, &SiteParameters::start_hour},
    {"Edit7", "終了時刻", "16.0", ParseNumber, &SiteInputs::Edit7, &SiteParameters::end_hour},
    {"Edit11", "間隔", "1.0", ParseNumber, &SiteInputs::Edit11, &SiteParameters::interval},
    {"Edit4", "測定面の高さ", "4.0", ParseNumber, &SiteInputs::Edit4, &SiteParameters::plane_m},
    {"Edit6", "特定点の測定面の高さ", "0.0", ParseNumber, &SiteInputs::Edit6, &SiteParameters::point_plane_m},
    {"Edit38", "文字高さ", "300.0", ParseNumber, &SiteInputs::Edit38, &SiteParameters::text_height},
    {"Edit17", "天空率の測定面高さ", "0", ParseNumber, &SiteInputs::Edit17, &SiteParameters::sky_plane_m},
    {"Edit19", "図面の尺度", "200", ParseNumber, &SiteInputs::Edit19, &SiteParameters::scale},
    {"Edit15", "半径（A）", "25", ParseNumber, &SiteInputs::Edit15, &SiteParameters::radius_a},
    {"Edit13", "目盛（A）", "0", ParseNumber, &SiteInputs::Edit13, &SiteParameters::mark_step_a},
    {"Edit20", "文字（A）", "3.0", ParseNumber, &SiteInputs::Edit20, &SiteParameters::text_a},
    {"Edit18", "ﾊｯﾁ（A）", "0", ParseNumber, &SiteInputs::Edit18, &SiteParameters::hatch_a},
    {"Edit8", "一括作図のXピッチ（A）", "75", ParseNumber, &SiteInputs::Edit8, &SiteParameters::pitch_a},
    {"Edit21", "半径（B）", "100", ParseNumber, &SiteInputs::Edit21, &SiteParameters::radius_b},
    {"Edit24", "目盛（B）", "10", ParseNumber, &SiteInputs::Edit24, &SiteParameters::mark_step_b},
    {"Edit22", "文字（B）", "10.0", ParseNumber, &SiteInputs::Edit22, &SiteParameters::text_b},
    {"Edit25", "ﾊｯﾁ（B）", "2", ParseNumber, &SiteInputs::Edit25, &SiteParameters::hatch_b},
    {"Edit40", "一括作図のXピッチ（B）", "300", ParseNumber, &SiteInputs::Edit40, &SiteParameters::pitch_b},
}};

const SiteField* FindSiteField(const std::string& control) {
    for (const SiteField& f : kSiteFields)
        if (control == f.control) return &f;
    return nullptr;
}

SiteInputs::SiteInputs() {
    for (const SiteField& f : kSiteFields) this->*f.text = f.initial;
}

SiteParameters::SiteParameters() {
    for (const SiteField& f : kSiteFields) f.parse(f.initial, this->*f.value);
}

std::string SiteParameters::FirstInvalid(const std::vector<std::string>& controls) const {
    for (const auto& bad : invalid)
        for (const auto& c : controls)
            if (bad == c) return bad;
    return "";
}

SiteParameters ReadSiteParameters(const SiteInputs& in) {
    SiteParameters p;
    for (const SiteField& f : kSiteFields)
        if (!f.parse(in.*f.text, p.*f.value)) p.invalid.push_back(f.control);
    // Beyond a pole there is no place: a typed 999 must not become some other latitude.
    if (p.FirstInvalid({"Edit3", "Edit5", "Edit23"}).empty()) {
        const double latitude = p.lat_deg + p.lat_min / 60 + p.lat_sec / 3600;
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
    const SiteField* field = FindSiteField(control);
    const std::string name = field ? field->label : control;
    const std::string value = field ? in.*field->text : "";
    double number = 0;
    if ((control == "Edit3" || control == "Edit5" || control == "Edit23") && field->parse(value, number))
        return kLatitudeRangeMessage;
    return "「" + name + "」の値 \"" + value + "\" は数値ではありません．";
}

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
    std::string* const roles[] = {&l.hourly, &l.equal_time, &l.wall, &l.wall_frame, &l.wall_equal_time, &l.point,
                                  &l.sky_map, &l.sky_marks, &l.sky_hatch, &l.sky_triangles, &l.sky_positions};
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
    const std::string bad = site.FirstInvalid(fields);
    return bad.empty() ? "" : InvalidFieldMessage(bad, in);
}

}  // namespace velsorn
