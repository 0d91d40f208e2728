// The windowed program: the embedded CAD, the main window model and their two windows wired
// together, and the "velsorn gui" command that runs them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/form.h"
#include "cad/embedded_cad.h"
#include "gui/drawing_window.h"
#include "gui/main_window.h"

namespace velsorn::gui {

class GuiSession {
public:
    // Needs a QApplication. settings: the settings file; none given means the program's usual one,
    // an empty path means none is read or written.
    explicit GuiSession(const AppPaths& paths, std::optional<std::filesystem::path> settings = std::nullopt);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // The two windows side by side, the main window on top.
    void Show();
    // Ends the session: the settings file is written; "" or the error.
    std::string Close();

    QtUserInterface ui;
    std::shared_ptr<cad::CadApplication> cad;
    TForm1 form;
    std::unique_ptr<DrawingWindow> drawing_window;
    std::unique_ptr<MainWindow> main_window;

private:
    bool closed_ = false;
    // The drawing as the running handler found it: its document, entity count and building.
    const cad::CadDocument* handler_doc_ = nullptr;
    std::size_t handler_entities_ = 0;
    std::vector<TLineEnt> handler_building_;
    int handler_placements_ = 0;
};

// "velsorn gui [DRAWING.dxf]": the windows until the user closes them; the exit status.
int RunGui(int argc, char** argv, const std::vector<std::string>& args, const AppPaths& paths);

}  // namespace velsorn::gui
