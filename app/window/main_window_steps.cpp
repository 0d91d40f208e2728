// The main window's state around interactive steps in the CAD program.
#include "app/window/main_window_steps.h"

#include "core/limits.h"
#include "core/site_parameters.h"

namespace velsorn {

// Minimises and restores the main window by setting form.State first and then calling the
// toolkit's hook if one is set; separately, turns a typed point into checked numbers.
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
    // Both lambdas hold the form by reference, so the form must outlive the returned hooks.
    hooks.minimise = [&form] { MinimiseMainWindow(form); };
    hooks.restore = [&form] { RestoreMainWindow(form); };
    hooks.wait_step = form.HostHooks.wait_step;
    return hooks;
}

std::string ReadListedPoint(const std::string& x_text, const std::string& y_text, double& x, double& y) {
    x = y = 0;
    // When x_text fails, y_text is not parsed and y keeps its 0.
    if (!ParseNumber(x_text, x) || !ParseNumber(y_text, y)) return "座標が数値ではありません";
    if (!WithinCoordinateBound(x) || !WithinCoordinateBound(y))
        return "座標が大きすぎます（絶対値が 1e12 を超えています）";
    return "";
}

}  // namespace velsorn
