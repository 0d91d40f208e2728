// The sky-factor check from the site on the "天空２" tab: the zone's numbers, the measurement
// points of each chosen limit into the list with numbered marks, each limit's conforming building
// as 3D faces on its own layer, then 再計算 compares every point with its limit's building.
#include <algorithm>
#include <cmath>

#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "core/limits.h"
#include "core/site_parameters.h"
#include "host/acquisition.h"
#include "regulation/site.h"
#include "regulation/sky_check_points.h"
#include "regulation/sky_envelope.h"
#include "regulation/sky_limit_lines.h"
#include "sky/sky_factor.h"

namespace velsorn {

namespace {

// Builds a sky-factor check from the site outline and the zone's numbers, and hands the comparison
// to Button9Click. A zone preset only fills the fields; the check reads the fields themselves, so
// edited numbers count. Input is read and checked before the drawing is touched, then faces and
// point marks replace those of the last check within one undo mark. Last, the points go into
// StringGrid1 and Button9Click runs; it reads the faces back from their layers and finds each
// point's limit by its name, so layers and list must both be ready by then.
constexpr const char* kGroup = "天空率チェック（敷地から）";
constexpr const char* kTitle = "天空率チェック: ";

// "1.25", "20": the value without trailing zeros.
std::string ShortNumber(double v) {
    std::string s = FormatFixed(v, 3);
    // The three decimals ensure that there is a point to stop at, so zeros before it stay:
    // "20.000" becomes "20." and then "20".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

// Splits at commas and spaces and drops empty items, so "1:6, 2:4:1" gives "1:6" and "2:4:1". The
// comma appended to the text flushes the last item.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
            if (!item.empty()) out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

// A typed number; "" keeps `applies` false, text that is no number is what is wrong.
bool ReadNumber(const Edit& e, double& v, bool& given, std::string& problem) {
    // An empty field leaves v as the caller had it. Infinite and NaN values are refused even where
    // they parse.
    given = !e.text.empty();
    if (!given) return true;
    if (ParseNumber(e.text, v) && std::isfinite(v)) return true;
    problem = "「" + e.label + "」は数値で指定して下さい．";
    return false;
}

// Deletes what a layer holds, so that a new check replaces the last one's output.
void ClearLayer(host::IDocument& doc, const std::string& layer) {
    auto set = host::BuildingSelectionSet(doc);
    // Group code 8 is the layer name, so the filter selects by layer across the whole drawing.
    set->Select(host::SelectMode::All, {}, {}, {{8, layer}});
    // The entities are gathered before any is deleted, so the set's indexes cannot shift under the
    // loop. Deleting the set drops the selection only; the entities go afterwards.
    std::vector<host::Ref<host::IEntity>> doomed;
    for (int i = 0; i < set->Count(); ++i) doomed.push_back(set->Item(i));
    set->Delete();
    for (auto& e : doomed) e->Delete();
}

// Starts from 0, so an empty list or a building wholly below zero gives 0. The result is in the
// drawing's millimetres.
double HighestPoint(const std::vector<TLineEnt>& edges) {
    double z = 0;
    for (const TLineEnt& e : edges) z = std::max({z, static_cast<double>(e.st.z), static_cast<double>(e.ed.z)});
    return z;
}

}  // namespace

void TForm1::BuildSkyCheckControls() {
    const auto edit = [this](Edit& e, const std::string& name, const std::string& text, const std::string& label,
                             const std::string& unit = "") {
        Add(e, name, 4);
        e.text = text;
        e.label = label;
        e.unit = unit;
        e.group = kGroup;
    };
    edit(SkySiteLayer, "SkySiteLayer", "SITE", "敷地画層");
    SkySiteLayer.hint = "敷地の閉じた線のある画層";
    edit(SkyRoads, "SkyRoads", "", "道路", "辺:幅員[:後退],…");
    SkyRoads.hint = "道路に面する辺の番号と幅員・後退距離（ﾒｰﾄﾙ）。例 1:6,2:4:1";
    Add(SkyZone, "SkyZone", 4);
    SkyZone.group = kGroup;
    SkyZone.label = "用途地域";
    // Items stand in the order of ZonePresets, because SkyZoneChange uses the selected index to
    // look the preset up again.
    for (const ZonePreset& z : ZonePresets()) SkyZone.items.push_back(z.title);
    SkyZone.drop_down_count = static_cast<int>(SkyZone.items.size());
    edit(SkyRoadSlope, "SkyRoadSlope", "", "道路 勾配");
    edit(SkyRoadDistance, "SkyRoadDistance", "", "適用距離", "ﾒｰﾄﾙ");
    edit(SkyNeighbourRise, "SkyNeighbourRise", "", "隣地 立上り", "ﾒｰﾄﾙ");
    edit(SkyNeighbourSlope, "SkyNeighbourSlope", "", "隣地 勾配");
    edit(SkyNorthRise, "SkyNorthRise", "", "北側 立上り", "ﾒｰﾄﾙ");
    edit(SkyNorthSlope, "SkyNorthSlope", "", "北側 勾配");
    edit(SkyAbsoluteHeight, "SkyAbsoluteHeight", "", "絶対高さ", "ﾒｰﾄﾙ");
    const auto check = [this](CheckBox& c, const std::string& name, const std::string& caption) {
        Add(c, name, 4);
        c.caption = caption;
        c.checked = true;
        c.group = kGroup;
    };
    check(SkyLimitRoad, "SkyLimitRoad", "道路斜線");
    check(SkyLimitNeighbour, "SkyLimitNeighbour", "隣地斜線");
    check(SkyLimitNorth, "SkyLimitNorth", "北側斜線");
    Add(SkyCheckButton, "SkyCheckButton", 4);
    SkyCheckButton.caption = "天空率チェック";
    SkyCheckButton.hint = "敷地から測定点と適合建物を作り、計画建物と比較";
    SkyCheckButton.group = kGroup;
    Add(SkyCheckLabel, "SkyCheckLabel", 4);
    SkyCheckLabel.group = kGroup;
    // The keys are the control's name followed by the event, so renaming a control means changing
    // its key here too.
    handlers_["SkyZoneChange"] = [this] { SkyZoneChange(); };
    handlers_["SkyCheckButtonClick"] = [this] { SkyCheckClick(); };
    // 第一種中高層住居専用地域 has all three limits.
    SkyZone.index = 3;
    // Called directly to fill the fields for the index just set; it also overwrites the ticks
    // given to the three check boxes above.
    SkyZoneChange();
}

void TForm1::SkyZoneChange() {
    const auto& presets = ZonePresets();
    // With no zone selected the index is negative, and the fields keep what they hold.
    if (SkyZone.index < 0 || SkyZone.index >= static_cast<int>(presets.size())) return;
    const ZonePreset& z = presets[static_cast<std::size_t>(SkyZone.index)];
    SkyZone.text = z.title;
    const SkyRules& r = z.rules;
    // A limit the zone does not have is shown as blank fields, which SkyCheckClick reads back as a
    // plane that does not apply.
    const auto show = [](double v, bool applies) { return applies ? ShortNumber(v) : std::string(); };
    SkyRoadSlope.text = show(r.road.slope, r.road.applies);
    SkyRoadDistance.text = show(r.road.distance_m, r.road.applies);
    SkyNeighbourRise.text = show(r.neighbour.rise_m, r.neighbour.applies);
    SkyNeighbourSlope.text = show(r.neighbour.slope, r.neighbour.applies);
    SkyNorthRise.text = show(r.north.rise_m, r.north.applies);
    SkyNorthSlope.text = show(r.north.slope, r.north.applies);
    SkyAbsoluteHeight.text = show(r.absolute_m, r.absolute_m > 0);
    SkyLimitRoad.checked = r.road.applies;
    SkyLimitNeighbour.checked = r.neighbour.applies;
    SkyLimitNorth.checked = r.north.applies;
}

void TForm1::SkyCheckClick() {
    const auto fail = [this](const std::string& text) { ui().MessageBox("Form1", kApplicationTitle, kTitle + text); };
    if (BuildingEdges.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, "建物データがありません．");
        return;
    }
    if (!host::IsHostRunning(Host)) return;

