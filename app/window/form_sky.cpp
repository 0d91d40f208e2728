// 再計算 (Button9): the sky factors of every listed measurement point by the three area methods,
// and, where a point has a conforming building (held, or its limit's from the drawing), that
// building's factor beside the planned one with the verdict.
// The points are measured on all cores; the cells are written in row order afterwards.
#include <optional>

#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "app/window/sky_list_columns.h"
#include "core/app_title.h"
#include "sky/sky_map.h"
#include "sky/sky_points.h"

namespace velsorn {

namespace {

using namespace sky_list;

std::string FailureText(const SkyPointResult& r) {
    if (!r.refused.empty()) return r.refused;
    return r.factors.failure == SkyFailure::kNothingAbove ? kNothingAboveMessage : "";
}

// A building with no part above the plane (lines without thickness) hides no sky there.
bool RisesAbove(const std::vector<TLineEnt>& edges, long double plane) {
    for (const TLineEnt& e : edges)
        if (e.st.z > plane || e.ed.z > plane) return true;
    return false;
}

void AddStatus(std::string& status, const std::string& text) {
    if (text.empty()) return;
    if (!status.empty()) status += "、";
    status += text;
}

// One listed point as the recalculation takes it.
struct ListedPoint {
    int row = 0;
    SkyInput in;
    std::string status;  // what the row says besides its values
    bool measurable = true;
};

}  // namespace

void TForm1::Button9Click() {
    StringGrid& g = StringGrid1;
    const auto finish = [this] {
        ProgressBar1.position = 0;
        for (Button* b : {&Button9, &Button13, &Button14, &Button18, &Button24}) b->enabled = true;
    };
    const SiteInputs texts = ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(texts);
    const int typ = site.radius_b >= site.radius_a ? 1 : 0;
    const SiteConditions conditions = Conditions(site);
    Outline.ShowProgress = true;
    Button9.enabled = false;
    if (BuildingEdges.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, "建物データがありません．");
        finish();
        return;
    }
    const std::string bad = site.FirstInvalid({"Edit12", "Edit19", "Edit15", "Edit21"});
    if (!bad.empty() || !(site.scale > 0) || !(site.radius_a > 0) || !(site.radius_b > 0)) {
        ui().MessageBox("Form1", kApplicationTitle,
                        !bad.empty() ? InvalidFieldMessage(bad, texts)
                                     : "図面の尺度と天空図の半径は 0 より大きい値を指定して下さい．");
        finish();
        return;
    }

    // Points of the sky-factor check compare with their limit's conforming building, read from
    // its layer; any other point with the conforming building held.
    const std::map<SkyLimit, std::vector<TLineEnt>> envelopes = ReadSkyEnvelopes(*this);
    const auto conforming_of = [&](int r) -> const std::vector<TLineEnt>* {
        if (const auto limit = SkyLimitOfPointName(g.Cell(3, r))) {
            if (const auto it = envelopes.find(*limit); it != envelopes.end()) return &it->second;
        }
        return ConformingEdges.empty() ? nullptr : &ConformingEdges;
    };
    bool compare = false;
    for (int r = 1; r < g.row_count; ++r) compare |= conforming_of(r) != nullptr;
    const int status_col = compare ? kVerdict + 1 : kArea + 1;
    g.SetColCount(status_col + 1);
    g.col_widths[kArea] = g.col_widths[kConforming];
    g.SetCell(kPlanned, 0, " 計画");
    g.SetCell(kConforming, 0, " 適合");
    g.SetCell(kArea, 0, " AREA");
    if (compare) {
        g.SetCell(kConformingBuilding, 0, " 適合建物");
        g.SetCell(kDifference, 0, " 差");
        g.SetCell(kVerdict, 0, " 判定");
        g.col_widths[kConformingBuilding] = g.col_widths[kDifference] = g.col_widths[kVerdict] =
            g.col_widths[kConforming];
    }
    g.SetCell(status_col, 0, " 状態");
    g.col_widths[status_col] = 160;

