// The script runner on any text. Lines that name files (open, save, export) are pointed into one
// scratch folder first, so a run can neither read nor overwrite anything else.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/script/script_runner.h"
#include "app/script/session.h"

using namespace velsorn;

namespace {

const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "velsorn-fuzz-script-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(templ.data()));
    }();
    return dir;
}

// The file a line names, kept to a plain name inside the scratch folder.
std::string Confined(const std::string& line) {
    std::istringstream words(line);
    std::string command, rest;
    words >> command;
    if (command != "open" && command != "save" && command != "export") return line;
    std::getline(words, rest);
    std::string name;
    for (char c : rest)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') name += c;
    if (name.empty() || name.find("..") != std::string::npos) name = "drawing.dxf";
    return command + " " + (Scratch() / name).string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
    std::string script, line;
    int lines = 0;
    while (std::getline(raw, line) && ++lines <= 64) script += Confined(line) + "\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    AppPaths paths;
    paths.executable = Scratch() / "velsorn";
    Session session(out, paths);
    RunScript(in, "fuzz.vscript", session, err);
    return 0;
}
