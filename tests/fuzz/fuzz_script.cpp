// The script runner on any text. Lines that name files (open, save, export) are pointed into one
// scratch folder first, so a run can neither read nor overwrite anything else. Every run starts
// with a small building open and acquired, so that the diagram, wall, sky and CAD commands the
// input goes on to reach have something to work on.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A 10 m box 10 m high on BUILDING and a wall line north of it on WALL.
const std::string& Opening() {
    static const std::string lines = [] {
        const std::filesystem::path file = Scratch() / "building.dxf";
        std::ofstream(file) << "0\nSECTION\n2\nENTITIES\n"
                               "0\nLWPOLYLINE\n8\nBUILDING\n90\n4\n70\n1\n39\n10000\n"
                               "10\n0\n20\n0\n10\n10000\n20\n0\n10\n10000\n20\n10000\n10\n0\n20\n10000\n"
                               "0\nLINE\n8\nWALL\n10\n-5000\n20\n20000\n30\n0\n11\n15000\n21\n20000\n31\n0\n"
                               "0\nENDSEC\n0\nEOF\n";
        // The coarsest steps of the wall and point runs keep them short; an input may still choose a
        // finer one. The equal-time step is set on the session (below), as choosing it computes the
        // mesh preview, which costs more than most inputs' whole run.
        return "open " + file.string() +
               "\nanswer select layer=BUILDING\nclick Button2\nchoose RadioGroup6 2\nchoose RadioGroup3 2\n";
    }();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream raw(std::string(reinterpret_cast<const char*>(data), size));
    std::string script = Opening(), line;
    int lines = 0;
    while (std::getline(raw, line) && ++lines <= 64) script += Confined(line) + "\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    AppPaths paths;
    paths.executable = Scratch() / "velsorn";
    Session session(out, paths);
    // The equal-time run at its coarsest sampling (120 s, a 640 mesh), which a script may also choose;
    // set here rather than chosen, as choosing computes the mesh preview.
    session.form.RadioGroup5.index = -1;
    // The two shortest durations only: the longer ones repeat the same tracing on larger regions, and an
    // input may tick them.
    for (std::size_t i = 2; i < session.form.CheckListBox1.checked.size(); ++i)
        session.form.CheckListBox1.checked[i] = false;
    RunScript(in, "fuzz.vscript", session, err);
    return 0;
}
