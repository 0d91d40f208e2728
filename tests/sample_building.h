// The building on one layer of a sample drawing, read as the acquisition reads a selection: for
// tests that run the computations on the samples without a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"
#include "core/building_model.h"
#include "host/acquisition.h"
#include "tests/samples_dir.h"

namespace velsorn {

inline std::vector<TLineEnt> SampleBuilding(const std::string& file, const std::string& layer) {
    auto user = std::make_shared<cad::ScriptedInteraction>();
    cad::CadApplication app(user);
    cad::Drawing d;
    cad::LoadDxf(SamplesDir() / file, d);
    app.OpenDrawing(std::move(d), file);
    auto set = app.ActiveDocument()->SelectionSets()->Add(host::kBuildingSelectionSet);
    user->AnswerSelectLayers({layer});
    set->SelectOnScreen();
    EntityLists lists;
    host::ReadSelectedEntities(*set, lists);
    std::vector<TLineEnt> edges = lists.lines;
    BuildBuildingModel(lists, edges);
    return edges;
}

}  // namespace velsorn
