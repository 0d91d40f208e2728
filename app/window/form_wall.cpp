// Handlers of the wall diagrams: the user picks the wall line, the hourly wall outlines and the
// wall equal-time lines go into one numbered block, which is laid onto the wall or placed.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/settings/site_inputs.h"
#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "core/geometry.h"
#include "core/limits.h"
#include "sun/equal_time_diagram.h"
#include "sun/hourly_diagram.h"
#include "sun/wall_equal_time.h"
#include "sun/wall_shadow.h"

namespace velsorn {
namespace {

// The computation buttons are locked while the wall run lasts; Button7 is its stop.
void SetWallButtons(TForm1& f, bool idle) {
    for (Button* b : {&f.Button2, &f.Button3, &f.Button17, &f.Button5, &f.Button6, &f.Button8, &f.Button9, &f.Button11})
        b->enabled = idle;
    f.Button7.enabled = !idle;
}

// The wall run's status lines are the window's Label24 (the mesh size) and Label26 (what it is
// doing); everything else goes to the window's feedback.
class WallFeedback : public Feedback {
public:
    WallFeedback(TForm1& form, Feedback& window) : form_(form), window_(window) {}
    void PhaseStarted(int steps) override { window_.PhaseStarted(steps); }
    void Progress(int done) override { window_.Progress(done); }
    void Status(StatusSlot slot, const std::string& text) override {
        if (slot == StatusSlot::Step) return window_.Status(slot, text);
        (slot == StatusSlot::Result ? form_.Label24 : form_.Label26).caption = text;
    }
    void ProcessMessages() override { window_.ProcessMessages(); }
    void Message(const std::string& caption, const std::string& text) override { window_.Message(caption, text); }
    void Prompt(const std::string& text) override { window_.Prompt(text); }

private:
    TForm1& form_;
    Feedback& window_;
};

// Why a wall cannot be drawn: ends too far out for the shadow arithmetic, or a frame of more
// lines than any sheet holds (a mistyped length would otherwise fill the memory with them).
std::string WallBoundMessage(const TLineEnt& wall) {
    for (const TAcadPoint& p : {wall.st, wall.ed})
        for (const long double v : {p.x, p.y, p.z})
            if (!(std::fabs(v) <= kMaxBuildingCoordinate))
                return "壁面の座標が大きすぎます（絶対値が 1e12 を超える点があります）．";
    const long double along = WallLength(wall) / 5000, up = WallHeight(wall) / 1000;
    if (!(along <= kMostWallFrameLines && up <= kMostWallFrameLines))
        return "図形が多すぎます: 壁面の枠線が " + std::to_string(static_cast<long long>(std::max(along, up))) +
               " 本になります（上限 " + std::to_string(static_cast<long long>(kMostWallFrameLines)) +
               " 本）．壁面の長さと高さを確かめて下さい．";
    return "";
}

}  // namespace

void TForm1::RadioGroup6Click() {}

void TForm1::Button5Click() {
    Outline.ShowProgress = false;
    if (!host::IsHostRunning(Host)) return;
    const SiteInputs inputs = ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    WallRun run;
    run.site = Conditions(site);
    // The hour loop of a zero or negative interval would never end: refused before the pick.
    std::string refused = InvalidFieldsMessage(site, inputs, kHourlyFields);
    if (refused.empty()) refused = CheckHourlyConditions(run.site);
    // The run ends with the wall's equal-time lines, which count over the whole window.
    if (refused.empty()) refused = SunlessWindowMessage(run.site);
    if (!refused.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, refused);
        return;
    }
    run.BuildingEdges = &BuildingEdges;

    host::Ref<host::IDocument> doc;
    std::shared_ptr<host::IApplication> app;
    try {
        app = host::ConnectToHost(Host);
        doc = app->ActiveDocument();
        doc->StartUndoMark();
    } catch (const host::HostError&) {
        return;
    }
    const RecordingDiagram recording(doc, RecordOfForm(*this, DiagramKind::Wall));
    host::Ref<host::IEntity> picked;
    bool locked = false;  // the computation buttons are disabled for the run
    // Whatever happens after the pick, the undo group is closed, the highlight switched off and
    // the buttons and the main window restored: a cancelled or failed run leaves nothing open.
    try {
        host::BringHostToFront(*app);
        MinimiseMainWindow(*this);
        host::PickedEntity pick = doc->Utility()->GetEntity("壁面の線分を選択して下さい : ");
        picked = pick.entity;
        host::Ref<host::IBlock> block = host::AddNumberedBlock(*app, "SORN_");
        RestoreMainWindow(*this);
        picked->Highlight(true);
        if (picked->EntityName() != "AcDbLine") {
            ui().MessageBox("Form1", kApplicationTitle,
                            "選択された図形は線分ではありません．壁面には線分を選択して下さい．");
        } else {
            doc->Utility()->Prompt("線分が選択されました.\r\n");
            const host::ILine& line = host::As<host::ILine>(*picked);
            Outline.ChainLines.clear();
            WallLine = OrientWallLine(line.StartPoint(), line.EndPoint(), line.Thickness(), BuildingEdges);
            run.WallLine = WallLine;
            if (const std::string bad = WallBoundMessage(WallLine); !bad.empty()) {
                ui().MessageBox("Form1", kApplicationTitle, bad);
            } else if (!(WallLength(WallLine) > 0)) {
                ui().MessageBox("Form1", kApplicationTitle,
                                "壁面の線分の長さが 0 のため、壁面日影図は作成できません．");
            } else if (!BuildingEdges.empty()) {
                SetWallButtons(*this, false);
                locked = true;
                WallFeedback feedback(*this, Feedback());
                const WallHourlyResult hourly = DrawKabeLine(*app, *block, run, Outline, Sun, DrawingActive, feedback);
                StoreReadings(site);
                bool place = hourly.drawn && !hourly.stopped;
                if (place) {
                    WallEqualTimeRun touji;
                    touji.BuildingEdges = &BuildingEdges;
                    touji.WallLine = WallLine;
                    touji.site = run.site;
                    touji.RunEsc = [this] { RunEsc(); };
                    const WallEqualTimeResult lines =
                        DrawKabeTouji(*app, *block, touji, ShadowGrid(), Outline, Sun, DrawingActive, feedback);
                    // Without a line of an hour (the run said why) the hourly wall diagram still stands.
                    place = lines.drawn || lines.nothing_to_draw;
                }
                if (place) {
                    if (run.site.on_wall_line) {
                        // The elevation lies flat along the wall, its height axis away from the building.
                        host::PlaceBlockAt(*doc, block->Name(), SetPoint(WallLine.st.x, WallLine.st.y, 0),
                                           static_cast<double>(Angle2D(WallLine.st, WallLine.ed)));
                    } else {
                        host::PlaceBlockInteractively(*app, *doc, *block, "壁面等時間図", host::kInsertTail,
                                                      MainWindowHooks(*this));
                    }
                }
            }
        }
    } catch (const host::HostError& e) {
        DrawingActive = false;
        RestoreMainWindow(*this);
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    if (locked) SetWallButtons(*this, true);
    ProgressBar1.position = 0;
    try {
        if (picked) picked->Highlight(false);
    } catch (const host::HostError&) {
    }
    try {
        doc->EndUndoMark();
    } catch (const host::HostError&) {
    }
    RestoreMainWindow(*this);
}

}  // namespace velsorn
