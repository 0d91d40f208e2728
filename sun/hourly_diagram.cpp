// Hourly shadow diagram run over the host interface.
#include "sun/hourly_diagram.h"

#include <cmath>
#include <cstdio>

#include "core/app_title.h"
#include "core/tolerances.h"
#include "host/output.h"
#include "sun/shadow.h"

namespace velsorn {

std::string HourlyLabel(double hour, double azimuth) {
    char deg[64];
    std::snprintf(deg, sizeof deg, "%.2f", static_cast<double>(azimuth * 180 / kPi));
    return FormatTimeHM(hour) + " " + deg + "%%d";
}

std::string BelowHorizonMessage(const std::vector<double>& hours) {
    std::string list;
    for (std::size_t i = 0; i < hours.size() && i < 5; ++i) list += (i ? " " : "") + FormatTimeHM(hours[i]);
    if (hours.size() > 5) list += " ほか " + std::to_string(hours.size() - 5) + " 時刻";
    return list + " は太陽が地平線より下にあるため、日影を作成しません．";
}

std::string CheckHourlyConditions(const SiteConditions& site) {
    if (!(site.interval > 0)) return "間隔は 0 より大きい値を指定して下さい．";
    if (site.start_hour > site.end_hour) return "開始時刻が終了時刻より後になっています．";
    if (site.start_hour < 8 || site.end_hour > 16)
        return "時刻は 8:00～16:00 の範囲で指定して下さい．";
    // A step so small that the sum never moves on would loop for ever; a minute is the finest
    // step a label shows.
    if ((site.end_hour - site.start_hour) / site.interval > kMaxHourlyMoments)
        return "間隔が小さすぎます（時刻の数は " + std::to_string(kMaxHourlyMoments) + " 以下にして下さい）．";
    if (!(site.text_height > 0)) return "文字高さは 0 より大きい値を指定して下さい．";
    return "";
}

int DrawHourlyDiagram(host::IApplication& app, const HourlyRun& run, OutlineWorkspace& ws, SunValues& sun,
                      std::atomic<bool>& DrawingActive, Feedback& feedback) {
    const std::vector<TLineEnt>& edges = *run.BuildingEdges;
    const std::string layer = run.site.layers.hourly;
    auto doc = app.ActiveDocument();
    auto space = doc->ModelSpace();
    doc->StartUndoMark();
    int drawn = 0;
    std::vector<double> sunless;  // moments without a shadow, said once at the end
    try {
        host::BringHostToFront(app);
        host::EnsureLinetype(app, host::kHiddenLinetype, host::kLinetypeFile);
        host::EnsureLayer(app, layer);
        DrawingActive = true;

        PrepareSun(run.site, sun);
        const long double h = run.site.plane_height;
        const double step = run.site.interval;
        const double end = run.site.end_hour;
        double t = run.site.start_hour;
        feedback.PhaseStarted(static_cast<int>((end - t) / step) + 1);
        int position = 0;
        feedback.Progress(position);
        const double north = static_cast<double>(run.site.TrueNorthRadians());
        while (t <= end) {
            feedback.Progress(++position);
            if (!DrawingActive) {
                ws.ChainLines.clear();
                break;
            }
            feedback.ProcessMessages();
            if (!SunAboveHorizon(sun, t)) {
                sunless.push_back(t);
                t += step;
                continue;
            }
            const ShadowMoment m = BuildShadowSegments(ws, edges, sun, t, h, DrawingActive, feedback);
            TraceShadowOutlines(ws, t, DrawingActive, feedback, [&] {
                std::vector<double> xy;
                xy.reserve(ws.ChainLines.size() * 2);
                for (const TLineEnt& seg : ws.ChainLines) {
                    xy.push_back(static_cast<double>(seg.st.x));
                    xy.push_back(static_cast<double>(seg.st.y));
                }
                auto outline = space->AddLightWeightPolyline(xy);
                outline->SetClosed(true);
                outline->SetLayer(layer);
                if (t - std::trunc(t) > 0) outline->SetLinetype(host::kHiddenLinetype);
                const TAcadPoint top = ws.ExtremePointInDirection(north);
                auto label = space->AddText(HourlyLabel(t, m.azimuth),
                                            {static_cast<double>(top.x), static_cast<double>(top.y),
                                             static_cast<double>(h)},
                                            run.site.text_height);
                label->SetScaleFactor(0.8);
                label->SetLayer(layer);
                ++drawn;
                if (run.AnimeFlag) {
                    if (run.wait) run.wait(500);
                    outline->Delete();
                    label->Delete();
                }
            });
            t += step;
        }
        feedback.Progress(static_cast<int>((end - run.site.start_hour) / step) + 1);
        if (!sunless.empty()) feedback.Message(kApplicationTitle, BelowHorizonMessage(sunless));
    } catch (...) {
        doc->EndUndoMark();
        throw;
    }
    doc->EndUndoMark();
    return drawn;
}

}  // namespace velsorn
