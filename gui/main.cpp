// Entry of the velsorn program: the command line, with pictures drawn by Qt.
#include <iostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "gui/picture_export.h"

int main(int argc, char** argv) {
    velsorn::CommandContext context;
    context.paths = velsorn::AppPaths::ForThisProcess(argv[0]);
    context.out = &std::cout;
    context.err = &std::cerr;
    context.export_picture = [](const velsorn::cad::Drawing& drawing, const std::string& path) {
        return velsorn::gui::ExportPicture(drawing, path);
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    return velsorn::RunCommand(args, context);
}
