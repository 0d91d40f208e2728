// Handlers of the hourly shadow diagram and its animation.
#include "app/window/form.h"
#include "core/app_title.h"
#include "sun/hourly_diagram.h"
#include "sun/shadow.h"

namespace velsorn {

// Draws the hourly shadow diagram through the CAD host, as a lasting drawing or as an animation.
// Both start buttons pass a flag to DrawSornLine, which reads the form's fields, refuses unusable
// ones with a message and otherwise hands the run to DrawHourlyDiagram. Button10 clears
// DrawingActive, which the drawing routine receives and which is read afterwards to tell a stopped
// run from a finished one.
void TForm1::Button3Click() {
    Outline.ShowProgress = false;
    if (host::IsHostRunning(Host) && !BuildingEdges.empty()) DrawSornLine(false);
}

void TForm1::Button17Click() {
    Outline.ShowProgress = false;
    if (host::IsHostRunning(Host) && !BuildingEdges.empty()) DrawSornLine(true);
}

void TForm1::Button10Click() { DrawingActive = false; }

void TForm1::DrawSornLine(bool AnimeFlag) {
    // Called before each return and at the normal end, so the start buttons come back after a
    // refusal or a host error too.
    const auto idle = [this] {
        Button10.enabled = false;
        Button2.enabled = Button3.enabled = Button17.enabled = true;
        ProgressBar1.position = 0;
    };
    if (BuildingEdges.empty() || !host::IsHostRunning(Host)) {
        idle();
        return;
    }
    const SiteInputs inputs = ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    HourlyRun run;
    run.site = Conditions(site);
    std::string refused = InvalidFieldsMessage(site, inputs, kHourlyFields);
    if (refused.empty()) refused = CheckHourlyConditions(run.site);
    // A plane at or above the building gets no shadow: every outline would be the bare footprint.
    if (refused.empty()) refused = PlaneAboveBuildingMessage(BuildingEdges, run.site.plane_height);
    if (!refused.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, refused);
        idle();
        return;
    }
    run.BuildingEdges = &BuildingEdges;
    run.AnimeFlag = AnimeFlag;
    run.wait = Wait;

    Button10.enabled = true;
    Button2.enabled = Button3.enabled = Button17.enabled = false;
    BeginRun(AnimeFlag ? "時刻日影アニメ" : "時刻日影図", {"時刻ごとの日影"});
    try {
        auto app = host::ConnectToHost(Host);
        const RecordingDiagram recording(app->ActiveDocument(), RecordOfForm(*this, DiagramKind::Hourly));
        const int drawn = DrawHourlyDiagram(*app, run, Outline, Sun, DrawingActive, Feedback());
        // A host error skips this, so a failed run leaves the earlier GB_ readings as they were.
        StoreReadings(site);
        // The animation erases each frame: it leaves nothing, whenever it stops.
        EndRun(drawn, !DrawingActive, AnimeFlag ? "コマ" : "本", !AnimeFlag);
    } catch (const host::HostError& e) {
        // The count of -1 makes EndRun report the stop without a number of outlines.
        EndRun(-1, true);
        if (!e.quiet()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    idle();
}

}  // namespace velsorn
