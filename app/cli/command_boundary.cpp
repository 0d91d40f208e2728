// velsorn boundary: the regulation boundary lines around the selected site lines of a drawing.
#include <ostream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"

namespace velsorn {

// The selection is queued as an answer before the drawing is opened, and the form's button then
// runs on it as a press in the window would. Each failure returns through Fail before WriteResult
// is reached, so a run that draws nothing leaves no OUT.dxf.
int BoundaryCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn boundary DRAWING.dxf -o OUT.dxf [--select all|layer=NAME[,NAME...]]\n"
                  "                        [--picture OUT.png|.svg|.pdf]\n\n"
                  "Draws the closed lines at 5 m and 10 m outside the selected site lines (default:\n"
                  "all) on the drawing's current layer and saves the drawing as OUT.dxf.\n";
        return 0;
    }
    if (std::string e = CheckAllowed(o, {"-o", "--select", "--picture"}); !e.empty()) return Fail(c, e, 2);
    Session s(*c.out, c.paths);
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    int status = 0;
    if (std::string e = OpenDrawingFor("boundary", o, s, status); !e.empty()) return Fail(c, e, status);

    // Nothing is read back from Button20Click, so its result is measured by how much model space
    // grows: 40 entities before and 42 after are reported as 2 closed polylines. No growth ends
    // the command with status 1.
    const std::size_t before = s.drawing().model_space.size();
    s.form.Button20Click();
    const std::size_t drawn = s.drawing().model_space.size() - before;
    if (drawn == 0) return Fail(c, "no boundary lines: the selection holds no closed site outline");
    *c.out << "boundary lines: " << drawn << " closed polylines\n";
    return WriteResult(o, s, c);
}

}  // namespace velsorn
