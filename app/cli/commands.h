// The velsorn command: scripted sessions, one-shot diagram jobs and the demo.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/script/session.h"

namespace velsorn {

struct CommandContext {
    AppPaths paths;
    PictureExporter export_picture;
    SkyBookExporter export_sky_book;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

// Runs "velsorn ARGS..." (args without the program name); returns the exit status:
// 0 done, 1 nothing could be made (bad file, bad input), 2 a usage error; the shadow check
// gives 3 when the building does not comply.
int RunCommand(const std::vector<std::string>& args, const CommandContext& context);

}  // namespace velsorn
