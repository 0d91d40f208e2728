// Command-line front of the program. Every job runs the same window handlers as a scripted
// session would, so the results and the messages are those of the window.
#include "app/cli/commands.h"
#include "app/cli/command_options.h"
#include "app/cli/command_sky.h"
#include "app/cli/command_tools.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <sstream>

#include "app/cli/command_site.h"
#include "app/cli/sample_building.h"
#include "core/file_check.h"
#include "app/script/script_runner.h"
#include "cad/dxf_io.h"

namespace velsorn {
namespace {

const char* const kUsage =
    "usage: velsorn COMMAND [ARGS]\n"
    "\n"
    "Sun-shadow and sky-factor documents for Japanese building regulations.\n"
    "\n"
    "commands:\n"
    "  gui [DRAWING.dxf]         the main window and the drawing window\n"
    "  demo [OUTDIR]             the sample building's diagrams as DXF, PNG and PDF (./velsorn-demo)\n"
    "  script FILE|-             run a scripted session (see velsorn script --help)\n"
    "  hourly DRAWING -o OUT.dxf the hourly shadow diagram of a drawing\n"
    "  equal-time DRAWING -o OUT.dxf  the equal-time shadow diagram of a drawing\n"
    "  points DRAWING --points X,Y;...  shadow times at chosen points (table, optionally drawn)\n"
    "  boundary DRAWING -o OUT.dxf    the lines at 5 m and 10 m outside the site\n"
    "  outline DRAWING -o OUT.dxf     the outline of the selected figures\n"
    "  to-lines DRAWING -o OUT.dxf --pick HANDLE  one curve or thick line as red lines\n"
    "  wall DRAWING -o OUT.dxf --wall HANDLE|X1,Y1,X2,Y2  the wall shadow and wall equal-time diagrams\n"
    "  sky DRAWING --points \"X,Y;...\"  sky factors of measurement points (three methods)\n"
    "  sky-maps DRAWING -o OUT.dxf --points \"X,Y;...\" --at X,Y  their sky maps in a row, with tables\n"
    "\n"
    "velsorn COMMAND --help tells more.\n";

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

const char* const kSiteOptions =
    "site options:\n"
    "  --select all|layer=NAME[,NAME...]  the building (default: all)\n"
    "  --lat DEG[:MIN[:SEC]]  latitude (36)          --north DEG  true north, drawing angle (90 = up)\n"
    "  --season winter|equinox|summer (winter)       --start H  --end H  --interval H (8, 16, 1)\n"
    "  --plane M  measurement plane height in metres (4)\n"
    "  --text-height N  label height in drawing units (300)\n"
    "  --settings FILE.ini  read the settings from a file; the options given override it\n"
    "  --picture OUT.png|.svg|.pdf  also write a picture of the result\n";

// Puts the site options into the window's controls, as the user would type them.
std::string ApplySiteOptions(const Options& o, TForm1& f, const std::vector<std::string>& allowed) {
    for (const auto& [name, value] : o.values) {
        bool known = false;
        for (const std::string& a : allowed) known |= a == name;
        if (!known) return "unknown option " + name;
    }
    const auto get = [&](const std::string& name) -> const std::string* {
        const auto it = o.values.find(name);
        return it == o.values.end() ? nullptr : &it->second;
    };
    if (const auto* v = get("--lat")) {
        const auto parts = SplitList(*v, ':');
        if (parts.empty() || parts.size() > 3) return "--lat needs DEG[:MIN[:SEC]]";
        f.Edit3.text = parts[0];
        f.Edit5.text = parts.size() > 1 ? parts[1] : "0";
        f.Edit23.text = parts.size() > 2 ? parts[2] : "0";
        double deg = 0, min = 0, sec = 0;
        if (ParseNumber(f.Edit3.text, deg) && ParseNumber(f.Edit5.text, min) && ParseNumber(f.Edit23.text, sec)) {
            const double latitude = deg + min / 60 + sec / 3600;
            if (!(latitude >= -90 && latitude <= 90)) return "--lat must lie between -90 and 90 degrees";
        }
    }
    if (const auto* v = get("--north")) f.Edit12.text = *v;
    if (const auto* v = get("--season")) {
        const std::map<std::string, int> seasons = {{"winter", 0}, {"equinox", 1}, {"summer", 2}};
        const auto it = seasons.find(*v);
        if (it == seasons.end()) return "--season needs winter, equinox or summer";
        f.RadioGroup1.index = it->second;
        f.RadioGroup1Click();
    }
    if (const auto* v = get("--start")) f.Edit2.text = *v;
    if (const auto* v = get("--end")) f.Edit7.text = *v;
    if (const auto* v = get("--interval")) f.Edit11.text = *v;
    if (const auto* v = get("--plane")) f.Edit4.text = *v;
    if (const auto* v = get("--text-height")) f.Edit38.text = *v;
    return "";
}

namespace {

std::size_t EntityCount(Session& s) { return s.drawing().model_space.size(); }

// The part every one-shot diagram shares: open, set, acquire; then the job; then write out.
int RunDiagramCommand(const std::string& command, const Options& o, const CommandContext& c,
                      const std::vector<std::string>& allowed,
                      const std::function<std::string(Session&)>& configure,
                      const std::function<void(Session&)>& draw) {
    if (o.positional.size() != 1) return Fail(c, command + " needs one drawing (velsorn " + command + " --help)", 2);
    const auto out_it = o.values.find("-o");
    if (out_it == o.values.end()) return Fail(c, command + " needs -o OUT.dxf", 2);
    const auto settings_it = o.values.find("--settings");
    if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);

