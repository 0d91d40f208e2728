// The drawing tools of the second settings tab that work through the CAD's command line: the
// line conversion of one picked object and the outline of the selected figures.
#include <chrono>
#include <thread>

#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "dxf/command_line_tools.h"
#include "dxf/outline_tool.h"

namespace velsorn {
namespace {

constexpr int kSegmentsPerTurn = 64;

// The polls of the command-line waits pump the window's events; a window-less session has
// nothing to pump, and its CAD has finished each command before the text is typed.
host::PollPause PollPauseOf(TForm1& f) {
    return [&f](int) {
        if (f.HostHooks.wait_step) f.HostHooks.wait_step();
    };
}

// The user is given the CAD's window: the main window goes down and the CAD has a moment.
bool HandOverToCad(TForm1& f) {
    if (!host::BringCadToFront(f.Host.command_line.get())) return false;
    MinimiseMainWindow(f);
    if (f.Wait) f.Wait(100);
    return true;
}

}  // namespace

void TForm1::Button19Click() {
    if (!HandOverToCad(*this)) return;
    host::CommandChannel* cad = Host.command_line.get();
    try {
        dxf::DxfLists lists;
        TAcadPoint picked;
        if (dxf::SelectSingleToDxf(cad, ExeDxfPath, picked, lists, PollPauseOf(*this)) > 0)
            dxf::ConvertToLines(cad, lists, kSegmentsPerTurn, true, true);
    } catch (const host::HostError&) {
        // The CAD reports its own failures on its command line; the tool just ends.
    }
    RestoreMainWindow(*this);
}

void TForm1::Button1Click() {
    if (!HandOverToCad(*this)) return;
    host::CommandChannel* cad = Host.command_line.get();
    try {
        dxf::DxfLists lists;
        if (dxf::SelectObjectsToDxf(cad, ExeDxfPath, lists, PollPauseOf(*this)) < 1) {
            RestoreMainWindow(*this);
            return;
        }
        RestoreMainWindow(*this);
        dxf::ConvertToLines(cad, lists, kSegmentsPerTurn, false, false);
        Outline.ShowProgress = false;
        const bool traced = dxf::TraceOutlineOfLines(Outline, lists.DxfLines, UpDown1.position + 1);
        if (traced) dxf::DrawOutlineByCommandLine(cad, Outline.ChainLines);
        else ui().MessageBox("Form1", kApplicationTitle, "日影作成に失敗しました．");
    } catch (const host::HostError&) {
    }
    RestoreMainWindow(*this);
}

}  // namespace velsorn
