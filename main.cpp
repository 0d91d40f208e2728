// Entry of the velsorn program: the command line, with pictures drawn by Qt; "gui" opens the windows.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "gui/gui_session.h"
#include "picture/picture_export.h"
#include "picture/sky_book_export.h"

int main(int argc, char** argv) {
    const auto paths = velsorn::AppPaths::ForThisProcess(argv[0]);
    const std::vector<std::string> args(argv + 1, argv + argc);
    velsorn::CommandContext context;
    context.paths = paths;
    // Only the windowed program makes a QApplication; the other commands need no display.
    context.run_gui = [&](const std::vector<std::string>& gui_args) {
        return velsorn::gui::RunGui(argc, argv, gui_args, paths);
    };
    context.out = &std::cout;
    context.err = &std::cerr;
    context.export_picture = [](const velsorn::cad::Drawing& drawing, const velsorn::PictureSheet& sheet,
                                const std::string& path, std::vector<std::string>& notes) {
        return velsorn::gui::ExportPicture(drawing, path, {}, &notes, &sheet);
    };
    context.export_sky_book = [](const velsorn::cad::Drawing& drawing, const velsorn::SkyMapBook& book,
                                 const std::string& path) { return velsorn::gui::ExportSkyBook(drawing, book, path); };
    return velsorn::RunCommand(args, context);
}