    Session s(*c.out, c.paths, settings_it == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings_it->second));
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
    draw(s);
    const bool animated = o.values.count("--animate") > 0;
    const bool drawn = animated ? s.cad->document()->undo_steps() != undo_before : EntityCount(s) != before;
    if (!drawn) {
        // The run's own message says why: a refused window, a sunless hour, a stop.
        if (s.ui.messages.size() > told) return Fail(c, "nothing was drawn: " + s.ui.messages.back().text);
        return Fail(c, "nothing was drawn");
    }

    if (std::string e = s.Save(out_it->second); !e.empty()) return Fail(c, e);
    *c.out << "wrote " << out_it->second << '\n';
    if (const auto p = o.values.find("--picture"); p != o.values.end()) {
        if (std::string e = s.Export(p->second); !e.empty()) return Fail(c, e);
        *c.out << "wrote " << p->second << '\n';
    }
    return 0;
}

}  // namespace

const std::vector<std::string> kSiteOptionNames = {"-o",      "--picture", "--select",   "--lat",
                                                   "--north", "--season",  "--start",    "--end",
                                                   "--interval", "--plane", "--text-height", "--settings"};

namespace {

// A run that takes more than a second (hundreds of buildings) says on stderr which moment it is
// working on, from the progress bar that the run advances once per moment.
void ReportMomentsOnStderr(Session& s, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    s.ui.on_pump = [&s, &err, start, shown = 0]() mutable {
        const int k = s.form.ProgressBar1.position, n = s.form.ProgressBar1.max;
        if (k == shown || k < 1 || k > n || std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
        shown = k;
        err << "moment " << k << " of " << n << std::endl;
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

int Hourly(const std::vector<std::string>& args, const CommandContext& c) {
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
    });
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
                if (ParseNumber(f.CheckListBox1.items[i].substr(0, 3), item) && item == hours)
                    ticks[i] = found = true;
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

int EqualTime(const std::vector<std::string>& args, const CommandContext& c) {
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
    return RunDiagramCommand("equal-time", o, c, allowed,
                             [&](Session& s) { return ApplyEqualTimeOptions(o, s.form); },
                             [&](Session& s) {
                                 ReportRunOnStderr(s, *c.err);
                                 s.form.Button6Click();
                             });
}

int Script(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kScriptUsage;
        return 0;
    }
    if (o.positional.size() != 1) return Fail(c, "script needs one file (or - for standard input)", 2);
    for (const auto& [name, value] : o.values)
        if (name != "--settings") return Fail(c, "unknown option " + name, 2);
    const std::string file = o.positional[0];
    std::ifstream in;
    if (file != "-") {
        if (const std::string why = UnreadableReason(file); !why.empty())
            return Fail(c, "cannot read script " + file + ": " + why);
        in.open(file);
        if (!in) return Fail(c, "cannot read script " + file);
    }
    const auto settings = o.values.find("--settings");
    // A script's settings file may be new (the session writes it), but not a folder or a pipe.
    if (std::error_code ec; settings != o.values.end() && std::filesystem::exists(settings->second, ec))
        if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);
    Session s(*c.out, c.paths, settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    int status = RunScript(file == "-" ? std::cin : in, file, s, *c.err);
    // Standard input read through stdio keeps its read error there, not in the stream.
    if (status == 0 && file == "-" && std::ferror(stdin)) {
        *c.err << "-: the script could not be read further\n";
        status = 2;
    }
    const std::string error = s.Close();
    if (status == 0 && !error.empty()) return 1;
    return status;
}

int Demo(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn demo [OUTDIR]\n\n"
                  "Makes the sample building, acquires it, draws its hourly shadow diagram (winter\n"
                  "solstice, 8:00-16:00 every 30 minutes), its equal-time diagram (30 s) and the wall\n"
                  "diagrams of a neighbour's facade north of it (placed south of the building), and\n"
                  "writes the drawing as DXF with PNG and PDF pictures into OUTDIR (./velsorn-demo);\n"
                  "then the sky maps of three points on the site's boundary with their tables\n"
                  "(velsorn-demo-sky.dxf) and their PDF book.\n";
        return 0;
    }
    if (o.positional.size() > 1 || !o.values.empty()) return Fail(c, "demo takes one output folder at most", 2);
    const std::filesystem::path dir = o.positional.empty() ? "velsorn-demo" : o.positional[0];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Fail(c, "cannot make the folder " + dir.string() + ": " + ec.message());

    const std::filesystem::path input = dir / "sample_building.dxf";
    try {
        cad::SaveDxf(SampleBuilding(), input);
    } catch (const cad::DxfFileError& e) {
        return Fail(c, e.what());
    }
    *c.out << "wrote " << input.string() << '\n';

    Session s(*c.out, c.paths);
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    if (std::string e = s.Open(input); !e.empty()) return Fail(c, e);
    s.interaction->AnswerSelectLayers({"BUILDING"});
    s.form.Button2Click();
    *c.out << "building: " << s.form.BuildingEdges.size() << " edges\n";
    s.form.Edit2.text = "8.0";
    s.form.Edit7.text = "16.0";
    s.form.Edit11.text = "0.5";
    s.form.Button3Click();
    s.form.RadioGroup5.index = 1;
    s.form.Button6Click();
    // A neighbour's facade 10 m north of the building gets its wall diagrams, placed south of
    // the building where the plan's diagrams leave the sheet free.
    auto doc = s.cad->ActiveDocument();
    doc->Database()->Layers()->Add("NEIGHBOUR");
    auto facade = doc->ModelSpace()->AddLine({-15000, 34000, 12000}, {35000, 34000, 12000});
    facade->SetLayer("NEIGHBOUR");
    s.interaction->AnswerEntity(facade->Handle());
    s.form.RadioGroup6.index = 1;
    s.form.CheckBox4.checked = false;
    s.interaction->AnswerInsertion({-15000, -32000, 0});
    s.form.Button5Click();

    const std::filesystem::path dxf = dir / "velsorn-demo.dxf";
    if (std::string e = s.Save(dxf); !e.empty()) return Fail(c, e);
    *c.out << "wrote " << dxf.string() << '\n';
    for (const char* ext : {".png", ".pdf"}) {
        std::filesystem::path picture = dir / "velsorn-demo";
        picture += ext;
        if (std::string e = s.Export(picture); !e.empty()) return Fail(c, e);
        *c.out << "wrote " << picture.string() << '\n';
    }
    *c.out << PrintDrawing(s.drawing());

    // Three points on the site's boundary get their sky maps (type A, with both tables) in a
    // drawing of their own, so the diagrams' picture keeps its scale, and the book of them.
    const std::filesystem::path sky = dir / "velsorn-demo-sky.dxf", book = dir / "velsorn-demo-sky.pdf";
    const std::vector<std::string> sky_args = {"sky-maps", input.string(), "-o", sky.string(),
                                               "--points", "15000,32000;45000,12000;-20000,10000",
                                               "--at", "-10000,-60000", "--type", "A", "--tables",
                                               "--select", "layer=BUILDING", "--picture", book.string()};
    return SkyMapsCommand(sky_args, c);
}

}  // namespace

namespace {

int Dispatch(const std::vector<std::string>& args, const CommandContext& c) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        *(args.empty() ? c.err : c.out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    if (command == "script") return Script(args, c);
    if (command == "demo") return Demo(args, c);
    if (command == "hourly") return Hourly(args, c);
    if (command == "equal-time") return EqualTime(args, c);
    if (command == "boundary") return BoundaryCommand(args, c);
    if (command == "points") return PointsCommand(args, c);
    if (command == "outline") return OutlineCommand(args, c);
    if (command == "to-lines") return ToLinesCommand(args, c);
    if (command == "wall") return WallCommand(args, c);
    if (command == "sky") return SkyCommand(args, c);
    if (command == "sky-maps") return SkyMapsCommand(args, c);
    *c.err << "velsorn: unknown command \"" << command << "\"\n\n" << kUsage;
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
