// The hourly shadow diagram: one closed outline with a time and azimuth label per shaded area
// and moment, drawn into model space inside one undo group; optionally as an animation.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/outline.h"
#include "core/records.h"
#include "host/host.h"
#include "sun/sun.h"

namespace velsorn {

struct HourlyRun {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    SiteConditions site;  // read when the run starts
    bool AnimeFlag = false;
    // Shows one animation frame for `ms` milliseconds; scripted sessions skip the wait.
    std::function<void(int ms)> wait;
};

// More moments than one a minute over the 8:00-16:00 window are refused.
inline constexpr int kMaxHourlyMoments = 480;

// Why the conditions cannot make a diagram, or "" when they can. Checked before anything is
// drawn, so a zero interval can never loop for ever.
std::string CheckHourlyConditions(const SiteConditions& site);

// Draws the diagram; returns the number of outlines drawn. The undo group is closed also when a
// host call fails (the HostError is then passed on). A moment refused past a bound stops the run
// as soon as it is found: what was drawn is taken out, DrawingActive is cleared, 0 is returned
// and RefusedRunMessage is said.
int DrawHourlyDiagram(host::IApplication& app, const HourlyRun& run, OutlineWorkspace& ws, SunValues& sun,
                      std::atomic<bool>& DrawingActive, Feedback& feedback);

// What a run says once about its moments whose sun is at or below the horizon (they draw nothing).
std::string BelowHorizonMessage(const std::vector<double>& hours);

// What a run says when one moment's refusal (`refusal`, which names the moment and the bound)
// stops it: nothing of the diagram is drawn, none of `hours`.
std::string RefusedRunMessage(const std::string& refusal, const std::vector<double>& hours);

// The label of one outline: time, blank, azimuth in degrees and the degree code.
std::string HourlyLabel(double hour, double azimuth);

}  // namespace velsorn
