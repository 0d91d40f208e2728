// The sheet of a picture as the window's controls describe the run that drew it.
#include "app/window/picture_sheet.h"

#include "app/window/form.h"

#include <algorithm>
#include <set>

#include "app/window/diagram_record.h"
#include "core/site_parameters.h"
#include "regulation/shadow_check_drawing.h"

#include <cstdio>

namespace velsorn {

namespace {

std::string Item(const RadioGroup& g) {
    return g.index >= 0 && g.index < static_cast<int>(g.items.size()) ? g.items[g.index] : "";
}

// The sheet's title, its north arrow and the conditions every sheet begins with: the drawing,
// latitude, true north.
PictureSheet SheetHead(const TForm1& f, const SiteInputs& in, const std::string& drawing_name) {
    PictureSheet sheet;
    sheet.title = drawing_name;
    sheet.conditions = {
        {"図面", drawing_name},
        {"緯度", in.Edit3 + "°" + in.Edit5 + "′" + in.Edit23 + "″"},
        {"真北", f.Edit12.text + "°"},
    };
    double north = 0;
    if (ParseNumber(f.Edit12.text, north)) sheet.north_deg = north;
    return sheet;
}

// The shadow regulation check run in this drawing: its conditions, the edges it measured from,
// the margins and the verdict, and its layer in the legend.
void AddShadowCheck(const TForm1& f, PictureSheet& sheet) {
    const auto rows = ShadowCheckRows(f.KiseiZone.text, f.KiseiInputs, f.KiseiOutcome);
    sheet.conditions.insert(sheet.conditions.end(), rows.begin(), rows.end());
    sheet.legend.push_back({kShadowCheckLayer, kShadowCheckDiagram, false});
}

}  // namespace

bool PaperSize(const std::string& name, double& long_mm, double& short_mm) {
    if (name == "A3" || name == "a3") {
        long_mm = 420, short_mm = 297;
        return true;
    }
    if (name == "A4" || name == "a4") {
        long_mm = 297, short_mm = 210;
        return true;
    }
    return false;
}

std::string CheckPictureSize(const std::string& paper, int dpi) {
    double l = 0, s = 0;
    if (!PaperSize(paper, l, s)) return "paper must be A3 or A4, not \"" + paper + "\"";
    // Beyond 600 dpi an A3 picture passes the size that images and viewers handle.
    if (dpi < 50 || dpi > 600) return "resolution must be 50 to 600 dpi, not " + std::to_string(dpi);
    return "";
}

PictureSheet SheetOfForm(const TForm1& f, const std::string& drawing_name) {
    const SiteInputs in = f.ReadSiteInputs();
    PictureSheet sheet = SheetHead(f, in, drawing_name);
    sheet.conditions.insert(sheet.conditions.end(), {
                                                        {"季節", Item(f.RadioGroup1)},
                                                        {"測定面の高さ", f.Edit4.text + " m"},
                                                        {"時刻", f.Edit2.text + " ～ " + f.Edit7.text + " 時"},
                                                        {"時刻図の間隔", f.Edit11.text + " 時間"},
                                                        {"等時間の評価", Item(f.RadioGroup5) + "ごと"},
                                                    });
    const auto& l = in.layers;  // hourly, equal time, wall, wall frame, wall equal time, points
    sheet.legend = {{l[0], "時刻日影図", false},      {l[1], "等時間日影図", true},
                    {l[2], "壁面日影図", true},       {l[3], "壁面日影図の枠", false},
                    {l[4], "壁面等時間日影図", true}, {l[5], "特定点の日影時間", false}};
    // The point table (the last layer) is a table: its texts never move.
    sheet.label_layers.assign(l.begin(), l.begin() + 5);
    if (f.KiseiChecked && f.KiseiDrawing == drawing_name) AddShadowCheck(f, sheet);
    return sheet;
}

PictureSheet SheetOfDrawing(const cad::Drawing& drawing, const TForm1& f, const std::string& drawing_name) {
    std::vector<DiagramRecord> sets;                 // distinct conditions, in drawing order
    std::vector<std::vector<std::string>> diagrams;  // the diagrams of each set
    struct Layer {
        std::string layer, label;
        bool by_colour;
    };
    std::vector<Layer> layers;
    const auto note = [&](const cad::Entity& e) {
        if (e.xdata.empty()) return;
        const std::optional<DiagramRecord> r = DecodeRecord(e.xdata);
        if (!r) return;
        DiagramRecord conditions = *r;
        conditions.diagram.clear();
        conditions.frame_layer.clear();
        auto it = std::find(sets.begin(), sets.end(), conditions);
        if (it == sets.end()) {
            sets.push_back(conditions);
            diagrams.emplace_back();
            it = sets.end() - 1;
        }
        auto& names = diagrams[static_cast<std::size_t>(it - sets.begin())];
        if (std::find(names.begin(), names.end(), r->diagram) == names.end()) names.push_back(r->diagram);
        const bool frame = !r->frame_layer.empty() && e.layer == r->frame_layer;
        const std::string label = frame ? r->diagram + "の枠" : r->diagram;
        // The maps' hatching and texts lie on layers of their own; the legend names the maps once.
        if (std::none_of(layers.begin(), layers.end(), [&](const Layer& l) {
                return l.label == label && (l.layer == e.layer || label == kSkyMapDiagram);
            }))
            layers.push_back({e.layer, label,
                              !frame && r->diagram != "時刻日影図" && r->diagram != "特定点の日影時間" &&
                                  r->diagram != kShadowCheckDiagram && r->diagram != kSkyMapDiagram});
    };
    for (const cad::Entity& e : drawing.model_space) note(e);
    if (sets.empty()) {
        PictureSheet sheet = SheetOfForm(f, drawing_name);
        sheet.conditions.insert(sheet.conditions.begin() + 1,
                                {"計算条件", "図面に記録がないため、現在の設定を示します"});
        return sheet;
    }

    PictureSheet sheet;
    sheet.title = drawing_name;
    sheet.conditions = {{"図面", drawing_name}};
    // Rows every set has alike are said once; the others under each set's diagrams.
    const auto shared = [&](const std::pair<std::string, std::string>& row) {
        return std::all_of(sets.begin(), sets.end(), [&](const DiagramRecord& r) {
            return std::find(r.rows.begin(), r.rows.end(), row) != r.rows.end();
        });
    };
    for (const auto& row : sets.front().rows)
        if (sets.size() == 1 || shared(row)) sheet.conditions.push_back(row);
    // Sky maps alone: their own rows name them already.
    const bool sky_only = sets.size() == 1 && diagrams.front() == std::vector<std::string>{kSkyMapDiagram};
    if (sets.size() == 1 && !sky_only) {
        std::string names;
        for (const std::string& n : diagrams.front()) names += (names.empty() ? "" : "・") + n;
        sheet.conditions.insert(sheet.conditions.begin() + 1, {"日影図", names});
    } else if (sets.size() > 1) {
        for (std::size_t i = 0; i < sets.size(); ++i) {
            std::string names;
            for (const std::string& n : diagrams[i]) names += (names.empty() ? "" : "・") + n;
            sheet.conditions.push_back({"条件 " + std::to_string(i + 1), names});
            for (const auto& row : sets[i].rows)
                if (!shared(row)) sheet.conditions.push_back({"  " + row.first, row.second});
        }
    }
    std::set<double> norths;
    for (const DiagramRecord& r : sets)
        if (r.north_deg) norths.insert(*r.north_deg);
    if (norths.size() == 1) {
        sheet.north_deg = *norths.begin();
    } else {
        for (std::size_t i = 0; i < sets.size(); ++i)
            if (sets[i].north_deg) sheet.norths.push_back({"条件 " + std::to_string(i + 1), *sets[i].north_deg});
    }
    for (const Layer& l : layers) {
        sheet.legend.push_back({l.layer, l.label, l.by_colour});
        // The point table's, the check's and the sky maps' texts are tables and scales, not labels
        // of lines: they never move.
        if (l.label != "特定点の日影時間" && l.label != kShadowCheckDiagram && l.label != kSkyMapDiagram &&
            std::find(sheet.label_layers.begin(), sheet.label_layers.end(), l.layer) == sheet.label_layers.end())
            sheet.label_layers.push_back(l.layer);
    }
    // A check the drawing recorded is among the sets already; the window's is added only when not.
    const bool recorded_check =
        std::any_of(diagrams.begin(), diagrams.end(), [](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), kShadowCheckDiagram) != names.end();
        });
    if (f.KiseiChecked && f.KiseiDrawing == drawing_name && !recorded_check) AddShadowCheck(f, sheet);
    return sheet;
}

PictureSheet SheetOfSkyMaps(const TForm1& f, const std::string& drawing_name, int typ, const std::vector<int>& rows) {
    PictureSheet sheet = SheetHead(f, f.ReadSiteInputs(), drawing_name);
    const DiagramRecord r = RecordOfSkyMaps(f, typ, SkyMapPlanes(f, rows));
    // The head has said latitude and north already.
    sheet.conditions.insert(sheet.conditions.end(), r.rows.begin() + 2, r.rows.end());
    return sheet;
}

}  // namespace velsorn