    // The rows as the loop reads them: a 測定面 of a time ("1:30") becomes "0", an empty one keeps
    // the height of the row before, text that is no number counts as 0 and the row says so.
    std::vector<ListedPoint> points;
    bool missing = false;
    for (int r = 1; r < g.row_count; ++r) {
        g.SetCell(kPlanned, r, "");
        g.SetCell(kConforming, r, "");
        if (g.Cell(kPlane, r).find(':') != std::string::npos) g.SetCell(kPlane, r, "0");
        if (g.Cell(kX, r).empty() || g.Cell(kY, r).empty()) {
            missing = true;
            break;
        }
        ListedPoint p;
        p.row = r;
        double x = 0, y = 0;
        if (std::string why = ReadListedPoint(g.Cell(kX, r), g.Cell(kY, r), x, y); !why.empty()) {
            p.measurable = false;
            p.status = std::move(why);
        }
        IDPOINT1 = {x, y, 0};
        if (!g.Cell(kPlane, r).empty()) MENTAKA = g.Cell(kPlane, r);
        double metres = 0;
        if (!MENTAKA.empty() && !ParseNumber(MENTAKA, metres)) AddStatus(p.status, "測定面が数値でないため 0 m で計算");
        p.in = SkyInputFor(conditions, typ, IDPOINT1, static_cast<long double>(metres) * 1000);
        p.in.placement = IDPOINT2;
        points.push_back(p);
    }

