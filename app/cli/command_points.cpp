// velsorn points: the shadow times at chosen points of a drawing's site, printed as the grid of
// the specific-point tab (TSV or JSON) and, with -o, written into the drawing as the table block.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"
#include "core/file_check.h"
#include "core/limits.h"
#include "core/text.h"

namespace velsorn {
namespace {

// Turns points from the command line or a CSV into TTempPoint records, hands them to the window's
// form and prints what the form holds after its calculation. The readers and option appliers
// return an empty string for success or the text of the problem, which PointsCommand passes to
// Fail. The form is the shared state: options fill its controls, the button handlers work on them,
// and the two printers only read. The order matters: controls first, then the drawing, the
// building, the points, the calculation and last the table block.
const char* const kPointsUsage =
    "usage: velsorn points DRAWING.dxf (--points \"X,Y;X,Y;...\" [--names A,B,...] | --points-file FILE.csv)\n"
    "                      [--step 10|30|60] [--fine] [--point-plane M] [--json]\n"
    "                      [-o OUT.dxf [--place X,Y]] [site options]\n\n"
    "Prints the shadow time of each point between the start and the end hour, with up to three\n"
    "entry and exit times, as the specific-point grid shows them (tab-separated, the grid's header\n"
    "first; --json gives the totals and every stay in the shadow). Points that coincide give one\n"
    "row; rows are sorted along the longer spread of the points. A point CSV holds x,y[,name] per\n"
    "line, a header line is allowed. With -o the table is also written into the drawing on the\n"
    "specific-point layer (SORN_NINI), placed at --place (0,0), and the drawing saved as OUT.dxf.\n\n"
    "  --step 10|30|60  evaluation step in seconds (30)   --fine  a tenth of the step\n"
    "  --point-plane M  height of the plane of the points in metres (0)\n";

// "x,y" or "x,y,name" into a point record; false when x and y are no numbers.
bool ParsePointLine(const std::string& line, TTempPoint& p) {
    // Splits at the first two commas only, so a name may hold commas itself: "1,2,A,B" gives x 1,
    // y 2 and the name "A,B".
    const auto c1 = line.find(',');
    if (c1 == std::string::npos) return false;
    const auto c2 = line.find(',', c1 + 1);
    double x = 0, y = 0;
    if (!ParseNumber(line.substr(0, c1), x)) return false;
    // Without a second comma y runs to the end of the line. With one, "12,34,A" has c1 = 2 and c2
    // = 5, so y is the 5 - 2 - 1 = 2 characters "34".
    if (!ParseNumber(line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1), y)) return false;
    p.pt = {x, y, 0};
    p.Name = c2 == std::string::npos ? "" : Trim(line.substr(c2 + 1));
    return true;
}

// What the command says of a point beyond the coordinate bound (kept with the shadow arithmetic).
const char* const kPointTooFar = "the point lies too far out (a coordinate beyond 1e12 drawing units)";

// Testing x and y is enough, since ParsePointLine sets z to 0.
bool WithinBound(const TTempPoint& p) { return WithinCoordinateBound(p.pt.x) && WithinCoordinateBound(p.pt.y); }

// A bad line ends the reading at once, and the points before it stay in the vector, so `points`
// counts only when "" comes back.
std::string ReadPointsFile(const std::string& file, std::vector<TTempPoint>& points) {
    if (const std::string why = UnreadableReason(file); !why.empty())
        return "cannot read the points file " + file + ": " + why;
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read the points file " + file;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A UTF-8 byte order mark would otherwise reach ParseNumber as part of the first x, and a
        // first line that does not parse is skipped as a header, so its point would be lost.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        line = Trim(line);
        // Blank lines are skipped but still counted, so the number in a message is the line's
        // place in the file.
        if (line.empty()) continue;
        TTempPoint p;
        if (!ParsePointLine(line, p)) {
            if (number == 1) continue;  // a header
            return file + ":" + std::to_string(number) + ": not a point (x,y[,name]): " + line;
        }
        if (!WithinBound(p)) return file + ":" + std::to_string(number) + ": " + kPointTooFar + ": " + line;
        points.push_back(p);
    }
    if (points.empty()) return file + ": no points";
    return "";
}

