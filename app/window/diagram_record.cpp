// Diagram records: taken from the window when a run starts, written as one application's
// extended data (a 1000 string per row, "label=value"), read back from any entity.
#include "app/window/diagram_record.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include "app/window/form.h"

#include "app/window/sky_list_columns.h"
#include "core/site_parameters.h"

namespace velsorn {
namespace {

// Describes a diagram as label and value rows and carries that description into and out of
// extended data. RecordHead starts each record and the RecordOf functions add the rows of their
// kind of diagram, in the order in which they are later written. EncodeRecord flattens a record
// into strings and DecodeRecord rebuilds it; these three keys, shared by both, separate the title,
// the north and the frame layer from ordinary rows, so no row may use one as its label.
// RecordingDiagram hands an encoded record to the document for as long as it lives.
constexpr const char* kDiagramKey = "図";
constexpr const char* kNorthKey = "_north";
constexpr const char* kFrameKey = "_frame";

// With nothing selected (-1), or an index past the list, the result is "" and no element is
// touched.
std::string Item(const RadioGroup& g) {
    return g.index >= 0 && g.index < static_cast<int>(g.items.size()) ? g.items[g.index] : "";
}

// What every record begins with: the diagram's name, the latitude and true north rows, and the
// north the sheet's arrow points to.
DiagramRecord RecordHead(const TForm1& f, const SiteInputs& in, std::string diagram) {
    DiagramRecord r;
    r.diagram = std::move(diagram);
    r.rows = {
        {"緯度", in.Edit3 + "°" + in.Edit5 + "′" + in.Edit23 + "″"},
        {"真北", f.Edit12.text + "°"},
    };
    double north = 0;
    // Text that is not a number leaves `north_deg` unset, and EncodeRecord then writes no north
    // entry; the row above still shows what was typed.
    if (ParseNumber(f.Edit12.text, north)) r.north_deg = north;
    return r;
}

}  // namespace

DiagramRecord RecordOfForm(const TForm1& f, DiagramKind kind) {
    const SiteInputs in = f.ReadSiteInputs();
    DiagramRecord r = RecordHead(f, in,
                                 kind == DiagramKind::Hourly      ? "時刻日影図"
                                 : kind == DiagramKind::EqualTime ? "等時間日影図"
                                 : kind == DiagramKind::Wall      ? "壁面日影図"
                                                                  : "特定点の日影時間");
    r.rows.push_back({"季節", Item(f.RadioGroup1)});
    // The plane's height comes from Edit4 for these two kinds and from Edit6 for points; a wall
    // diagram gets no such row.
    if (kind == DiagramKind::Hourly || kind == DiagramKind::EqualTime)
        r.rows.push_back({"測定面の高さ", f.Edit4.text + " m"});
    if (kind == DiagramKind::Points) r.rows.push_back({"測定面の高さ", f.Edit6.text + " m"});
    r.rows.push_back({"時刻", f.Edit2.text + " ～ " + f.Edit7.text + " 時"});
    if (kind == DiagramKind::Hourly || kind == DiagramKind::Wall)
        r.rows.push_back({"時刻図の間隔", f.Edit11.text + " 時間"});
    if (kind == DiagramKind::EqualTime) r.rows.push_back({"等時間の評価", Item(f.RadioGroup5) + "ごと"});
    if (kind == DiagramKind::Wall) r.rows.push_back({"壁面等時間", Item(f.RadioGroup6) + "ごと"});
    if (kind == DiagramKind::Points) r.rows.push_back({"特定点の評価", Item(f.RadioGroup3) + "ごと"});
    // Entry 3 is the one MakeSiteConditions assigns to `wall_frame`, so the two must change
    // together.
    if (kind == DiagramKind::Wall) r.frame_layer = in.layers[3];
    return r;
}

std::vector<std::pair<std::string, std::string>> ShadowCheckRows(const std::string& zone, const ShadowCheckInputs& in,
                                                                 const ShadowCheckResult& r) {
    // One buffer serves many rows. That works because each use is copied into a string before the
    // next snprintf overwrites it.
    char buf[96];
    std::vector<std::pair<std::string, std::string>> rows;
    if (!zone.empty()) rows.push_back({"用途地域", zone});
    // Class 2 gives "(2) "; class 0 means that no class was chosen and the limits were given
    // directly.
    std::string rule = in.shadow_class ? "(" + std::to_string(in.shadow_class) + ") " : std::string("指定 ");
    rule += FormatHoursJa(in.limits.t1) + " / " + FormatHoursJa(in.limits.t2);
    if (in.hokkaido) rule += " (北海道)";
    rows.push_back({"日影規制", rule});
    std::snprintf(buf, sizeof buf, "%g m", r.plane_m);
    std::string plane = buf;
    // The difference is mentioned only above 1 m; exactly 1 adds nothing.
    if (in.ground_difference_m > 1) {
        std::snprintf(buf, sizeof buf, " (高低差 %g m)", in.ground_difference_m);
        plane += buf;
    }
    rows.push_back({"規制測定面", plane});
    // %g drops needless zeros: 8.0 and 16.0 print as 8 and 16, while 8.5 stays 8.5.
    std::snprintf(buf, sizeof buf, "冬至 %g～%g 時", r.start_hour, r.end_hour);
    rows.push_back({"規制時間帯", buf});
    std::string roads;
    // `k` counts from 1 for the printed edge number. Neighbour edges are skipped but keep their
    // number, so a road that is the second edge prints as 辺2.
    for (int k = 1; k <= in.lot.EdgeCount(); ++k) {
        const SiteEdge& e = in.lot.edges[k - 1];
        if (e.kind == SiteEdgeKind::Neighbour) continue;
        std::snprintf(buf, sizeof buf, "辺%d %s %g m", k, SiteEdgeKindName(e.kind), e.width_m);
        roads += (roads.empty() ? "" : ", ") + std::string(buf);
    }
    rows.push_back({"道路等", roads.empty() ? "なし" : roads});
    for (const LineCheck& l : r.lines) {
        std::snprintf(buf, sizeof buf, "%gmライン", l.distance_m);
        rows.push_back({buf, "最大 " + FormatHoursJa(l.worst_h) + " " + MarginWords(l)});
    }
    // A second pass, so that the excess areas come after the rows of all the lines.
    for (const LineCheck& l : r.lines)
        if (l.excess_m2 > 0) {
            std::snprintf(buf, sizeof buf, "%gm超範囲", l.distance_m);
            // A separate buffer, since `buf` still holds the label when both are pushed.
            char area[48];
            std::snprintf(area, sizeof area, "%.2f m²", l.excess_m2);
            rows.push_back({buf, area});
        }
    rows.push_back({"判定", r.complies ? "適合" : "不適合"});
    return rows;
}

DiagramRecord RecordOfShadowCheck(const TForm1& f, const ShadowCheckInputs& in, const ShadowCheckResult& r) {
    DiagramRecord record = RecordHead(f, f.ReadSiteInputs(), kShadowCheckDiagram);
    // The season is fixed here and not taken from RadioGroup1 as in RecordOfForm.
    record.rows.push_back({"季節", "冬至"});
    const auto rows = ShadowCheckRows(f.KiseiZone.text, in, r);
    record.rows.insert(record.rows.end(), rows.begin(), rows.end());
    return record;
}

DiagramRecord RecordOfSkyMaps(const TForm1& f, int typ, const std::vector<std::string>& planes) {
    DiagramRecord r = RecordHead(f, f.ReadSiteInputs(), kSkyMapDiagram);
    r.rows.insert(r.rows.end(), {
                                    {"尺度", "1/" + f.Edit19.text},
                                    {"天空図", std::string(typ ? "B" : "A") + " 半径 " +
                                                   (typ ? f.Edit21.text : f.Edit15.text) + " mm"},
                                    {"求積", Item(f.RadioGroup2)},
                                });
    // Each height once, written as the maps write theirs.
    std::vector<std::string> heights;
    for (const std::string& p : planes) {
        double m = 0;
        // An unreadable height is recorded as 0.000.
        if (!ParseNumber(p, m)) m = 0;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.3f", m);
        // Heights are compared after formatting, so "1.5" and "1.50" both become "1.500" and are
        // listed once, in order of first appearance.
        if (std::find(heights.begin(), heights.end(), buf) == heights.end()) heights.push_back(buf);
    }
    std::string list;
    for (const std::string& h : heights) list += (list.empty() ? "" : "、") + h;
    if (!list.empty()) r.rows.push_back({"測定面の高さ", list + " m"});
    return r;
}

// Gives one height per entry of `rows`. A row with an empty cell takes over the height in force
// before it, starting from MENTAKA: with MENTAKA "1.5" and cells "", "4", "" the result is "1.5",
// "4", "4". The order of `rows` therefore matters.
std::vector<std::string> SkyMapPlanes(const TForm1& f, const std::vector<int>& rows) {
    std::vector<std::string> planes;
    std::string plane = f.MENTAKA;
    for (int r : rows) {
        const std::string& own = f.StringGrid1.Cell(sky_list::kPlane, r);
        if (!own.empty()) plane = own;
        planes.push_back(plane);
    }
    return planes;
}

host::ExtendedData EncodeRecord(const DiagramRecord& r) {
    // The 1001 entry has to come first, since it names the application that the strings after it
    // belong to.
    host::ExtendedData x{{1001, kDiagramAppName}, {1000, std::string(kDiagramKey) + "=" + r.diagram}};
    for (const auto& [label, value] : r.rows) x.push_back({1000, label + "=" + value});
    if (r.north_deg) {
        char buf[48];
        // 17 significant digits are enough for a double to be read back unchanged.
        std::snprintf(buf, sizeof buf, "%s=%.17g", kNorthKey, *r.north_deg);
        x.push_back({1000, buf});
    }
    if (!r.frame_layer.empty()) x.push_back({1000, std::string(kFrameKey) + "=" + r.frame_layer});
    return x;
}

std::optional<DiagramRecord> DecodeRecord(const std::vector<std::pair<int, std::string>>& xdata) {
    bool ours = false, found = false;
    DiagramRecord r;
    for (const auto& [code, value] : xdata) {
        if (code == 1001) {
            // Each 1001 entry opens another application's group, so this switches on and off as
            // the list is walked, and strings of other applications are passed over.
            ours = value == kDiagramAppName;
            continue;
        }
        if (!ours || code != 1000) continue;
        // Cut at the first equals sign: "a=b=c" gives label "a" and value "b=c". A value may
        // contain the sign, a label may not.
        const std::size_t eq = value.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = value.substr(0, eq), text = value.substr(eq + 1);
        if (key == kDiagramKey) {
            r.diagram = text;
            found = true;
        } else if (key == kNorthKey) {
            double north = 0;
            if (ParseNumber(text, north)) r.north_deg = north;
        } else if (key == kFrameKey) {
            r.frame_layer = text;
        } else {
            r.rows.push_back({key, text});
        }
    }
    // The title entry marks a record; rows without it are not returned.
    if (!found) return std::nullopt;
    return r;
}

RecordingDiagram::RecordingDiagram(host::Ref<host::IDocument> doc, const DiagramRecord& record) : doc_(std::move(doc)) {
    // `doc` has been moved from by now, so the call must go through `doc_`.
    doc_->SetNewEntityData(EncodeRecord(record));
}

RecordingDiagram::~RecordingDiagram() {
    // An exception leaving a destructor would end the program, so none is let out.
    try {
        doc_->SetNewEntityData({});
    } catch (...) {
        // A document that went away keeps nothing to clear.
    }
}

}  // namespace velsorn
