// velsorn outline and velsorn to-lines: the outline and line-conversion tools run on a drawing
// through the embedded CAD's command line, as a user at the window would run them.
#include <cmath>
#include <functional>
#include <ostream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"
#include "core/site_parameters.h"

namespace velsorn {
namespace {

// Opens the drawing in a session set up for a tool; the selection is queued by the caller.
int RunTool(const std::string& command, const Options& o, const CommandContext& c,
            const std::function<std::string(Session&)>& queue, const std::function<void(Session&)>& run,
            const std::function<int(Session&, std::size_t added)>& report) {
    // The three callbacks run in a fixed order: queue sets controls and answers before the drawing
    // is opened, run presses the tool's button, and report judges the result. An error from queue
    // counts as a usage error with status 2.
    Session s(*c.out, c.paths);
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    if (std::string e = queue(s); !e.empty()) return Fail(c, e, 2);
    int status = 0;
    if (std::string e = OpenDrawingFor(command, o, s, status); !e.empty()) return Fail(c, e, status);
    // Taken after opening and before the run, so that only the tool's own entities are counted.
    const std::size_t before = s.drawing().model_space.size();
    run(s);
    const std::size_t after = s.drawing().model_space.size();
    // This is net growth: 12 entities before and 15 after give 3. The comparison comes first
    // because the sizes are unsigned and a drawing that shrank would wrap to a huge number. A
    // nonzero status from report returns before WriteResult, so no file is saved.
    if (const int r = report(s, after > before ? after - before : 0); r != 0) return r;
    return WriteResult(o, s, c);
}

}  // namespace

// Supplies RunTool with the outline tool's steps. The option names are checked first, so an
// unknown one is refused before a session exists.
int OutlineCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn outline DRAWING.dxf -o OUT.dxf [--select all|layer=NAME[,NAME...]]\n"
                  "                       [--retries 1..10] [--picture OUT.png|.svg|.pdf]\n\n"
                  "Draws the outer outline of the selected figures (default: all) as one closed\n"
                  "polyline, as the outline tool (輪郭作成) does, and saves the drawing as OUT.dxf.\n"
                  "--retries sets how often a failed trace is tried again at a larger scale (5).\n";
        return 0;
    }
    if (std::string e = CheckAllowed(o, {"-o", "--select", "--picture", "--retries"}); !e.empty()) return Fail(c, e, 2);
    return RunTool(
        "outline", o, c,
        [&](Session& s) -> std::string {
            // The limits come from the form's own UpDown1 control, and a fraction such as 2.5 is
            // refused by the floor test. Without the option the control keeps its value.
            if (const auto r = o.values.find("--retries"); r != o.values.end()) {
                double n = 0;
                // The range first: casting a number beyond int is undefined.
                if (!ParseNumber(r->second, n) || n < s.form.UpDown1.min || n > s.form.UpDown1.max ||
                    n != std::floor(n))
                    return "--retries needs a whole number from 1 to 10";
                TForm1::SetPosition(s.form.UpDown1, static_cast<int>(n));
            }
            // Comes last, so a bad --retries returns before any selection is queued.
            return QueueSelection(o, s);
        },
        [](Session& s) { s.form.Button1Click(); },
        [&](Session&, std::size_t added) {
            if (added == 0) return Fail(c, "no outline: the selection encloses no area");
            *c.out << "outline: 1 closed polyline\n";
            return 0;
        });
}

// Works on one picked entity in place of a selection, so --select is not among the allowed names
// and --pick is mandatory.
int ToLinesCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn to-lines DRAWING.dxf -o OUT.dxf --pick HANDLE [--picture OUT.png|.svg|.pdf]\n\n"
                  "Turns the entity with that handle (circle, arc, polyline, ellipse or thick line)\n"
                  "into red lines, its thickness into a wire frame, as the line conversion (線分化)\n"
                  "does, and saves the drawing as OUT.dxf.\n";
        return 0;
    }
    if (std::string e = CheckAllowed(o, {"-o", "--pick", "--picture"}); !e.empty()) return Fail(c, e, 2);
    const auto pick = o.values.find("--pick");
    if (pick == o.values.end()) return Fail(c, "to-lines needs --pick HANDLE", 2);
    return RunTool(
        "to-lines", o, c,
        [&](Session& s) {
            // The handle is queued as typed, without a test here. One that matches nothing shows
            // up later as a run that added no entities.
            s.interaction->AnswerEntity(pick->second);
            return std::string();
        },
        [](Session& s) { s.form.Button19Click(); },
        [&](Session& s, std::size_t added) {
            if (added == 0) {
                // The lookup only chooses the message: it tells an entity that exists but gave no
                // lines from a handle that is not in model space. Both end with status 1.
                const bool found = s.cad->document()->FindEntity(cad::kModelSpace, host::ParseHandle(pick->second));
                return Fail(c, found ? "nothing to convert in entity " + pick->second
                                     : "no entity " + pick->second + " in model space");
            }
            *c.out << "to-lines: " << added << " lines\n";
            return 0;
        });
}

}  // namespace velsorn
