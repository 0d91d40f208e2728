// The conforming building that 再計算 compares the planned one with: acquired from its own
// selection on the sky list's tab and held beside BuildingEdges until cleared, or read for the
// sky-factor check's points from each limit's layer.
#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "core/building_model.h"
#include "host/acquisition.h"
#include "regulation/sky_envelope.h"

namespace velsorn {

namespace {

void ShowConforming(TForm1& f) {
    f.ConformingLabel.caption =
        f.ConformingEdges.empty() ? "適合建物なし" : "適合建物 " + std::to_string(f.ConformingEdges.size()) + " 線分";
    f.ClearConforming.enabled = !f.ConformingEdges.empty();
}

}  // namespace

void TForm1::AcquireConformingClick() {
    if (!host::IsHostRunning(Host)) return;
    std::optional<SelectedBuilding> b = SelectBuildingOnScreen(*this, "適合建物の図形を選択して下さい.\r\n");
    if (b && b->edges.empty()) {
        try {
            host::ConnectToHost(Host)->ActiveDocument()->Utility()->Prompt("適合建物の線分がありません.\r\n");
        } catch (const host::HostError&) {
        }
    } else if (b) {
        ConformingEdges = std::move(b->edges);
    }
    ShowConforming(*this);
}

std::map<SkyLimit, std::vector<TLineEnt>> ReadSkyEnvelopes(TForm1& f) {
    std::map<SkyLimit, std::vector<TLineEnt>> found;
    if (!host::IsHostRunning(f.Host)) return found;
    try {
        auto doc = host::ConnectToHost(f.Host)->ActiveDocument();
        for (SkyLimit limit : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North}) {
            auto set = host::BuildingSelectionSet(*doc);
            set->Select(host::SelectMode::All, {}, {}, {{8, SkyEnvelopeLayer(limit)}});
            EntityLists lists;
            host::ReadSelectedEntities(*set, lists);
            std::vector<TLineEnt> edges = lists.lines;
            BuildBuildingModel(lists, edges);
            set->Delete();
            if (!edges.empty()) found[limit] = std::move(edges);
        }
    } catch (const host::HostError&) {
        // A drawing that cannot be read leaves the comparison to the held conforming building.
    }
    return found;
}

void TForm1::ClearConformingClick() {
    ConformingEdges.clear();
    ShowConforming(*this);
}

}  // namespace velsorn
