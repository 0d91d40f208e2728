// Command-line front of the program: one table names every command, its arguments and its job,
// and the general help is built from it. Every job runs the same window handlers as a scripted
// session would, so the results and the messages are those of the window.
#include "app/cli/commands.h"

#include <exception>
#include <new>
#include <ostream>

#include "app/cli/command_jobs.h"

namespace velsorn {
namespace {

int GuiCommand(const std::vector<std::string>& args, const CommandContext& c) {
    if (!c.run_gui) return Fail(c, "gui needs the windowed program", 2);
    return c.run_gui(std::vector<std::string>(args.begin() + 1, args.end()));
}

struct CommandEntry {
    const char* name;
    const char* arguments;  // after the name in the help's list
    const char* summary;
    CommandFunction run;
};

const CommandEntry kCommands[] = {
    {"gui", "[DRAWING.dxf]", "the main window and the drawing window", GuiCommand},
    {"demo", "[OUTDIR]", "the sample building's diagrams as DXF, PNG and PDF (./velsorn-demo)", DemoCommand},
    {"script", "FILE|-", "run a scripted session (see velsorn script --help)", ScriptCommand},
    {"hourly", "DRAWING -o OUT.dxf", "the hourly shadow diagram of a drawing", HourlyCommand},
    {"equal-time", "DRAWING -o OUT.dxf", "the equal-time shadow diagram of a drawing", EqualTimeCommand},
    {"points", "DRAWING --points X,Y;...", "shadow times at chosen points (table, optionally drawn)", PointsCommand},
    {"boundary", "DRAWING -o OUT.dxf", "the lines at 5 m and 10 m outside the site", BoundaryCommand},
    {"outline", "DRAWING -o OUT.dxf", "the outline of the selected figures", OutlineCommand},
    {"to-lines", "DRAWING -o OUT.dxf --pick HANDLE", "one curve or thick line as red lines", ToLinesCommand},
    {"wall", "DRAWING -o OUT.dxf --wall HANDLE|X1,Y1,X2,Y2", "the wall shadow and wall equal-time diagrams",
     WallCommand},
    {"sky", "DRAWING --points \"X,Y;...\"", "sky factors of measurement points (three methods)", SkyCommand},
    {"sky-maps", "DRAWING -o OUT.dxf --points \"X,Y;...\" --at X,Y", "their sky maps in a row, with tables",
     SkyMapsCommand},
    {"check", "DRAWING --site layer=SITE --class 1|2|3 --plane M -o OUT.dxf",
     "the shadow regulation check: verdict and margins (exit 3: does not comply)", CheckCommand},
    {"sky-check", "DRAWING --site layer=SITE --zone NAME -o OUT.dxf",
     "the sky-factor check from the site alone (exit 3: does not comply)", SkyCheckCommand},
};

}  // namespace

std::string CommandUsage() {
    std::string text =
        "usage: velsorn COMMAND [ARGS]\n"
        "\n"
        "Sun-shadow and sky-factor documents for Japanese building regulations.\n"
        "\n"
        "commands:\n";
    // The summaries start in one column where the name and arguments leave room for it.
    constexpr std::size_t kColumn = 26;
    for (const CommandEntry& e : kCommands) {
        std::string line = std::string(e.name) + " " + e.arguments;
        line.append(line.size() < kColumn ? kColumn - line.size() : 2, ' ');
        text += "  " + line + e.summary + "\n";
    }
    return text + "\nvelsorn COMMAND --help tells more.\n";
}

namespace {

int Dispatch(const std::vector<std::string>& args, const CommandContext& c) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        *(args.empty() ? c.err : c.out) << CommandUsage();
        return args.empty() ? 2 : 0;
    }
    for (const CommandEntry& e : kCommands)
        if (args[0] == e.name) return e.run(args, c);
    *c.err << "velsorn: unknown command \"" << args[0] << "\"\n\n" << CommandUsage();
    return 2;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, const CommandContext& c) {
    // Whatever escapes a command ends it with a sentence of ours and status 1, not an abort.
    const std::string command = args.empty() ? std::string("velsorn") : args[0];
    try {
        return Dispatch(args, c);
    } catch (const std::bad_alloc&) {
        return Fail(c, command + " ran out of memory: the drawing needs more than this machine can give");
    } catch (const std::exception& e) {
        return Fail(c, command + " stopped on an unexpected error (" + e.what() + ")");
    } catch (...) {
        return Fail(c, command + " stopped on an unexpected error");
    }
}

}  // namespace velsorn