    // The numbers: a plane applies where its fields are filled.
    SkyRules rules;
    std::string problem;
    bool a = false, b = false, given = false;
    if (!ReadNumber(SkyRoadSlope, rules.road.slope, a, problem) ||
        !ReadNumber(SkyRoadDistance, rules.road.distance_m, b, problem))
        return fail(problem);
    // One filled field is enough for the plane to apply; the empty one then keeps the value
    // SkyRules starts with.
    rules.road.applies = a || b;
    if (!ReadNumber(SkyNeighbourRise, rules.neighbour.rise_m, a, problem) ||
        !ReadNumber(SkyNeighbourSlope, rules.neighbour.slope, b, problem))
        return fail(problem);
    rules.neighbour.applies = a || b;
    if (!ReadNumber(SkyNorthRise, rules.north.rise_m, a, problem) ||
        !ReadNumber(SkyNorthSlope, rules.north.slope, b, problem))
        return fail(problem);
    rules.north.applies = a || b;
    if (!ReadNumber(SkyAbsoluteHeight, rules.absolute_m, given, problem)) return fail(problem);
    std::vector<SkyLimit> limits;
    if (SkyLimitRoad.checked) limits.push_back(SkyLimit::Road);
    if (SkyLimitNeighbour.checked) limits.push_back(SkyLimit::Neighbour);
    if (SkyLimitNorth.checked) limits.push_back(SkyLimit::North);
    if (limits.empty()) return fail("斜線の種類を選んで下さい．");
    // The limit is in metres and the building in millimetres, so 10 m is compared as 10000. The
    // small allowance lets a building of exactly that height pass despite rounding. A limit of 0
    // or less switches the test off.
    if (rules.absolute_m > 0 && HighestPoint(BuildingEdges) > rules.absolute_m * 1000 + 1e-6)
        return fail("建物の最高高さ " + FormatFixed(HighestPoint(BuildingEdges) / 1000, 3) + " m が絶対高さ " +
                    FormatFixed(rules.absolute_m, 3) + " m を超えています．");
    const SiteParameters site_parameters = ReadSiteParameters(ReadSiteInputs());
    const double north = site_parameters.north;

