// velsorn wall: the user's wall pick answered with a line of the drawing (by handle) or a line the
// command adds from coordinates, then the window's wall run, which places the result block.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"
#include "core/geometry.h"
#include "core/site_parameters.h"
#include "host/host.h"
#include "sun/wall_shadow.h"

namespace velsorn {
namespace {

// Turns the command line into the form fields and picked answers that the window's wall handler
// works from, then judges from the drawing whether a diagram was placed. The option texts are
// checked before the drawing is opened, so a mistyped wall or step costs no load. After that the
// order is fixed: the building is acquired, the wall and any insertion point are queued as
// answers, and Button5Click runs. Success is read by comparing the drawing's blocks and model
// space with counts taken just before the click.
const char* const kWallUsage =
    "usage: velsorn wall DRAWING.dxf -o OUT.dxf --wall HANDLE|X1,Y1[,Z1],X2,Y2[,Z2] [options]\n\n"
    "Draws the wall shadow diagram (the shadow outline on the wall at each time from --start to\n"
    "--end every --interval hours, with its frame) and the wall equal-time diagram (lines of 8\n"
    "down to 1 hours) of the building in DRAWING into one block, laid onto the wall line or\n"
    "placed at a point, and saves the drawing as OUT.dxf.\n\n"
    "  --wall HANDLE  a LINE of the drawing is the wall; its elevation is the wall's height\n"
    "  --wall X1,Y1[,Z1],X2,Y2[,Z2]  the command adds that line as the wall (z = height in drawing\n"
    "                 units; an end at 0 stands for a 20 m wall)\n"
    "  --wall-step 10|30|60  evaluation step of the wall equal-time diagram in seconds (30)\n"
    "  --on-wall      lay the diagram onto the wall line, folded down away from the building\n"
    "                 (the default)\n"
    "  --place X,Y    place the diagram at X,Y instead\n";

// Holds one of two forms of the wall: a handle of an existing entity, or, when has_line is true,
// two end points from which a new line is still to be made.
struct WallOption {
    std::string handle;
    bool has_line = false;
    TAcadPoint st, ed;
};

// Returns an empty string on success and otherwise the sentence to show. A comma decides the form:
// "2F" is tried as a handle, "0,0,9000,0" as coordinates. A handle that parses to 0 is refused.
std::string ParseWallOption(const std::string& text, WallOption& w) {
    if (text.find(',') == std::string::npos) {
        if (host::ParseHandle(text) == 0) return "--wall needs a handle or X1,Y1[,Z1],X2,Y2[,Z2]";
        w.handle = text;
        return "";
    }
    std::vector<double> v;
    for (const std::string& part : SplitList(text, ',')) {
        double x = 0;
        if (!ParseNumber(part, x)) return "--wall: \"" + part + "\" is not a number";
        v.push_back(x);
    }
    // Four numbers leave both heights at 0; six carry a z after each x,y pair. So 0,0,9000,0 and
    // 0,0,0,9000,0,0 give the same wall, while five numbers are refused.
    if (v.size() == 4) {
        w.st = {v[0], v[1], 0};
        w.ed = {v[2], v[3], 0};
    } else if (v.size() == 6) {
        w.st = {v[0], v[1], v[2]};
        w.ed = {v[3], v[4], v[5]};
    } else {
        return "--wall needs X1,Y1,X2,Y2 or X1,Y1,Z1,X2,Y2,Z2";
    }
    // The ends are compared in plan, so a line that differs in z alone, such as 0,0,0 to 0,0,3000,
    // is refused too: it has no length on the ground.
    if (SamePoint2D(w.st, w.ed, 1e-5)) return "--wall: the two ends are the same point";
    w.has_line = true;
    return "";
}

// rfind with start position 0 can match at the very beginning of the name and nowhere else, so
// this is a prefix test; each true adds 1 to the count.
int SornBlocks(Session& s) {
    int n = 0;
    for (const cad::Block& b : s.drawing().blocks) n += b.name.rfind("SORN_", 0) == 0;
    return n;
}

}  // namespace

int WallCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kWallUsage << '\n' << kSiteOptions;
        return 0;
    }
    std::vector<std::string> allowed = kSiteOptionNames;
    for (const char* name : {"--wall", "--wall-step", "--place", "--on-wall"}) allowed.push_back(name);
    // Gives null for an option that was not typed, which lets the code below tell "absent" from
    // "present". The pointer refers into o.values, so that map must stay unchanged while it is in
    // use.
    const auto get = [&](const std::string& name) -> const std::string* {
        const auto it = o.values.find(name);
        return it == o.values.end() ? nullptr : &it->second;
    };
    const std::string* wall_text = get("--wall");
    if (!wall_text) return Fail(c, "wall needs --wall HANDLE|X1,Y1,X2,Y2 (velsorn wall --help)", 2);
    WallOption wall;
    if (std::string e = ParseWallOption(*wall_text, wall); !e.empty()) return Fail(c, e, 2);
    if (get("--place") && get("--on-wall")) return Fail(c, "--place and --on-wall exclude each other", 2);
    double px = 0, py = 0, pz = 0;
    if (const auto* p = get("--place"); p && !ParsePointText(*p, px, py, pz)) return Fail(c, "--place needs X,Y", 2);
    const std::string* settings = get("--settings");
    if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);

    Session s(*c.out, c.paths, settings ? std::filesystem::path(*settings) : std::filesystem::path{});
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    if (std::string e = ApplySiteOptions(o, s.form, allowed); !e.empty()) return Fail(c, e, 2);
    if (const auto* step = get("--wall-step")) {
        // The radio group stores a position, not seconds: 30 becomes index 1. A value outside the
        // three is a usage error and is not rounded to a neighbour.
        const std::map<std::string, int> steps = {{"10", 0}, {"30", 1}, {"60", 2}};
        const auto it = steps.find(*step);
        if (it == steps.end()) return Fail(c, "--wall-step needs 10, 30 or 60", 2);
        s.form.RadioGroup6.index = it->second;
    }
    // With neither option given, the box keeps whatever the form already holds.
    if (get("--place")) s.form.CheckBox4.checked = false;
    if (get("--on-wall")) s.form.CheckBox4.checked = true;
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    int status = 0;
    if (std::string e = OpenDrawingFor("wall", o, s, status); !e.empty()) return Fail(c, e, status);

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);
    std::string handle = wall.handle;
    // The new line's handle takes the place of the empty one, so both forms of --wall reach the
    // handler as the same kind of entity pick.
    if (wall.has_line) handle = s.cad->ActiveDocument()->ModelSpace()->AddLine(wall.st, wall.ed)->Handle();
    s.interaction->AnswerEntity(handle);
    if (get("--place")) s.interaction->AnswerInsertion({px, py, 0});
    const int blocks = SornBlocks(s);
    // Counted after the wall line was added, so that line is not mistaken for a result of the run.
    const std::size_t before = s.drawing().model_space.size();
    s.form.Button5Click();
    // One more SORN_ block than before the click, or a model space of unchanged size, counts as a
    // failed run, and no output file is written.
    if (SornBlocks(s) > blocks || s.drawing().model_space.size() == before)
        return Fail(c, "no wall diagram was placed (see the messages above)");
    const TLineEnt& w = s.form.WallLine;
    char line[160];
    std::snprintf(line, sizeof line, "wall: %.0f x %.0f mm from (%.0f, %.0f), %zu entities placed\n",
                  static_cast<double>(Distance2D(w.st, w.ed)), static_cast<double>(WallHeight(w)),
                  static_cast<double>(w.st.x), static_cast<double>(w.st.y), s.drawing().model_space.size() - before);
    *c.out << line;
    return WriteResult(o, s, c);
}

}  // namespace velsorn
