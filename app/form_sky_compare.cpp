// The conforming building that 再計算 compares the planned one with: acquired from its own
// selection on the sky list's tab, held beside BuildingEdges until cleared.
#include "app/form.h"
#include "app/main_window_steps.h"
#include "core/app_title.h"
#include "core/building_model.h"
#include "host/acquisition.h"

namespace velsorn {

namespace {

// Both handlers end here, so the label and the clear button follow ConformingEdges even after a
// failed or empty selection.
void ShowConforming(TForm1& f) {
    f.ConformingLabel.caption =
        f.ConformingEdges.empty() ? "適合建物なし" : "適合建物 " + std::to_string(f.ConformingEdges.size()) + " 線分";
    f.ClearConforming.enabled = !f.ConformingEdges.empty();
}

}  // namespace

void TForm1::AcquireConformingClick() {
    if (!host::IsHostRunning(Host)) return;
    // Declared outside the try so that the set can still be deleted at the end when the selection
    // fails halfway.
    host::Ref<host::ISelectionSet> set;
    try {
        auto app = host::ConnectToHost(Host);
        host::BringHostToFront(*app);
        auto doc = app->ActiveDocument();
        auto utility = doc->Utility();
        auto sets = doc->SelectionSets();
        // A set of this name may already exist in the drawing. It is reused and emptied, so that
        // entities from an earlier selection do not count as part of this one.
        for (int i = 0; i < sets->Count() && !set; ++i)
            if (sets->Item(i)->Name() == host::kBuildingSelectionSet) set = sets->Item(i);
        if (set) set->Clear();
        else set = sets->Add(host::kBuildingSelectionSet);
        MinimiseMainWindow(*this);
        try {
            utility->Prompt("適合建物の図形を選択して下さい.\r\n");
            set->SelectOnScreen();
        } catch (...) {
            // The window has to come back before the error travels on, because the outer handler
            // may show a message box.
            RestoreMainWindow(*this);
            throw;
        }
        RestoreMainWindow(*this);
        if (set->Count() == 0) {
            utility->Prompt("何も選択されませんでした.\r\n");
        } else {
            EntityLists lists;
            host::ReadSelectedEntities(*set, lists);
            std::vector<TLineEnt> edges = lists.lines;
            BuildBuildingModel(lists, edges);
            // ConformingEdges is replaced only by a result with edges. An empty selection or one
            // without usable lines keeps the building acquired before.
            if (edges.empty()) utility->Prompt("適合建物の線分がありません.\r\n");
            else ConformingEdges = std::move(edges);
        }
    } catch (const host::HostError& e) {
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    if (set) {
        try {
            set->Delete();
        } catch (const host::HostError&) {
            // The set goes with the drawing anyway.
        }
    }
    ShowConforming(*this);
}

void TForm1::ClearConformingClick() {
    ConformingEdges.clear();
    ShowConforming(*this);
}

}  // namespace velsorn
