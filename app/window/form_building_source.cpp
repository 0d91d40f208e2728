// The drawing the held building came from: shown beside the acquisition button, and a question
// before the building's diagrams go into another drawing, since re-use there is allowed but a
// forgotten building would draw the wrong shadows without a word.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/window/form.h"
#include "core/app_title.h"
#include "host/host.h"
#include "host/output.h"

namespace velsorn {
namespace {

// Handlers that draw with the held building, or pick in the drawing for its computations.
constexpr std::array<std::string_view, 16> kBuildingHandlers = {"Button3Click",  "Button17Click", "Button6Click",
                                                                "Button5Click",  "Button21Click", "Button22Click",
                                                                "Button12Click", "Button16Click", "Button23Click",
                                                                "Button15Click", "Button8Click",  "Button11Click",
                                                                "Button13Click", "Button14Click", "Button18Click",
                                                                "Button24Click"};

// The name of the active drawing; "" when the CAD program has none.
std::string ActiveDrawingName(host::HostLink& link) {
    if (!host::IsHostRunning(link)) return "";
    try {
        const auto app = host::ConnectToHost(link);
        if (!app->HasActiveDocument()) return "";
        return app->ActiveDocument()->Name();
    } catch (const host::HostError&) {
        return "";
    }
}

}  // namespace

std::string TForm1::BuildingSourceText() const {
    if (BuildingEdges.empty()) return "建物: 未取得";
    const std::string from = BuildingDrawing.empty() ? "" : BuildingDrawing + " ";
    return "建物: " + from + "(" + std::to_string(BuildingEdges.size()) + " 辺)";
}

bool TForm1::MayUseBuildingHere(const std::string& handler) {
    if (BuildingEdges.empty() || BuildingDrawing.empty()) return true;
    if (std::find(kBuildingHandlers.begin(), kBuildingHandlers.end(), handler) == kBuildingHandlers.end()) return true;
    // A button the model keeps disabled does nothing anyway: no question for it.
    const ControlRef ref = Find(handler.substr(0, handler.size() - 5));
    if (const auto* b = std::get_if<Button*>(&ref); b && !(*b)->enabled) return true;
    const std::string here = ActiveDrawingName(Host);
    if (here.empty() || here == BuildingDrawing) return true;
    if (std::find(BuildingDrawingsAgreed.begin(), BuildingDrawingsAgreed.end(), here) != BuildingDrawingsAgreed.end())
        return true;
    const std::string text = "保持している建物は図面 " + BuildingDrawing + " から取得したものです (" +
                             std::to_string(BuildingEdges.size()) + " 辺)。\r\n図面 " + here +
                             " にこの建物で作図しますか？";
    if (!ui().Question(kApplicationTitle, text)) return false;
    BuildingDrawingsAgreed.push_back(here);
    return true;
}

void TForm1::DrawingRenamed(const std::string& from, const std::string& to) {
    if (BuildingDrawing == from) BuildingDrawing = to;
    for (std::string& name : BuildingDrawingsAgreed)
        if (name == from) name = to;
    BuildingLabel.caption = BuildingSourceText();
}

}  // namespace velsorn
