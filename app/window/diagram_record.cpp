// Diagram records: taken from the window when a run starts, written as one application's
// extended data (a 1000 string per row, "label=value"), read back from any entity.
#include "app/window/diagram_record.h"

#include "app/window/form.h"
#include <cstdio>

#include "core/site_parameters.h"

namespace velsorn {
namespace {

constexpr const char* kDiagramKey = "図";
constexpr const char* kNorthKey = "_north";
constexpr const char* kFrameKey = "_frame";

std::string Item(const RadioGroup& g) {
    return g.index >= 0 && g.index < static_cast<int>(g.items.size()) ? g.items[g.index] : "";
}

}  // namespace

DiagramRecord RecordOfForm(const TForm1& f, DiagramKind kind) {
    const SiteInputs in = f.ReadSiteInputs();
    DiagramRecord r;
    r.diagram = kind == DiagramKind::Hourly      ? "時刻日影図"
                : kind == DiagramKind::EqualTime ? "等時間日影図"
                : kind == DiagramKind::Wall      ? "壁面日影図"
                                                 : "特定点の日影時間";
    r.rows = {
        {"緯度", in.Edit3 + "°" + in.Edit5 + "′" + in.Edit23 + "″"},
        {"真北", f.Edit12.text + "°"},
        {"季節", Item(f.RadioGroup1)},
    };
    if (kind == DiagramKind::Hourly || kind == DiagramKind::EqualTime) r.rows.push_back({"測定面の高さ", f.Edit4.text + " m"});
    if (kind == DiagramKind::Points) r.rows.push_back({"測定面の高さ", f.Edit6.text + " m"});
    r.rows.push_back({"時刻", f.Edit2.text + " ～ " + f.Edit7.text + " 時"});
    if (kind == DiagramKind::Hourly || kind == DiagramKind::Wall) r.rows.push_back({"時刻図の間隔", f.Edit11.text + " 時間"});
    if (kind == DiagramKind::EqualTime) r.rows.push_back({"等時間の評価", Item(f.RadioGroup5) + "ごと"});
    if (kind == DiagramKind::Wall) r.rows.push_back({"壁面等時間", Item(f.RadioGroup6) + "ごと"});
    if (kind == DiagramKind::Points) r.rows.push_back({"特定点の評価", Item(f.RadioGroup3) + "ごと"});
    double north = 0;
    if (ParseNumber(f.Edit12.text, north)) r.north_deg = north;
    if (kind == DiagramKind::Wall) r.frame_layer = in.layers[3];
    return r;
}

host::ExtendedData EncodeRecord(const DiagramRecord& r) {
    host::ExtendedData x{{1001, kDiagramAppName}, {1000, std::string(kDiagramKey) + "=" + r.diagram}};
    for (const auto& [label, value] : r.rows) x.push_back({1000, label + "=" + value});
    if (r.north_deg) {
        char buf[48];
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
            ours = value == kDiagramAppName;
            continue;
        }
        if (!ours || code != 1000) continue;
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
    if (!found) return std::nullopt;
    return r;
}

RecordingDiagram::RecordingDiagram(host::Ref<host::IDocument> doc, const DiagramRecord& record) : doc_(std::move(doc)) {
    doc_->SetNewEntityData(EncodeRecord(record));
}

RecordingDiagram::~RecordingDiagram() {
    try {
        doc_->SetNewEntityData({});
    } catch (...) {
        // A document that went away keeps nothing to clear.
    }
}

}  // namespace velsorn