    std::shared_ptr<host::IApplication> app;
    std::shared_ptr<host::IDocument> doc;
    Site site;
    try {
        app = host::ConnectToHost(Host);
        doc = app->ActiveDocument();
        if (std::string e = ReadSiteFromLayer(*doc, SkySiteLayer.text, site); !e.empty()) return fail(e);
        // The drawing's edges come first and the typed roads are applied over them, so what is
        // typed wins for the edges it names.
        RecallSiteEdges(*doc, site);
        for (const std::string& item : Items(SkyRoads.text))
            if (std::string e = ApplySiteEdgeOption(SiteEdgeKind::Road, item, site); !e.empty()) return fail(e);
        // Each limit is checked here, while nothing has been drawn, so a refusal leaves the
        // drawing as it was.
        for (SkyLimit limit : limits)
            if (std::string e = CheckLimitInputs(site, limit, rules, north); !e.empty()) return fail(e);
    } catch (const host::HostError& e) {
        if (!e.quiet()) fail(e.what());
        return;
    }

    std::vector<SkyCheckPoint> points;
    for (SkyLimit limit : limits)
        for (SkyCheckPoint& p : PlaceSkyPoints(site, limit, rules, north)) points.push_back(std::move(p));
    // Stops before any mark is drawn, as each point adds a circle and a text to the drawing and a
    // row to the list.
    if (points.size() > static_cast<std::size_t>(kMostSkyCheckPoints))
        return fail("図形が多すぎます: 天空率の測定点が上限 " + std::to_string(kMostSkyCheckPoints) +
                    " 点を超えます．敷地の外形と道路の幅員を確かめて下さい．");