// The points of --points or --points-file; "" or what is wrong, with `status` 1 for a bad file
// and 2 for a usage error.
std::string ReadPointsOption(const Options& o, std::vector<TTempPoint>& points, int& status) {
    status = 2;
    const auto list = o.values.find("--points");
    const auto file = o.values.find("--points-file");
    // The two tests are equal when both options are missing and also when both are given, so
    // exactly one of them must be there.
    if ((list == o.values.end()) == (file == o.values.end())) return "points needs --points or --points-file";
    if (file != o.values.end()) {
        if (o.values.count("--names")) return "--names goes with --points (a points file names its points)";
        status = 1;
        return ReadPointsFile(file->second, points);
    }
    int k = 0;
    for (const std::string& item : SplitList(list->second, ';')) {
        TTempPoint p;
        ++k;
        if (!ParsePointLine(Trim(item), p)) return "--points: not a point (X,Y): " + item;
        if (!WithinBound(p)) return "--points: point " + std::to_string(k) + ": " + kPointTooFar + ": " + item;
        points.push_back(p);
    }
    if (points.empty()) return "--points needs X,Y;X,Y;...";
    if (const auto names = o.values.find("--names"); names != o.values.end()) {
        const std::vector<std::string> given = SplitList(names->second, ',');
        if (given.size() > points.size()) return "--names: more names than points";
        // Names go to the points in order and may run out early: three points with --names A,B
        // become A, B and, through the numbering in PointsCommand, 3.
        for (std::size_t i = 0; i < given.size(); ++i) points[i].Name = given[i];
    }
    return "";
}

std::string ApplyPointOptions(const Options& o, TForm1& f) {
    if (const auto it = o.values.find("--step"); it != o.values.end()) {
        // The radio group holds a position, not seconds: 30 becomes index 1. Without --step the
        // group keeps the index it already has.
        const std::map<std::string, int> steps = {{"10", 0}, {"30", 1}, {"60", 2}};
        const auto step = steps.find(it->second);
        if (step == steps.end()) return "--step needs 10, 30 or 60";
        f.RadioGroup3.index = step->second;
    }
    // Set in both directions, so a missing --fine clears the box, whereas a missing --step or
    // --point-plane leaves its control as it was.
    f.CheckBox2.checked = o.values.count("--fine") > 0;
    if (const auto it = o.values.find("--point-plane"); it != o.values.end()) f.Edit6.text = it->second;
    return "";
}

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') out += '\\', out += ch;
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += ch;
    }
    return out + "\"";
}

void PrintTable(const TForm1& f, std::ostream& out) {
    const StringGrid& g = f.StringGrid2;
    for (int r = 0; r < g.row_count; ++r) {
        // Row 0 is the header and is printed in any case; a later row without an x or a y holds no
        // point and is left out.
        if (r > 0 && (g.Cell(1, r).empty() || g.Cell(2, r).empty())) continue;
        for (int c = 0; c < g.col_count; ++c) out << (c ? "\t" : "") << g.Cell(c, r);
        out << '\n';
    }
}

