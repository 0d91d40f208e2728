// Reading the window's calculation settings into numbers and into the computations' conditions.
#include "app/settings/site_inputs.h"

namespace velsorn {

// Labels are what the user sees beside each field; keys are those of the settings file.
constinit const std::array<SiteField, 22> kSiteFields = {{
    {"Edit3", "緯度（度）", "36", "Common", "ido1", "--lat", &SiteInputs::Edit3, &SiteParameters::lat_deg, 1, nullptr},
    {"Edit5", "緯度（分）", "0", "Common", "ido2", nullptr, &SiteInputs::Edit5, &SiteParameters::lat_min, 1, nullptr},
    {"Edit23", "緯度（秒）", "0", "Common", "ido3", nullptr, &SiteInputs::Edit23, &SiteParameters::lat_sec, 1, nullptr},
    {"Edit12", "真北", "90.0", "Common", "makita", "--north", &SiteInputs::Edit12, &SiteParameters::north, 1,
     [](SiteConditions& c, double v) { c.true_north_degrees = v; }},
    {"Edit2", "開始時刻", "8.0", "Jikoku", "kaishi", "--start", &SiteInputs::Edit2, &SiteParameters::start_hour, 1,
     [](SiteConditions& c, double v) { c.start_hour = v; }},
    {"Edit7", "終了時刻", "16.0", "Jikoku", "owari", "--end", &SiteInputs::Edit7, &SiteParameters::end_hour, 1,
     [](SiteConditions& c, double v) { c.end_hour = v; }},
    {"Edit11", "間隔", "1.0", "Jikoku", "kankaku", "--interval", &SiteInputs::Edit11, &SiteParameters::interval, 1,
     [](SiteConditions& c, double v) { c.interval = v; }},
    {"Edit4", "測定面の高さ", "4.0", "Common", "takasa", "--plane", &SiteInputs::Edit4, &SiteParameters::plane_m, 1000,
     [](SiteConditions& c, double v) { c.plane_height = v; }},
    {"Edit6", "特定点の測定面の高さ", "0.0", "Tokutei", "takasa", nullptr, &SiteInputs::Edit6,
     &SiteParameters::point_plane_m, 1000, [](SiteConditions& c, double v) { c.point_plane_height = v; }},
    {"Edit38", "文字高さ", "300.0", "Common", "takasa2", "--text-height", &SiteInputs::Edit38,
     &SiteParameters::text_height, 1, [](SiteConditions& c, double v) { c.text_height = v; }},
    {"Edit17", "天空率の測定面高さ", "0", "Tenku", "Takasa", nullptr, &SiteInputs::Edit17, &SiteParameters::sky_plane_m,
     1000, [](SiteConditions& c, double v) { c.sky_plane_height = v; }},
    {"Edit19", "図面の尺度", "200", "Tenku", "Syakudo", nullptr, &SiteInputs::Edit19, &SiteParameters::scale, 1,
     [](SiteConditions& c, double v) { c.scale = v; }},
    {"Edit15", "半径（A）", "25", "Tenku", "Hankei", nullptr, &SiteInputs::Edit15, &SiteParameters::radius_a, 1,
     [](SiteConditions& c, double v) { c.map_a.radius = v; }},
    {"Edit13", "目盛（A）", "0", "Tenku", "Memori", nullptr, &SiteInputs::Edit13, &SiteParameters::mark_step_a, 1,
     [](SiteConditions& c, double v) { c.map_a.mark_step = v; }},
    {"Edit20", "文字（A）", "3.0", "Tenku", "Moji", nullptr, &SiteInputs::Edit20, &SiteParameters::text_a, 1,
     [](SiteConditions& c, double v) { c.map_a.text_height = v; }},
    {"Edit18", "ﾊｯﾁ（A）", "0", "Tenku", "Hatch", nullptr, &SiteInputs::Edit18, &SiteParameters::hatch_a, 1,
     [](SiteConditions& c, double v) { c.map_a.hatch_step = v; }},
    {"Edit8", "一括作図のXピッチ（A）", "75", "Tenku", "IkkatsuA", nullptr, &SiteInputs::Edit8,
     &SiteParameters::pitch_a, 1, [](SiteConditions& c, double v) { c.map_a.pitch = v; }},
    {"Edit21", "半径（B）", "100", "Tenku", "HankeiB", nullptr, &SiteInputs::Edit21, &SiteParameters::radius_b, 1,
     [](SiteConditions& c, double v) { c.map_b.radius = v; }},
    {"Edit24", "目盛（B）", "10", "Tenku", "MemoriB", nullptr, &SiteInputs::Edit24, &SiteParameters::mark_step_b, 1,
     [](SiteConditions& c, double v) { c.map_b.mark_step = v; }},
    {"Edit22", "文字（B）", "10.0", "Tenku", "MojiB", nullptr, &SiteInputs::Edit22, &SiteParameters::text_b, 1,
     [](SiteConditions& c, double v) { c.map_b.text_height = v; }},
    {"Edit25", "ﾊｯﾁ（B）", "2", "Tenku", "HatchB", nullptr, &SiteInputs::Edit25, &SiteParameters::hatch_b, 1,
     [](SiteConditions& c, double v) { c.map_b.hatch_step = v; }},
    {"Edit40", "一括作図のXピッチ（B）", "300", "Tenku", "IkkatsuB", nullptr, &SiteInputs::Edit40,
     &SiteParameters::pitch_b, 1, [](SiteConditions& c, double v) { c.map_b.pitch = v; }},
}};

// Compares the names by content and hands out a pointer into the constant table, which stays valid
// for the whole run and is not the caller's to free.
const SiteField* FindSiteField(const std::string& control) {
    for (const SiteField& f : kSiteFields)
        if (control == f.control) return &f;
    return nullptr;
}

// Fills each numeric text through the table's member pointers. The table is constinit, so it is
// ready even when a SiteInputs is built during the start-up of another source file.
SiteInputs::SiteInputs() {
    for (const SiteField& f : kSiteFields) this->*f.text = f.initial;
}

// The numeric members have no initializers of their own and get their first values only here. A
// new double in SiteParameters therefore needs a row in kSiteFields, or it starts out
// indeterminate.
SiteParameters::SiteParameters() {
    for (const SiteField& f : kSiteFields) ParseNumber(f.initial, this->*f.value);
}

// The outer loop runs over `invalid`, so its order decides which name is returned, not the order
// of `controls`: with Edit2 and Edit7 both bad, asking for {Edit7, Edit2} gives Edit2.
std::string SiteParameters::FirstInvalid(const std::vector<std::string>& controls) const {
    for (const auto& bad : invalid)
        for (const auto& c : controls)
            if (bad == c) return bad;
    return "";
}

bool LatitudeBeyondAPole(const std::string& deg, const std::string& min, const std::string& sec) {
    double d = 0, m = 0, s = 0;
    if (!ParseNumber(deg, d) || !ParseNumber(min, m) || !ParseNumber(sec, s)) return false;
    // 89, 60 and 0 make exactly 90 and are accepted; 90, 0 and 1 make about 90.0003 and are not.
    // The parts are not limited one by one, only their sum is.
    const double latitude = d + m / 60 + s / 3600;
    // Written as a negated range so that a NaN sum, for which both comparisons fail, counts as
    // outside too.
    return !(latitude >= -90 && latitude <= 90);
}

SiteParameters ReadSiteParameters(const SiteInputs& in) {
    SiteParameters p;
    // The constructor has already put the defaults into p, so a text that fails to parse leaves
    // its default there. A latitude beyond a pole is different: its typed numbers stay in p, and
    // only the entry in `invalid` tells callers not to use them.
    for (const SiteField& f : kSiteFields)
        if (!ParseNumber(in.*f.text, p.*f.value)) p.invalid.push_back(f.control);
    // Beyond a pole there is no place: a typed 999 must not become some other latitude.
    if (LatitudeBeyondAPole(in.Edit3, in.Edit5, in.Edit23)) p.invalid.push_back("Edit3");
    // Assigns only the SiteChoices part that both types share; the numbers and the `invalid` list
    // gathered above stay as they are.
    static_cast<SiteChoices&>(p) = in;
    return p;
}

std::string InvalidFieldMessage(const std::string& control, const SiteInputs& in) {
    const SiteField* field = FindSiteField(control);
    const std::string name = field ? field->label : control;
    const std::string value = field ? in.*field->text : "";
    double number = 0;
    // ReadSiteParameters can list Edit3 although its text is a number, when the three parts add up
    // to too much. Calling that text "not a number" would be wrong, so a latitude field that
    // parses gets the range message instead.
    if ((control == "Edit3" || control == "Edit5" || control == "Edit23") && ParseNumber(value, number))
        return kLatitudeRangeMessage;
    return "「" + name + "」の値 \"" + value + "\" は数値ではありません．";
}

// Does no checking of its own: callers look at `invalid` first, for instance through
// InvalidFieldsMessage, since a rejected field still holds some number. The season index is not
// copied, as the season enters through `declination`.
SiteConditions MakeSiteConditions(const SiteParameters& site, double declination) {
    SiteConditions c;
    // The latitude is summed in degrees first, as the sun tables always were.
    const double latitude_deg = site.lat_deg + site.lat_min / 60.0L + site.lat_sec / 3600.0L;
    // The long double divisors above make the whole sum run in long double, rounded to double
    // once. A latitude of 36, 0, 0 becomes about 0.6283 radians.
    c.latitude = latitude_deg * kPi / 180;
    c.declination = declination;
    // The three latitude rows have no place function and are skipped, being handled above. The
    // others are scaled by their unit: a plane height typed as 4.0 metres has the unit 1000 and
    // arrives as 4000.
    for (const SiteField& f : kSiteFields)
        if (f.place) f.place(c, site.*f.value * f.unit);
    OutputLayers& l = c.layers;
    // The order must match SiteChoices::layers entry for entry, as only the index ties them
    // together: layers[6], "SORN_TENKU" by default, goes to sky_map. Swapping two entries would
    // compile and draw on the wrong layers.
    std::string* const roles[] = {&l.hourly,          &l.equal_time,    &l.wall,         &l.wall_frame,
                                  &l.wall_equal_time, &l.point,         &l.sky_map,      &l.sky_marks,
                                  &l.sky_hatch,       &l.sky_triangles, &l.sky_positions};
    // The bound comes from site.layers, so an entry added there needs a pointer in `roles` as
    // well, or the loop would read past its end.
    for (std::size_t i = 0; i < site.layers.size(); ++i) *roles[i] = site.layers[i];
    c.durations = site.durations;
    c.equal_time_step = site.step_equal;
    c.point_step = site.step_specific;
    c.wall_step = site.step_wall;
    c.smoothing = site.smoothing;
    c.smoothing_factor = site.smoothing_factor;
    c.on_wall_line = site.on_wall;
    c.area_method = site.sky_target;
    // The table switches join the radii, steps and text heights that the loop over kSiteFields has
    // already put into map_a and map_b.
    c.map_a.area_table = site.table_area_a;
    c.map_a.position_table = site.table_position_a;
    c.map_b.area_table = site.table_area_b;
    c.map_b.position_table = site.table_position_b;
    c.next_row = site.next_row;
    c.rotate_map = site.rotate_map;
    return c;
}

std::string InvalidFieldsMessage(const SiteParameters& site, const SiteInputs& in,
                                 const std::vector<std::string>& fields) {
    // Only the listed fields can stop a computation: a bad Edit4 is no obstacle under
    // kPointFields, which leaves it out. `site` must have been read from this same `in`, because
    // the verdict comes from one and the quoted text from the other.
    const std::string bad = site.FirstInvalid(fields);
    return bad.empty() ? "" : InvalidFieldMessage(bad, in);
}

}  // namespace velsorn