    // At least 1, so that a text height of 0 still gives the circles a radius, here a third of a
    // unit.
    const double text = std::max(1.0, site_parameters.text_height);
    try {
        doc->StartUndoMark();
        StoreSiteEdges(*doc, site);
        auto space = doc->ModelSpace();
        // All three layers are cleared, even for limits not chosen: ReadSkyEnvelopes reads all
        // three, and faces left from an earlier check would be taken for this one's.
        for (SkyLimit limit : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North}) {
            const std::string layer = SkyEnvelopeLayer(limit);
            ClearLayer(*doc, layer);
            if (std::find(limits.begin(), limits.end(), limit) == limits.end()) continue;
            host::EnsureLayer(*app, layer);
            for (const TFaceEnt& f : ConformingEnvelope(site, limit, rules, north))
                space->Add3DFace(f.p1, f.p2, f.p3, f.p4)->SetLayer(layer);
        }
        ClearLayer(*doc, kSkyPointLayer);
        host::EnsureLayer(*app, kSkyPointLayer);
        for (const SkyCheckPoint& p : points) {
            space->AddCircle(p.at, text / 3)->SetLayer(kSkyPointLayer);
            space->AddText(p.name, {p.at.x + text / 3, p.at.y + text / 3, 0}, text * 0.6)->SetLayer(kSkyPointLayer);
        }
        doc->EndUndoMark();
    } catch (const host::HostError& e) {
        // Closing the undo mark can fail as well when the host is in trouble; that second error is
        // dropped so that the first one is reported.
        try {
            doc->EndUndoMark();
        } catch (const host::HostError&) {
        }
        if (!e.quiet()) fail(e.what());
        return;
    }

    StringGrid& g = StringGrid1;
    // The user's own points stay below the check's; those of an earlier check are replaced.
    std::vector<std::vector<std::string>> own;
    // Copied out before the grid is resized and overwritten. Rows without x or y are left behind,
    // since Button9Click stops reading at the first such row.
    for (int r = 1; r < g.row_count; ++r)
        if (!g.Cell(1, r).empty() && !g.Cell(2, r).empty() && !SkyLimitOfPointName(g.Cell(3, r)))
            own.push_back({g.Cell(1, r), g.Cell(2, r), g.Cell(3, r), g.Cell(4, r)});
    // One more for the heading row: 12 check points and 3 of the user's make 16 rows, with the
    // user's in rows 13 to 15.
    g.SetRowCount(static_cast<int>(points.size() + own.size()) + 1);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        // Every column is blanked, so that no factor or verdict of an earlier calculation remains
        // beside a new point.
        for (int c = 0; c < g.col_count; ++c) g.SetCell(c, r, "");
        g.SetCell(0, r, std::to_string(r));
        g.SetCell(1, r, FormatFixed(static_cast<double>(points[k].at.x), 3));
        g.SetCell(2, r, FormatFixed(static_cast<double>(points[k].at.y), 3));
        g.SetCell(3, r, points[k].name);
        g.SetCell(4, r, FormatFixed(points[k].plane_m, 3));
    }
    for (std::size_t k = 0; k < own.size(); ++k) {
        const int r = static_cast<int>(points.size() + k) + 1;
        for (int c = 0; c < g.col_count; ++c) g.SetCell(c, r, "");
        g.SetCell(0, r, std::to_string(r));
        // Only x, y, name and plane are carried over; the results are calculated anew.
        for (int c = 1; c <= 4; ++c) g.SetCell(c, r, own[k][static_cast<std::size_t>(c - 1)]);
    }
    g.row = 1;
    Button9Click();
}

}  // namespace velsorn
