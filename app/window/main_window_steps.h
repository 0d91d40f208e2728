// Minimising and restoring the main window while the user works in the CAD program, and the
// placement hooks that do the same around an interactive block insertion.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window/form.h"
#include "core/records.h"
#include "host/output.h"

namespace velsorn {

void MinimiseMainWindow(TForm1& form);
// Back to the normal state; does nothing when the window is not minimised.
void RestoreMainWindow(TForm1& form);
// Hooks for PlaceBlockInteractively that change the window's state and call the toolkit's hooks.
host::WindowHooks MainWindowHooks(TForm1& form);

// A building selected on screen: its entities, its edges as the computations take them and the
// drawing it came from.
struct SelectedBuilding {
    EntityLists lists;
    std::vector<TLineEnt> edges;
    std::string drawing;
};
// Asks the user to select a building in the CAD program with `prompt` (the main window minimised
// meanwhile) and reads it. Nothing when nothing was selected, the pick was cancelled or the
// building was refused; whatever the user must know has been said.
std::optional<SelectedBuilding> SelectBuildingOnScreen(TForm1& form, const std::string& prompt);

// A listed measurement point's X and Y as typed; "" or why it cannot be measured: they are no
// numbers, or lie farther out than the coordinates of a building may.
std::string ReadListedPoint(const std::string& x_text, const std::string& y_text, double& x, double& y);

}  // namespace velsorn

namespace velsorn {

// The conforming building of each limit found on its layer of the active drawing (limits whose
// layer holds no faces or lines are left out); empty without a host.
std::map<SkyLimit, std::vector<TLineEnt>> ReadSkyEnvelopes(TForm1& form);

}  // namespace velsorn
