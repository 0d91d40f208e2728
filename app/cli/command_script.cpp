// velsorn script: a scripted session of the main window read from a file or standard input.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/cli/command_jobs.h"
#include "app/script/script_runner.h"
#include "core/file_check.h"

namespace velsorn {
namespace {

// Runs a script of window commands in one Session and turns the outcome into an exit status.
// ScriptCommand checks the options, picks the file or standard input as the stream, and leaves the
// lines to RunScript. The session prints straight to the command's output, since what the script
// prints is the result. It is closed after the run whether or not the script succeeded.
const char* const kScriptUsage =
    "usage: velsorn script FILE|- [--settings FILE.ini]\n"
    "\n"
    "Runs the main window without a display. One command per line, # starts a comment:\n"
    "  open PATH | new | save PATH | export PATH(.png|.svg|.pdf) | undo\n"
    "  set CONTROL TEXT | type CONTROL TEXT (\\r is Enter) | check CONTROL on|off\n"
    "  choose CONTROL INDEX | tick CONTROL INDEX on|off | spin CONTROL up|down\n"
    "  cell CONTROL ROW COL TEXT | click CONTROL | rightclick CONTROL | menu ITEM | tab INDEX\n"
    "  answer point X,Y[,Z] | answer angle DEG | answer entity HANDLE | answer entity-at X,Y\n"
    "  answer select all | answer select layer=NAME[,NAME] | answer select handles=H[,H]\n"
    "  answer select window X1,Y1 X2,Y2 | answer insert X,Y | answer enter | answer cancel\n"
    "  cad TEXT  typed on the CAD command line, then Enter (\\r is another Enter)\n"
    "  print CONTROL | print CONTROL.Property | print drawing | print entities LAYER|*\n"
    "  print Form1.State|FocusedControl|GB_Draw3dHdeg|GB_Draw3dVdeg|GB_cvsc|BuildingEdges\n"
    "  print Image2.Pixels (pixels of each preview colour)\n"
    "Without --settings no settings file is read or written.\n"
    "Exit status 0 at the end, 2 for a malformed line (named with its number).\n";

}  // namespace

int ScriptCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kScriptUsage;
        return 0;
    }
    if (o.positional.size() != 1) return Fail(c, "script needs one file (or - for standard input)", 2);
    // --help has returned by now, so --settings is the one option left to accept.
    for (const auto& [name, value] : o.values)
        if (name != "--settings") return Fail(c, "unknown option " + name, 2);
    const std::string file = o.positional[0];
    // Stays unopened when the script is "-"; RunScript then reads std::cin instead.
    std::ifstream in;
    if (file != "-") {
        if (const std::string why = UnreadableReason(file); !why.empty())
            return Fail(c, "cannot read script " + file + ": " + why);
        in.open(file);
        if (!in) return Fail(c, "cannot read script " + file);
    }
    // exists is called with an error code, so a path it cannot examine does not throw but counts
    // as absent, and the check of the settings file is skipped.
    const auto settings = o.values.find("--settings");
    // A script's settings file may be new (the session writes it), but not a folder or a pipe.
    if (std::error_code ec; settings != o.values.end() && std::filesystem::exists(settings->second, ec))
        if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);
    Session s(*c.out, c.paths,
              settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    int status = RunScript(file == "-" ? std::cin : in, file, s, *c.err);
    // Standard input read through stdio keeps its read error there, not in the stream.
    if (status == 0 && file == "-" && std::ferror(stdin)) {
        *c.err << "-: the script could not be read further\n";
        // Without this, input that broke off halfway would look like a script that had simply
        // ended, with status 0.
        status = 2;
    }
    // Close runs even after a failed script, but its error decides the status only when the script
    // itself gave 0: a script status of 2 stays 2, while a clean run with a failed close gives 1.
    const std::string error = s.Close();
    if (status == 0 && !error.empty()) return 1;
    return status;
}

}  // namespace velsorn
