// Building acquisition: the user selects the building in the CAD program, its entities become
// the building model, the preview shows it and the diagram buttons open; plus the re-use menu.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "core/building_model.h"
#include "core/limits.h"
#include "host/acquisition.h"

namespace velsorn {
namespace {

// The resets every acquisition and every re-use begins with.
void ResetAcquisitionState(TForm1& f) {
    f.Outline.ShowProgress = false;
    f.Label22.caption.clear();
    f.Label2.caption.clear();
    f.GB_hyoukaidx = -1;
    f.GB_toujiidx = -1;
}

void EnableDiagramButtons(TForm1& f) {
    for (Button* b : {&f.Button3, &f.Button17, &f.Button8, &f.Button9, &f.Button11, &f.Button4, &f.Button5, &f.Button6})
        b->enabled = true;
}

std::string FarCoordinateMessage(const std::vector<TLineEnt>& edges) {
    for (const TLineEnt& e : edges)
        for (const TAcadPoint& p : {e.st, e.ed})
            for (const long double v : {p.x, p.y, p.z})
                if (!(std::fabs(v) <= kMaxBuildingCoordinate))
                    return "建物の座標が大きすぎます（絶対値が 1e12 を超える点があります）．"
                           "建物を原点の近くに移動してから取得して下さい．";
    return "";
}

std::string TooManyEdgesMessage(const std::vector<TLineEnt>& edges) {
    if (edges.size() <= kMostBuildingEdges) return "";
    return "図形が多すぎます: 建物の辺が " + std::to_string(edges.size()) + " 本あります（上限 " +
           std::to_string(kMostBuildingEdges) + " 本）．建物を分けて取得して下さい．";
}

}  // namespace

std::optional<SelectedBuilding> SelectBuildingOnScreen(TForm1& f, const std::string& prompt) {
    std::optional<SelectedBuilding> picked;
    host::Ref<host::ISelectionSet> set;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(f.Host);
        host::BringHostToFront(*app);
        host::Ref<host::IDocument> doc = app->ActiveDocument();
        host::Ref<host::IUtility> utility = doc->Utility();
        set = host::BuildingSelectionSet(*doc);

        MinimiseMainWindow(f);
        try {
            utility->Prompt(prompt);
            set->SelectOnScreen();
        } catch (...) {
            RestoreMainWindow(f);
            throw;
        }
        RestoreMainWindow(f);

        if (set->Count() == 0) {
            utility->Prompt("何も選択されませんでした.\r\n");
        } else {
            utility->Prompt("図形が選択されました.\r\n");
            // Read into a fresh record so that a failing read leaves the held building whole.
            SelectedBuilding b;
            host::ReadSelectedEntities(*set, b.lists);
            b.edges = b.lists.lines;
            BuildBuildingModel(b.lists, b.edges);
            b.drawing = doc->Name();
            if (const std::string many = TooManyEdgesMessage(b.edges); !many.empty())
                f.ui().MessageBox("Form1", kApplicationTitle, many);
            else if (const std::string far = FarCoordinateMessage(b.edges); !far.empty())
                f.ui().MessageBox("Form1", kApplicationTitle, far);
            else picked = std::move(b);
        }
    } catch (const host::HostError& e) {
        if (!e.quiet() && !e.cancelled()) f.ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    if (set) {
        try {
            set->Delete();
        } catch (const host::HostError&) {
            // The set goes with the drawing anyway; nothing the user could act on.
        }
    }
    return picked;
}

void TForm1::Button2Click() {
    ResetAcquisitionState(*this);
    if (!host::IsHostRunning(Host)) return;
    std::optional<SelectedBuilding> b = SelectBuildingOnScreen(*this, "建物図形を選択して下さい.\r\n");
    if (!b) return;
    Outline.ChainLines = b->edges;
    BuildingEdges = std::move(b->edges);
    Acquired = std::move(b->lists);
    BuildingDrawing = b->drawing;
    BuildingDrawingsAgreed.clear();
    BuildingLabel.caption = BuildingSourceText();

    GB_cvsc = 0;
    SetPosition(UpDown4, 60);
    SetPosition(UpDown3, 315);
    GB_Draw3dVdeg = 60;
    GB_Draw3dHdeg = 315;
    DrawWaku3D(false);
    EnableDiagramButtons(*this);
}

void TForm1::Button2MouseDown(bool right_button) {
    if (!right_button) return;
    // The two remembered buildings are offered only when their exchange files lie beside the
    // program; the menu's last item only closes it.
    const std::filesystem::path folder = paths().executable.parent_path();
    std::error_code ec;
    for (MenuItem& item : PopupMenu2.items) {
        if (item.name == "N6") item.enabled = std::filesystem::exists(folder / "dxfnow.dxf", ec);
        if (item.name == "N7") item.enabled = std::filesystem::exists(folder / "dxfpre.dxf", ec);
    }
    ReuseMenuShown = true;
}

void TForm1::N6Click() {
    ReuseMenuShown = false;
    // The building in memory is the one re-used: no file is read and the preview stays as it is.
    ResetAcquisitionState(*this);
    EnableDiagramButtons(*this);
}

}  // namespace velsorn
