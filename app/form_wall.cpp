// Handlers of the wall diagrams: the user picks the wall line, the hourly wall outlines and the
// wall equal-time lines go into one numbered block, which is laid onto the wall or placed.
#include "app/form.h"
#include "app/main_window_steps.h"
#include "core/app_title.h"
#include "core/geometry.h"
#include "sun/equal_time_diagram.h"
#include "sun/hourly_diagram.h"
#include "sun/wall_equal_time.h"
#include "sun/wall_shadow.h"

namespace velsorn {
namespace {

void SetWallButtons(TForm1& f, bool idle) {
    for (const char* name : kEqualTimeLockedButtons) {
        ControlRef ref = f.Find(name);
        if (auto* b = std::get_if<Button*>(&ref)) (*b)->enabled = idle;
    }
    f.Button7.enabled = !idle;
}

// The wall run's status lines are the window's Label24 (mesh size) and Label26 (activity).
class WallFeedback : public RunFeedback {
public:
    explicit WallFeedback(RunFeedback& window) : window_(window) {}
    void Message(const std::string& caption, const std::string& text) override { window_.Message(caption, text); }
    void ProcessMessages() override { window_.ProcessMessages(); }
    void ProgressMax(int max) override { window_.ProgressMax(max); }
    void ProgressPosition(int position) override { window_.ProgressPosition(position); }
    int ProgressPositionNow() const override { return window_.ProgressPositionNow(); }
    void SetLabel(const std::string& slot, const std::string& text) override {
        window_.SetLabel(slot == kWallMeshStatus ? "Label24" : slot == kWallActivityStatus ? "Label26" : slot, text);
    }
    void Prompt(const std::string& text) override { window_.Prompt(text); }

private:
    RunFeedback& window_;
};

}  // namespace

void TForm1::RadioGroup6Click() {}

void TForm1::Button5Click() {
    Outline.ShowProgress = false;
    if (!host::IsHostRunning(Host)) return;
    const SiteInputs inputs = ReadSiteInputs();
    WallRun run;
    run.site = ReadSiteParameters(inputs);
    // The hour loop of a zero or negative interval would never end: refused before the pick.
    if (const std::string refused = CheckHourlyInput(run.site, inputs); !refused.empty()) {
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
        if (picked->EntityName() == "AcDbLine") {
            doc->Utility()->Prompt("線分が選択されました.\r\n");
            const host::ILine& line = host::As<host::ILine>(*picked);
            Outline.ChainLines.clear();
            WallLine = OrientWallLine(line.StartPoint(), line.EndPoint(), line.Thickness(), BuildingEdges);
            run.WallLine = WallLine;
            if (WallLength(WallLine) > 0 && !BuildingEdges.empty()) {
                SetWallButtons(*this, false);
                locked = true;
                WallFeedback feedback(Feedback());
                SunReadings readings;
                const WallHourlyResult hourly =
                    DrawKabeLine(*app, *block, run, Outline, Sun, readings, DrawingActive, feedback);
                StoreReadings(readings);
                bool place = hourly.drawn && !hourly.stopped;
                if (place) {
                    WallEqualTimeRun touji;
                    touji.BuildingEdges = &BuildingEdges;
                    touji.WallLine = WallLine;
                    touji.site = run.site;
                    touji.RunEsc = [this] { RunEsc(); };
                    place = DrawKabeTouji(*app, *block, touji, ShadowGrid(), Outline, Sun, readings, DrawingActive,
                                          feedback)
                                .drawn;
                    StoreReadings(readings);
                }
                if (place) {
                    if (run.site.on_wall) {
                        // The elevation lies flat along the wall, its height axis away from the building.
                        host::PlaceBlockAt(*doc, block->Name(), SetPoint(WallLine.st.x, WallLine.st.y, 0),
                                           static_cast<double>(Angle2D(WallLine.st, WallLine.ed)));
                    } else {
                        host::PlaceBlockInteractively(*app, *doc, *block, " S 1.0 R 0.0 ", MainWindowHooks(*this));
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
