// Handlers of the equal-time diagram: the run, its stop, and the mesh-size preview.
#include "app/window/form.h"
#include "core/app_title.h"
#include "sun/equal_time_diagram.h"
#include "sun/shadow.h"

namespace velsorn {
namespace {

// Buttons that Button6Click disables for a run and RunEsc enables again (Button7 does the reverse).
constexpr std::array<const char*, 8> kEqualTimeLockedButtons = {"Button2", "Button3", "Button17", "Button5",
                                                                "Button6", "Button8", "Button9",  "Button11"};

void SetButtons(TForm1& f, bool idle) {
    for (const char* name : kEqualTimeLockedButtons) {
        ControlRef ref = f.Find(name);
        if (auto* b = std::get_if<Button*>(&ref)) (*b)->enabled = idle;
    }
    f.Button7.enabled = !idle;
}

// Why the fields cannot start a run or a preview: the first that is no number, then the
// conditions' own check.
std::string CheckEqualTimeFields(const SiteParameters& site, const SiteInputs& inputs,
                                 const SiteConditions& conditions) {
    const std::string bad = InvalidFieldsMessage(site, inputs, kSunFields);
    return bad.empty() ? CheckEqualTimeConditions(conditions) : bad;
}

}  // namespace

EqualTimeGrid& TForm1::ShadowGrid() {
    if (!shadow_grid_) shadow_grid_ = std::make_unique<EqualTimeGrid>();
    return *shadow_grid_;
}

void TForm1::Button6Click() {
    Outline.ShowProgress = false;
    Label2.caption.clear();
    const std::string refused = EqualTimeStartMessage(!BuildingEdges.empty(), host::IsHostRunning(Host));
    if (!refused.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, refused);
        return;
    }
    const SiteInputs inputs = ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    EqualTimeRun run;
    run.site = Conditions(site);
    std::string refused_run = CheckEqualTimeFields(site, inputs, run.site);
    if (refused_run.empty()) refused_run = PlaneAboveBuildingMessage(BuildingEdges, run.site.plane_height);
    if (const std::string& refused = refused_run; !refused.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, refused);
        return;
    }
    run.BuildingEdges = &BuildingEdges;
    // Ticks and texts are read when the run reaches each item, as on screen.
    run.ticked = [this](int item) {
        return item >= 0 && item < static_cast<int>(CheckListBox1.checked.size()) && CheckListBox1.checked[item];
    };
    run.text = [this](int item) { return CheckListBox1.items[item]; };
    run.RunEsc = [this] { RunEsc(); };

    DrawingActive = true;
    SetButtons(*this, false);
    BeginRun("等時間日影図", {"範囲", "時刻ごとの集計", "等時間線"});
    try {
        const std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        const RecordingDiagram recording(app->ActiveDocument(), RecordOfForm(*this, DiagramKind::EqualTime));
        HostEqualTimeOutput out(*app);
        const EqualTimeResult result = DrawToujikan5A(out, ShadowGrid(), run, Sun, DrawingActive, Feedback());
        StoreReadings(site);
        EndRun(result.outlines, result.stopped);
    } catch (const host::HostError& e) {
        EndRun(-1, true);
        DrawingActive = false;
        ProgressBar1.position = 0;
        if (!e.quiet()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    SetButtons(*this, true);
}

void TForm1::Button7Click() { DrawingActive = false; }

void TForm1::RunEsc() {
    SetButtons(*this, true);
    DrawingActive = false;
}

void TForm1::CheckListBox1Click() {
    if (!Button6.enabled) return;
    const SiteInputs inputs = ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    const SiteConditions conditions = Conditions(site);
    // A preview of unusable fields would show a meaningless size; the run names the field.
    if (!CheckEqualTimeFields(site, inputs, conditions).empty()) return;
    // The size is recomputed only when the first ticked duration or the step changed.
    const int first = FirstTickedItem(conditions);
    if (first == GB_toujiidx && conditions.equal_time_step == GB_hyoukaidx) return;
    GB_toujiidx = first;
    GB_hyoukaidx = conditions.equal_time_step;
    MeshSizePreview(ShadowGrid(), BuildingEdges, conditions, Sun, Feedback());
}

void TForm1::RadioGroup5Click() {
    if (Button6.enabled) CheckListBox1Click();
}

void TForm1::PageControl1Change() {
    if (PageControl1.active_page == 1) {
        Outline.ShowProgress = false;
        if (Button6.enabled) CheckListBox1Click();
    } else if (PageControl1.active_page == 5) {
        if (StringGrid1.row < 1) StringGrid1.row = 1;
    }
}

}  // namespace velsorn
