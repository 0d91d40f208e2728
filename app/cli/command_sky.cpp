// velsorn sky: the sky factors of listed measurement points, computed by 再計算 exactly as the
// window does, printed as the list (tab-separated) or as JSON; with a conforming building the
// comparison columns follow.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"
#include "app/cli/command_sky.h"
#include "app/window/sky_list_columns.h"
#include "core/file_check.h"
#include "core/limits.h"
#include "core/site_parameters.h"
#include "core/text.h"

namespace velsorn {

// Reads measurement points, puts them into the window's point list, has the form compute them and
// prints the same grid as text or JSON. Points stay text from input to grid; they are parsed only
// to be checked, so the output shows them as they were written. SkyCommand drives the form in a
// fixed order: options and selection, opening the drawing, the planned building, an optional
// conforming building, then the list and the calculation. The grid carries both the input and the
// results, and the printers take everything from it.
std::string ApplySkyMapOptions(const Options& o, TForm1& f) {
    if (const auto it = o.values.find("--scale"); it != o.values.end()) {
        double scale = 0;
        // Written as !(scale > 0) rather than scale <= 0 so that a NaN, for which every comparison
        // is false, is refused as well.
        if (!ParseNumber(it->second, scale) || !(scale > 0)) return "--scale needs a number above 0";
        f.Edit19.text = it->second;
    }
    if (const auto it = o.values.find("--type"); it != o.values.end()) {
        // 再計算 takes the larger map; the other radius only has to be smaller.
        if (it->second == "A" || it->second == "a") f.Edit21.text = "1";
        else if (it->second == "B" || it->second == "b") f.Edit15.text = "1";
        else return "--type needs A or B";
    }
    return "";
}

// Row 0 is left to the header, so three points need four rows and point k sits in row k + 1. A
// point without a name gets its row number, and one without a plane gets `plane`; values of its
// own win over both.
void ListSkyPoints(const std::vector<SkyListedPoint>& points, const std::string& plane, StringGrid& g) {
    g.SetRowCount(static_cast<int>(points.size()) + 1);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        g.SetCell(sky_list::kNumber, r, std::to_string(r));
        g.SetCell(sky_list::kX, r, points[k].x);
        g.SetCell(sky_list::kY, r, points[k].y);
        g.SetCell(sky_list::kName, r, points[k].name.empty() ? std::to_string(r) : points[k].name);
        g.SetCell(sky_list::kPlane, r, points[k].plane.empty() ? plane : points[k].plane);
    }
}

namespace {

const char* const kSkyUsage =
    "usage: velsorn sky DRAWING.dxf --points \"X,Y;X,Y;...\" | --points-file POINTS.csv [options]\n"
    "\n"
    "Prints the sky factor of every measurement point by the three area methods (計画: inscribed\n"
    "triangles, 適合: pushed-out triangles, AREA: the outline's polygon area) as the list of the\n"
    "window's 天空２ tab: one tab-separated line per point under a header line.\n"
    "\n"
    "options:\n"
    "  --points \"X,Y;...\"       measurement points in drawing coordinates\n"
    "  --points-file F.csv      one point a line: X,Y[,NAME[,PLANE]] (# comments, blank lines skipped)\n"
    "  --point-plane M          measurement plane height in metres for points without one (0)\n"
    "  --type A|B               the map whose radius is used (default: the larger, B)\n"
    "  --scale N                drawing scale denominator (200)\n"
    "  --select all|layer=NAME[,NAME...]             the planned building (default: all)\n"
    "  --conforming-select all|layer=NAME[,NAME...]  a conforming building to compare with: adds its\n"
    "                           factor (pushed-out triangles), the difference and 適合/不適合\n"
    "  --lat DEG[:MIN[:SEC]]    latitude (36)\n"
    "  --north DEG              true north, drawing angle (90 = up); the factors do not turn with it\n"
    "  --settings FILE.ini      read the settings from a file; the options given override it\n"
    "  --json                   print JSON instead of the list\n";

bool IsNumber(const std::string& text) {
    double v = 0;
    return ParseNumber(text, v);
}

// An empty field in the middle is kept, so "1,2,,5" has four fields and the plane stays in fourth
// place. An empty line gives no fields at all.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, ',')) out.push_back(Trim(f));
    // getline yields nothing after a final comma, so "1,2," would come out as two fields; the
    // empty third one is added here.
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

// "" or what is wrong with the point text `where` names.
std::string ReadPoint(const std::vector<std::string>& f, const std::string& where, SkyListedPoint& p) {
    if (f.size() < 2 || f.size() > 4) return where + ": a point needs X,Y[,NAME[,PLANE]]";
    double x = 0, y = 0, plane = 0;
    if (!ParseNumber(f[0], x) || !ParseNumber(f[1], y)) return where + ": X and Y must be numbers";
    if (!WithinCoordinateBound(x) || !WithinCoordinateBound(y))
        return where + ": the point lies too far out (a coordinate beyond 1e12 drawing units)";
    // An empty fourth field is allowed: `plane` stays 0 for the test below and p.plane stays
    // empty, which makes ListSkyPoints fill in the common height.
    if (f.size() == 4 && !f[3].empty() && !ParseNumber(f[3], plane))
        return where + ": the plane height must be a number";
    // The height is in metres and the bound in drawing units of a millimetre, hence the factor:
    // 1e9 m * 1000 = 1e12.
    if (!WithinCoordinateBound(static_cast<long double>(plane) * 1000))
        return where + ": the plane height lies too far out (beyond 1e9 m)";
    // The checked text is kept, not the parsed number, because the grid cells hold text.
    p.x = f[0];
    p.y = f[1];
    if (f.size() > 2) p.name = f[2];
    if (f.size() > 3) p.plane = f[3];
    return "";
}

}  // namespace

