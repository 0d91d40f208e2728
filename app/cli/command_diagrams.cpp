// velsorn hourly and velsorn equal-time: the shadow diagrams of a drawing's building, run by the
// window's buttons on the site options.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"

namespace velsorn {
namespace {

std::size_t EntityCount(Session& s) { return s.drawing().model_space.size(); }

// The part every one-shot diagram shares: open, set, acquire; then the job; then write out.
// `draw` answers false when the run refused itself (it then leaves no diagram to save).
int RunDiagramCommand(const std::string& command, const Options& o, const CommandContext& c,
                      const std::vector<std::string>& allowed, const std::function<std::string(Session&)>& configure,
                      const std::function<bool(Session&)>& draw) {
    if (o.positional.size() != 1) return Fail(c, command + " needs one drawing (velsorn " + command + " --help)", 2);
    const auto out_it = o.values.find("-o");
    if (out_it == o.values.end()) return Fail(c, command + " needs -o OUT.dxf", 2);
    const auto settings_it = o.values.find("--settings");
    if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);

    Session s(*c.out, c.paths,
              settings_it == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings_it->second));
    s.save_settings = false;
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    // Usage errors first, so that a mistyped option is named as such whatever the drawing.
    if (std::string e = ApplySiteOptions(o, s.form, allowed); !e.empty()) return Fail(c, e, 2);
    if (configure)
        if (std::string e = configure(s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = s.Open(o.positional[0]); !e.empty()) return Fail(c, e);

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);
    const std::size_t before = EntityCount(s);
    const std::size_t undo_before = s.cad->document()->undo_steps();
    const std::size_t told = s.ui.messages.size();
    const bool whole = draw(s);
    const bool animated = o.values.count("--animate") > 0;
    const bool drawn = whole && (animated ? s.cad->document()->undo_steps() != undo_before : EntityCount(s) != before);
    if (!drawn) {
        // The run's own message says why: a refused window, a sunless hour, a stop.
        if (s.ui.messages.size() > told) return Fail(c, "nothing was drawn: " + s.ui.messages.back().text);
        return Fail(c, "nothing was drawn");
    }

