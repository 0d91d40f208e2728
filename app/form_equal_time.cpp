// Handlers of the equal-time diagram: the run, its stop, and the mesh-size preview.
#include "app/form.h"
#include "core/app_title.h"
#include "sun/equal_time_diagram.h"

namespace velsorn {
namespace {

// Runs the equal-time diagram and its mesh preview on one shared grid, using the buttons' enabled
// state as the lock between them. A run disables the listed buttons and enables Button7, whose
// click clears DrawingActive, the flag handed to the drawing routine. The preview handlers return
// early while Button6 is disabled.
void SetButtons(TForm1& f, bool idle) {
    for (const char* name : kEqualTimeLockedButtons) {
        ControlRef ref = f.Find(name);
        if (auto* b = std::get_if<Button*>(&ref)) (*b)->enabled = idle;
    }
    f.Button7.enabled = !idle;
}

}  // namespace

EqualTimeGrid& TForm1::ShadowGrid() {
    // Created on first use and kept, so the run and the preview work on the same object.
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
    EqualTimeRun run;
    run.site = ReadSiteParameters(inputs);
    if (const std::string refused = CheckEqualTimeInput(run.site, inputs); !refused.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, refused);
        return;
    }
    // The run borrows the form's edges by pointer and does not own them.
    run.BuildingEdges = &BuildingEdges;
    // Ticks and texts are read when the run reaches each item, as on screen.
    run.ticked = [this](int item) {
        // An item number outside the list counts as not ticked, which keeps the index in range.
        return item >= 0 && item < static_cast<int>(CheckListBox1.checked.size()) && CheckListBox1.checked[item];
    };
    run.text = [this](int item) { return CheckListBox1.items[item]; };
    run.RunEsc = [this] { RunEsc(); };

    DrawingActive = true;
    SetButtons(*this, false);
    try {
        HostEqualTimeOutput out(*host::ConnectToHost(Host));
        SunReadings readings;
        DrawToujikan5A(out, ShadowGrid(), run, Sun, readings, DrawingActive, Feedback());
        StoreReadings(readings);
    } catch (const host::HostError& e) {
        // Readings are not stored on this path, since the exception skips that step; the flag and
        // the bar are reset here instead.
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
    // During a run the shared grid is in use, so no preview may touch it.
    if (!Button6.enabled) return;
    const SiteInputs inputs = ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    // A preview of unusable fields would show a meaningless size; the run names the field.
    if (!CheckEqualTimeInput(site, inputs).empty()) return;
    MeshPreviewState state{GB_toujiidx, GB_hyoukaidx};
    SunReadings readings;
    MeshSizePreview(state, ShadowGrid(), BuildingEdges, site, Sun, readings, Feedback());
    // The preview works on a copy of the two indices, so its choices must be written back to the
    // form.
    GB_toujiidx = state.GB_toujiidx;
    GB_hyoukaidx = state.GB_hyoukaidx;
}

void TForm1::RadioGroup5Click() {
    if (Button6.enabled) CheckListBox1Click();
}

void TForm1::PageControl1Change() {
    if (PageControl1.active_page == 1) {
        Outline.ShowProgress = false;
        if (Button6.enabled) CheckListBox1Click();
    } else if (PageControl1.active_page == 5) {
        // Moves the selection off row 0.
        if (StringGrid1.row < 1) StringGrid1.row = 1;
    }
}

}  // namespace velsorn