std::string ReadSkyPoints(const std::string& command, const Options& o, std::vector<SkyListedPoint>& points,
                          int& status) {
    // `status` has a meaning only when a message is returned; after a successful read it is still
    // 2 for a list or 1 for a file.
    status = 2;
    const auto list = o.values.find("--points");
    const auto file = o.values.find("--points-file");
    if ((list == o.values.end()) == (file == o.values.end()))
        return command + " needs --points or --points-file (one of them)";
    if (list != o.values.end()) {
        int k = 0;
        for (const std::string& item : SplitList(list->second, ';')) {
            SkyListedPoint p;
            const auto f = Fields(item);
            // A listed point is X,Y and nothing more, so ReadPoint's optional name and plane can
            // come only from a points file.
            if (f.size() != 2) return "--points: point " + std::to_string(k + 1) + " \"" + item + "\" needs X,Y";
            if (std::string e = ReadPoint(f, "--points: point " + std::to_string(k + 1), p); !e.empty()) return e;
            points.push_back(p);
            ++k;
        }
    } else {
        status = 1;
        if (const std::string why = UnreadableReason(file->second); !why.empty())
            return "cannot read the points file " + file->second + ": " + why;
        std::ifstream in(file->second);
        if (!in) return "cannot read the points file " + file->second;
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string t = Trim(line);
            if (t.empty() || t[0] == '#') continue;
            const auto f = Fields(t);
            // A first line of column names is no point.
            if (points.empty() && !f.empty() && !IsNumber(f[0]) && n == 1) continue;
            SkyListedPoint p;
            if (std::string e = ReadPoint(f, file->second + ":" + std::to_string(n), p); !e.empty()) return e;
            points.push_back(p);
        }
    }
    // Reached with no points when a file holds only comments, blank lines or a header.
    if (points.empty()) return command + ": no measurement points given";
    return "";
}

namespace {

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

// A cell that is empty or holds words becomes null, so a point without a result still gives valid
// JSON with the same keys.
std::string JsonNumber(const std::string& cell) { return IsNumber(cell) ? cell : "null"; }

void PrintJson(const StringGrid& g, bool compare, std::ostream& out) {
    using namespace sky_list;
    out << "[\n";
    for (int r = 1; r < g.row_count; ++r) {
        const auto cell = [&](int c) { return g.Cell(c, r); };
        out << "  {\"number\": " << Json(cell(kNumber)) << ", \"x\": " << JsonNumber(cell(kX))
            << ", \"y\": " << JsonNumber(cell(kY)) << ", \"name\": " << Json(cell(kName))
            << ", \"plane\": " << JsonNumber(cell(kPlane)) << ", \"planned\": " << JsonNumber(cell(kPlanned))
            << ", \"conforming\": " << JsonNumber(cell(kConforming)) << ", \"area\": " << JsonNumber(cell(kArea));
        if (compare)
            out << ", \"conforming_building\": " << JsonNumber(cell(kConformingBuilding))
                << ", \"difference\": " << JsonNumber(cell(kDifference)) << ", \"verdict\": " << Json(cell(kVerdict));
        // The status is read as the last column, since its index depends on how many columns the
        // grid has. The comma is left off after the last row: with row_count 3, row 1 gets one and
        // row 2 does not.
        out << ", \"status\": " << Json(cell(g.col_count - 1)) << "}" << (r + 1 < g.row_count ? "," : "") << "\n";
    }
    out << "]\n";
}

}  // namespace

int SkyCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kSkyUsage;
        return 0;
    }
    // A list of its own instead of kSiteOptionNames: this command writes no drawing or picture, so
    // -o and --picture are refused. ApplySiteOptions is given the same list later and must agree
    // with it.
    const std::vector<std::string> allowed = {"--points", "--points-file", "--point-plane",       "--type",
                                              "--scale",  "--select",      "--conforming-select", "--json",
                                              "--lat",    "--north",       "--settings"};
    if (std::string e = CheckAllowed(o, allowed); !e.empty()) return Fail(c, e, 2);
    if (o.positional.size() != 1) return Fail(c, "sky needs one drawing (velsorn sky --help)", 2);
    std::vector<SkyListedPoint> points;
    int status = 0;
    if (std::string e = ReadSkyPoints("sky", o, points, status); !e.empty()) return Fail(c, e, status);
    // Used only for points that bring no height of their own. It is checked here because the text
    // goes into the grid cells as it is.
    std::string plane = "0";
    if (const auto it = o.values.find("--point-plane"); it != o.values.end()) {
        if (!IsNumber(it->second)) return Fail(c, "--point-plane needs a height in metres", 2);
        plane = it->second;
    }

    // The window's messages and prompts go to the error stream, so the list stays clean.
    const auto settings = o.values.find("--settings");
    if (settings != o.values.end() && !std::filesystem::exists(settings->second))
        return Fail(c, "settings file not found: " + settings->second);
    std::ostringstream log;
    Session s(log, c.paths,
              settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    // Keeps the values that the options put into the form out of the settings file.
    s.save_settings = false;
    s.note = NotesTo(c);
    TForm1& f = s.form;
    if (std::string e = ApplySiteOptions(o, f, allowed); !e.empty()) return Fail(c, e, 2);
    if (std::string e = ApplySkyMapOptions(o, f); !e.empty()) return Fail(c, e, 2);
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    // A second option set whose --select carries the conforming choice, so that QueueSelection
    // serves both buildings.
    Options conforming;
    const auto conf = o.values.find("--conforming-select");
    if (conf != o.values.end()) {
        conforming.values["--select"] = conf->second;
        const std::string& how = conf->second;
        // Checked before the drawing is opened, which is why the result of the later
        // QueueSelection call is not looked at. "layer=" is six characters, so "layer=A,B" leaves
        // "A,B" to split, and a bare "layer=" is refused.
        if (how != "all" && (how.rfind("layer=", 0) != 0 || SplitList(how.substr(6), ',').empty()))
            return Fail(c, "--conforming-select needs all or layer=NAME[,NAME...]", 2);
    }
    if (std::string e = s.Open(o.positional[0]); !e.empty()) return Fail(c, e);

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);
    if (conf != o.values.end()) {
        // Queued only after AcquireBuilding has taken the planned building; queued earlier, the
        // two selections could be mixed up.
        QueueSelection(conforming, s);
        f.AcquireConformingClick();
        // Without edges there is nothing to compare with, and the output would silently lack the
        // comparison that was asked for.
        if (f.ConformingEdges.empty()) return Fail(c, "the conforming selection holds no building edges");
    }

    ListSkyPoints(points, plane, f.StringGrid1);
    StringGrid& g = f.StringGrid1;
    // Works on the rows just listed, so the list has to be filled and both buildings acquired
    // before this click.
    f.Button9Click();
    // Messages are passed on but do not end the command, since one point may fail while others
    // have results; the count at the end decides.
    for (const HeadlessUI::Message& m : s.ui.messages) *c.err << "velsorn: " << m.text << '\n';

    if (o.values.count("--json")) {
        PrintJson(g, !f.ConformingEdges.empty(), *c.out);
    } else {
        for (int r = 0; r < g.row_count; ++r) {
            for (int col = 0; col < g.col_count; ++col) *c.out << (col ? "\t" : "") << Trim(g.Cell(col, r));
            *c.out << '\n';
        }
    }
    // Each row with a planned factor adds 1. One measured point out of three is enough for status
    // 0; with none the command fails, but the list is already printed, so its status column can be
    // read.
    int measured = 0;
    for (int r = 1; r < g.row_count; ++r) measured += !g.Cell(sky_list::kPlanned, r).empty();
    if (measured == 0) return Fail(c, "no point could be measured (see the status column)");
    return 0;
}

}  // namespace velsorn
