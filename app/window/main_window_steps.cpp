// The main window's state around interactive steps in the CAD program.
#include "app/window/main_window_steps.h"

namespace velsorn {

void MinimiseMainWindow(TForm1& form) {
    form.State = WindowState::Minimized;
    if (form.HostHooks.minimise) form.HostHooks.minimise();
}

void RestoreMainWindow(TForm1& form) {
    if (form.State == WindowState::Normal) return;
    form.State = WindowState::Normal;
    if (form.HostHooks.restore) form.HostHooks.restore();
}

host::WindowHooks MainWindowHooks(TForm1& form) {
    host::WindowHooks hooks;
    hooks.minimise = [&form] { MinimiseMainWindow(form); };
    hooks.restore = [&form] { RestoreMainWindow(form); };
    hooks.wait_step = form.HostHooks.wait_step;
    return hooks;
}

}  // namespace velsorn