    std::vector<SkyInput> inputs;
    // The conforming building of each measurable point, and the points of each such building.
    std::vector<const std::vector<TLineEnt>*> theirs_of;
    std::map<const std::vector<TLineEnt>*, std::vector<std::size_t>> by_building;
    for (const ListedPoint& p : points) {
        if (!p.measurable) continue;
        theirs_of.push_back(conforming_of(p.row));
        if (theirs_of.back()) by_building[theirs_of.back()].push_back(inputs.size());
        inputs.push_back(p.in);
    }
    std::size_t total = inputs.size();
    for (const auto& [building, at] : by_building) total += at.size();
    ProgressBar1.max = static_cast<int>(std::max<std::size_t>(total, 1));
    std::size_t before = 0;
    const auto progress = [&](std::size_t done) {
        ProgressBar1.position = static_cast<int>(before + done);
        Feedback().ProcessMessages();
    };
    std::shared_ptr<host::IApplication> app;
    bool host_failed = false;
    std::string host_error;
    try {
        if (host::IsHostRunning(Host)) app = host::ConnectToHost(Host);
    } catch (const host::HostError&) {
        app.reset();
    }
    const std::string layer = Edit33.text;
    // A point a sky map of this building has just measured is not measured again.
    std::vector<SkyPointResult> planned(inputs.size());
    std::vector<char> kept(inputs.size(), 0);
    std::vector<SkyInput> unmeasured;
    std::vector<std::size_t> unmeasuredAt;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (std::optional<SkyPointResult> r = SkyMaps.Take(BuildingEdges, inputs[i])) {
            planned[i] = std::move(*r);
            kept[i] = 1;
        } else {
            unmeasured.push_back(inputs[i]);
            unmeasuredAt.push_back(i);
        }
    }
    SkyMaps.Clear();
    // The AREA figure of each point in row order as soon as it is measured, so that its outline
    // can go: the kept points before it first.
    std::vector<std::optional<double>> areas(inputs.size());
    std::size_t next_area = 0;
    const auto measure_area = [&](std::size_t i, SkyPointResult& r) {
        if (r.ok() && !host_failed) {
            try {
                areas[i] = AreaMethodFactor(app.get(), layer, r.outline, inputs[i], r.factors.circle_area);
            } catch (const host::HostError& e) {
                host_failed = true;
                if (!e.quiet()) host_error = e.what();
            }
        }
        r.outline = {};
    };
    const auto kept_up_to = [&](std::size_t end) {
        for (; next_area < end; ++next_area)
            if (kept[next_area]) measure_area(next_area, planned[next_area]);
    };
    before = inputs.size() - unmeasured.size();
    std::vector<SkyPointResult> measured =
        MeasureSkyPoints(BuildingEdges, unmeasured, SkyThreads(), progress, [&](std::size_t j, SkyPointResult& r) {
            kept_up_to(unmeasuredAt[j]);
            measure_area(unmeasuredAt[j], r);
            next_area = unmeasuredAt[j] + 1;
        });
    kept_up_to(inputs.size());
    for (std::size_t j = 0; j < unmeasured.size(); ++j) planned[unmeasuredAt[j]] = std::move(measured[j]);
    const auto drop_outline = [](std::size_t, SkyPointResult& r) { r.outline = {}; };
    std::vector<SkyPointResult> conforming(inputs.size());
    before = inputs.size();
    for (const auto& [building, at] : by_building) {
        std::vector<SkyInput> theirs;
        for (std::size_t i : at) theirs.push_back(inputs[i]);
        std::vector<SkyPointResult> measured =
            MeasureSkyPoints(*building, theirs, SkyThreads(), progress, drop_outline);
        for (std::size_t j = 0; j < at.size(); ++j) conforming[at[j]] = std::move(measured[j]);
        before += at.size();
    }
    SkyVerdict = {};
    if (!host_error.empty()) ui().MessageBox("Form1", kApplicationTitle, host_error);

    std::size_t k = 0;
    for (const ListedPoint& p : points) {
        const int r = p.row;
        std::string status = p.status;
        const SkyPointResult* mine = p.measurable ? &planned[k] : nullptr;
        const std::vector<TLineEnt>* building = p.measurable ? theirs_of[k] : nullptr;
        const SkyPointResult* theirs = building ? &conforming[k] : nullptr;
        const std::optional<double> area = p.measurable ? areas[k] : std::nullopt;
        if (p.measurable) ++k;
        if (mine && mine->ok()) {
            g.SetCell(kPlanned, r, FormatFixed(mine->factors.naisetu, 3));
            g.SetCell(kConforming, r, FormatFixed(mine->factors.gaisetu, 3));
            if (area) g.SetCell(kArea, r, FormatFixed(*area, 3));
        }
        if (mine) AddStatus(status, FailureText(*mine));
        if (compare) {
            for (int c : {kConformingBuilding, kDifference, kVerdict}) g.SetCell(c, r, "");
            // A conforming building drawn flat (no thickness) is a selection mistake, not open sky.
            const bool flat = building && !RisesAbove(*building, p.in.plane);
            if (theirs && theirs->ok() && !flat)
                g.SetCell(kConformingBuilding, r, FormatFixed(theirs->factors.gaisetu, 3));
            if (flat) AddStatus(status, "適合建物: 測定面より高い部分がありません（厚さのある図形を選択して下さい）");
            else if (theirs && !FailureText(*theirs).empty()) AddStatus(status, "適合建物: " + FailureText(*theirs));
            const std::optional<SkyComparison> c =
                mine && theirs && !flat ? CompareSkyFactors(*mine, *theirs) : std::optional<SkyComparison>{};
            if (c) {
                g.SetCell(kDifference, r, FormatFixed(c->difference, 3));
                g.SetCell(kVerdict, r, c->complies ? "適合" : "不適合");
            }
            if (const auto limit = SkyLimitOfPointName(g.Cell(3, r)); limit && envelopes.count(*limit))
                CountSkyPoint(SkyVerdict, *limit, c);
        }
        g.SetCell(status_col, r, status);
        g.row = r;
    }
    SkyCheckLabel.caption = SkyVerdict.limits.empty() ? "" : SkyVerdict.Text();
    if (missing) ui().MessageBox("StringGrid1", kApplicationTitle, "測定点データがありません．");
    finish();
}

}  // namespace velsorn