void PrintJson(const TForm1& f, std::ostream& out) {
    const StringGrid& g = f.StringGrid2;
    const PointTimes& t = f.TokuteiTimes;
    out << "{\"step_seconds\": " << t.samples.step_minutes * 60 << ", \"samples\": " << t.samples.n
        << ", \"point_plane_m\": " << JsonText(f.Edit6.text) << ", \"points\": [";
    for (std::size_t i = 0; i < f.TokuteiRows.size(); ++i) {
        // TokuteiRows links the two sources: entry i is the grid row of t.points[i]. Use r for
        // grid cells and i for the times, as the two differ at least by the header row.
        const int r = f.TokuteiRows[i];
        // Number, x and y go out bare as JSON numbers, while name and total are quoted. The
        // seconds are samples times step: a count of 120 at 0.5 minutes gives 120 * 0.5 * 60 =
        // 3600. Rounding to thousandths removes the noise of steps that have no exact binary
        // value.
        out << (i ? "," : "") << "\n  {\"no\": " << g.Cell(0, r) << ", \"x\": " << g.Cell(1, r)
            << ", \"y\": " << g.Cell(2, r) << ", \"name\": " << JsonText(g.Cell(3, r))
            << ", \"total\": " << JsonText(g.Cell(4, r))
            << ", \"shadow_seconds\": " << std::round(t.points[i].count * t.samples.step_minutes * 60 * 1000) / 1000
            << ", \"intervals\": [";
        const auto intervals = PointIntervalTexts(t, i);
        for (std::size_t k = 0; k < intervals.size(); ++k)
            out << (k ? ", " : "") << "[" << JsonText(intervals[k][0]) << ", " << JsonText(intervals[k][1]) << "]";
        out << "]}";
    }
    out << "\n]}\n";
}

}  // namespace

int PointsCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kPointsUsage << '\n' << kSiteOptions;
        return 0;
    }
    if (o.positional.size() != 1) return Fail(c, "points needs one drawing (velsorn points --help)", 2);
    const auto settings = o.values.find("--settings");
    if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);

    // The session's own chatter (command line, prompts) stays out of the printed table.
    std::ostringstream chatter;
    Session s(chatter, c.paths,
              settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    // The options below overwrite controls of the form; with saving off, those one-time values do
    // not end up in the user's settings file.
    s.save_settings = false;
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    // A copy of the shared list, so the names added here are accepted by this command alone.
    auto allowed = kSiteOptionNames;
    for (const char* name :
         {"--points", "--points-file", "--names", "--step", "--fine", "--point-plane", "--json", "--place"})
        allowed.push_back(name);
    if (std::string e = ApplySiteOptions(o, s.form, allowed); !e.empty()) return Fail(c, e, 2);
    if (std::string e = ApplyPointOptions(o, s.form); !e.empty()) return Fail(c, e, 2);
    TAcadPoint place{0, 0, 0};
    if (const auto it = o.values.find("--place"); it != o.values.end()) {
        double x = 0, y = 0, z = 0;
        if (!ParsePointText(it->second, x, y, z)) return Fail(c, "--place needs X,Y", 2);
        place = {x, y, z};
    }
    if (o.values.count("--place") && !o.values.count("-o")) return Fail(c, "--place goes with -o OUT.dxf", 2);
    std::vector<TTempPoint> points;
    int status = 0;
    if (std::string e = ReadPointsOption(o, points, status); !e.empty()) return Fail(c, e, status);
    // Options and points are dealt with before Open, so a usage error ends the command before the
    // drawing is read.
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = s.Open(o.positional[0]); !e.empty()) return Fail(c, e);

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);
    // Unnamed points take their place in the input, counted from 1, before the form receives them.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].Name.empty()) points[i].Name = std::to_string(i + 1);
    s.form.Outline.TempPoints = points;
    s.form.TempPointsToSG(1);
    // The click reports trouble only through the message list. Comparing with the count taken here
    // keeps messages from opening the drawing from being mistaken for a failed calculation.
    const std::size_t messages = s.ui.messages.size();
    s.form.Button23Click();
    if (s.ui.messages.size() > messages) return Fail(c, s.ui.messages.back().text);

    if (o.values.count("--json")) PrintJson(s.form, *c.out);
    else PrintTable(s.form, *c.out);
    if (!o.values.count("-o")) return 0;

    // The insertion point must be waiting before the click, because the handler asks for it while
    // it runs and no user is there to answer.
    s.interaction->AnswerInsertion(place);
    s.form.Button15Click();
    // The earlier count still serves: the first check returned if it had been passed, so a higher
    // one now comes from this click.
    if (s.ui.messages.size() > messages) return Fail(c, s.ui.messages.back().text);
    // The files written are reported beside the table, not inside it.
    CommandContext quiet = c;
    quiet.out = c.err;
    return WriteResult(o, s, quiet);
}

}  // namespace velsorn