    if (std::string e = ApplyPictureOptions(o, s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = s.Save(out_it->second); !e.empty()) return Fail(c, e);
    *c.out << "wrote " << out_it->second << '\n';
    if (const auto p = o.values.find("--picture"); p != o.values.end()) {
        if (std::string e = s.Export(p->second); !e.empty()) return Fail(c, e);
        *c.out << "wrote " << p->second << '\n';
    }
    return 0;
}

// A run that takes more than a second (hundreds of buildings) says on stderr which moment it is
// working on, from the progress bar that the run advances once per moment, and where a long
// moment's trace has got to; at most once a second.
void ReportMomentsOnStderr(Session& s, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    s.ui.on_pump = [&s, &err, start, last = start, shown = 0, said = std::string()]() mutable {
        const int k = s.form.ProgressBar1.position, n = s.form.ProgressBar1.max;
        const std::string& step = s.form.RunStep();
        const auto now = Clock::now();
        if ((k == shown && step == said) || k < 1 || k > n || now - start < std::chrono::seconds(1) ||
            now - last < std::chrono::seconds(1))
            return;
        shown = k;
        said = step;
        last = now;
        err << "moment " << k << " of " << n << (step.empty() ? "" : ": " + step) << std::endl;
    };
}

// The same for the other long runs: the run's progress text (phase, k / n, time left) at most
// once a second after the first second.
void ReportRunOnStderr(Session& s, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    s.ui.on_pump = [&s, &err, start, last = start, shown = std::string()]() mutable {
        const std::string& text = s.form.ProgressBar1.text;
        const auto now = Clock::now();
        if (text.empty() || text == shown || now - start < std::chrono::seconds(1) ||
            now - last < std::chrono::seconds(1))
            return;
        shown = text;
        last = now;
        err << text << std::endl;
    };
}

// --step, --hours and --smoothing into the equal-time controls.
std::string ApplyEqualTimeOptions(const Options& o, TForm1& f) {
    if (const auto it = o.values.find("--step"); it != o.values.end()) {
        const std::map<std::string, int> steps = {{"10", 0}, {"30", 1}, {"60", 2}};
        const auto step = steps.find(it->second);
        if (step == steps.end()) return "--step needs 10, 30 or 60";
        f.RadioGroup5.index = step->second;
    }
    if (const auto it = o.values.find("--hours"); it != o.values.end()) {
        std::vector<bool> ticks(f.CheckListBox1.items.size(), false);
        for (const std::string& h : SplitList(it->second, ',')) {
            double hours = 0;
            if (!ParseNumber(h, hours)) return "--hours needs durations such as 1.5,2.0";
            bool found = false;
            for (std::size_t i = 0; i < f.CheckListBox1.items.size(); ++i) {
                double item = 0;
                if (ParseNumber(f.CheckListBox1.items[i].substr(0, 3), item) && item == hours) ticks[i] = found = true;
            }
            if (!found) return "--hours: no duration " + h + " (1.5 to 8.0 in half hours)";
        }
        for (std::size_t i = 0; i < ticks.size(); ++i) f.CheckListBox1.checked[i] = ticks[i];
    }
    if (const auto it = o.values.find("--smoothing"); it != o.values.end()) {
        if (it->second == "off") {
            f.CheckBox8.checked = false;
        } else {
            double n = 0;
            // The range first: casting a number beyond int is undefined.
            if (!ParseNumber(it->second, n) || n < f.UpDown5.min || n > f.UpDown5.max || n != std::floor(n))
                return "--smoothing needs off or a factor " + std::to_string(f.UpDown5.min) + ".." +
                       std::to_string(f.UpDown5.max);
            f.CheckBox8.checked = true;
            TForm1::SetPosition(f.UpDown5, static_cast<int>(n));
        }
    }
    return "";
}

}  // namespace

int HourlyCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn hourly DRAWING.dxf -o OUT.dxf [options]\n\n"
                  "Draws the hourly shadow diagram of the building in DRAWING on the layer of the\n"
                  "hourly diagram (SORN_JIKOKU) and saves the drawing as OUT.dxf.\n\n"
               << kSiteOptions << "  --animate  run the animation instead (nothing stays in the drawing)\n";
        return 0;
    }
    auto allowed = kSiteOptionNames;
    allowed.push_back("--animate");
    return RunDiagramCommand("hourly", o, c, allowed, nullptr, [&](Session& s) {
        ReportMomentsOnStderr(s, *c.err);
        if (o.values.count("--animate")) s.form.Button17Click();
        else s.form.Button3Click();
        // Nobody stops a one-shot run: a cleared flag is a run that a moment past a bound refused.
        return s.form.DrawingActive.load();
    });
}

int EqualTimeCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn equal-time DRAWING.dxf -o OUT.dxf [options]\n\n"
                  "Draws the equal-time shadow diagram of the building in DRAWING on the layer of the\n"
                  "equal-time diagram (SORN_TOUJI) with its labels and mesh note, and saves OUT.dxf.\n\n"
               << kSiteOptions
               << "  --step 10|30|60  evaluation step in seconds (30)\n"
                  "  --hours 1.5,2.0,...  the durations to draw (default: all, 1.5 to 8.0)\n"
                  "  --smoothing N|off  smoothing factor 2..20 (4)\n";
        return 0;
    }
    auto allowed = kSiteOptionNames;
    for (const char* name : {"--step", "--hours", "--smoothing"}) allowed.push_back(name);
    return RunDiagramCommand(
        "equal-time", o, c, allowed, [&](Session& s) { return ApplyEqualTimeOptions(o, s.form); },
        [&](Session& s) {
            ReportRunOnStderr(s, *c.err);
            s.form.Button6Click();
            return true;
        });
}

}  // namespace velsorn
