// Minimising and restoring the main window while the user works in the CAD program, and the
// placement hooks that do the same around an interactive block insertion.
#pragma once

#include "app/form.h"
#include "host/output.h"

namespace velsorn {

void MinimiseMainWindow(TForm1& form);
// Back to the normal state; does nothing when the window is not minimised.
void RestoreMainWindow(TForm1& form);
// Hooks for PlaceBlockInteractively that change the window's state and call the toolkit's hooks.
host::WindowHooks MainWindowHooks(TForm1& form);

}  // namespace velsorn
