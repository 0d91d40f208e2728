// velsorn sky-maps: the sky map of every listed measurement point drawn in a row from a given
// centre, as 一括 draws them, optionally with each map's area and position tables put under it.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/command_options.h"
#include "app/command_sky.h"
#include "app/session.h"
#include "core/site_parameters.h"
#include "host/output.h"

namespace velsorn {

namespace {

// Draws a row of sky maps by filling the window's form from the options and running its own
// drawing handler once for the whole list of points. Options are checked first, then the form is
// set, the drawing opened and the building acquired; the points go into the form's grid and the
// first centre is queued as an answer before the click. With tables, a callback stored in the form
// receives table block names and places each block, keeping a running height that starts afresh at
// each new map. The handler's messages are then passed on to the error stream and the result is
// saved.
const char* const kSkyMapsUsage =
    "usage: velsorn sky-maps DRAWING.dxf -o OUT.dxf --points \"X,Y;...\" | --points-file POINTS.csv\n"
    "                        --at X,Y [options]\n"
    "\n"
    "Draws the sky map of every measurement point, in a row from the centre --at to the right, as\n"
    "一括 does: the map with its scale marks, the projected building, its hatching and the result\n"
    "texts; with --tables also each map's triangles, corner marks, area table (求積表) and position\n"
    "table (建物位置確認表), put under the map.\n"
    "\n"
    "options:\n"
    "  --points \"X,Y;...\"       measurement points in drawing coordinates\n"
    "  --points-file F.csv      one point a line: X,Y[,NAME[,PLANE]] (# comments, blank lines skipped)\n"
    "  --at X,Y                 centre of the first map\n"
    "  --type A|B               the map type whose sizes are used (B)\n"
    "  --method area|plan|fit   area method: polyline area (AREA), inscribed triangles (計画) or\n"
    "                           pushed-out triangles (適合); default plan\n"
    "  --tables                 draw the triangles, marks and both tables (not with area)\n"
    "  --scale N                drawing scale denominator (200)\n"
    "  --point-plane M          measurement plane height in metres for points without one (0)\n"
    "  --select all|layer=NAME[,NAME...]  the building (default: all)\n"
    "  --lat DEG[:MIN[:SEC]]  latitude (36)          --north DEG  true north, drawing angle (90 = up)\n"
    "  --settings FILE.ini      read the settings from a file; the options given override it\n"
    "  --picture OUT.png|.svg|.pdf  also write a picture of the maps\n";

// Lowest and highest y and the leftmost x of a block's lines, circles and texts.
struct BlockBox {
    // These zeros mean nothing while empty is true; a block without measurable entities keeps them
    // and so has height 0.
    double left = 0, bottom = 0, top = 0;
    bool empty = true;
    void Add(double x, double y) {
        // The first point sets all three values. Without this the initial zeros would stay in the
        // box: points at y 5000 and 9000 would give a bottom of 0 instead of 5000.
        if (empty) left = x, bottom = top = y, empty = false;
        left = std::min(left, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

// Lines count with both ends. Texts count with their alignment point, and their width is not
// considered. Other entities do not enter the box.
BlockBox BoxOf(host::IBlock& block) {
    BlockBox b;
    for (int i = 0; i < block.Count(); ++i) {
        auto e = block.Item(i);
        if (auto* l = dynamic_cast<host::ILine*>(e.get())) {
            for (TAcadPoint p : {l->StartPoint(), l->EndPoint()}) b.Add(static_cast<double>(p.x), static_cast<double>(p.y));
        } else if (auto* t = dynamic_cast<host::IText*>(e.get())) {
            const TAcadPoint p = t->TextAlignmentPoint();
            // A text is given one height on either side of its alignment point, whichever way it
            // is aligned vertically: at y 1000 with height 300 it takes up 700 to 1300.
            b.Add(static_cast<double>(p.x), static_cast<double>(p.y) - t->Height());
            b.Add(static_cast<double>(p.x), static_cast<double>(p.y) + t->Height());
        }
    }
    return b;
}

// Puts a map's tables one under the other below its result texts, their left edge at the map's.
class TablesUnderTheMap {
public:
    // R and T are the map radius and text height already multiplied by the drawing scale, because
    // they are combined with drawing coordinates below. The form is kept by reference and must
    // outlive this object.
    TablesUnderTheMap(TForm1& form, double R, double T) : form_(form), R_(R), T_(T) {}
    bool operator()(const std::string& name) {
        auto doc = form_.Host.application->ActiveDocument();
        const TAcadPoint map = form_.IDPOINT2;
        // A changed centre means the row has moved on to the next map, so stacking starts again
        // from that map's own height; further tables of the same map skip this and continue below
        // the last one.
        if (!(map == map_)) {
            map_ = map;
            // The last result text stands 8.5 T under the map's lower text line.
            top_ = static_cast<double>(map.y) - 1.25 * R_ - 10 * T_;
        }
        const BlockBox box = BoxOf(*doc->Database()->Blocks()->Item(name));
        // Subtracting the box's corner moves the block's drawn corner, not its origin, to the
        // target. With map.x 0, R 10000 and box.left -500 the insertion x is -9500, which brings
        // the leftmost point to -10000, the map's left edge.
        const TAcadPoint at{map.x - R_ - box.left, top_ - box.top, 0};
        host::PlaceBlockAt(*doc, name, at, 0);
        // The next table starts below this one with a gap of two text heights: a box from -3000 to
        // 0 with T 300 lowers the top by 3600.
        top_ -= box.top - box.bottom + 2 * T_;
        return true;
    }

private:
    TForm1& form_;
    double R_, T_;
    // The NaN makes the first comparison with a real centre fail, since NaN equals nothing, so
    // top_ is set before its first use even for a map at 0,0.
    TAcadPoint map_{std::nan(""), 0, 0};
    double top_ = 0;
};

}  // namespace

int SkyMapsCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kSkyMapsUsage;
        return 0;
    }
    const std::vector<std::string> allowed = {"-o",     "--picture", "--select", "--settings",    "--lat",
                                              "--north", "--points", "--points-file", "--at",       "--type",
                                              "--method", "--tables", "--scale",  "--point-plane"};
    if (std::string e = CheckAllowed(o, allowed); !e.empty()) return Fail(c, e, 2);
    if (o.positional.size() != 1) return Fail(c, "sky-maps needs one drawing (velsorn sky-maps --help)", 2);
    if (!o.values.count("-o")) return Fail(c, "sky-maps needs -o OUT.dxf", 2);
    std::vector<SkyListedPoint> points;
    // A problem with the contents of a points file ends with status 1 as bad input, while a
    // message that begins with an option name, or any problem without a file, is a usage error
    // with status 2.
    if (std::string e = ReadSkyPoints("sky-maps", o, points); !e.empty())
        return Fail(c, e, o.values.count("--points-file") && e.rfind("--", 0) != 0 ? 1 : 2);
    const auto at_text = o.values.find("--at");
    double ax = 0, ay = 0, az = 0;
    if (at_text == o.values.end() || !ParsePointText(at_text->second, ax, ay, az))
        return Fail(c, "sky-maps needs --at X,Y (the centre of the first map)", 2);
    // 1 stands for type B and 0 for type A; every later choice between paired form fields tests
    // this value.
    int typ = 1;
    if (const auto it = o.values.find("--type"); it != o.values.end()) {
        if (it->second == "A" || it->second == "a") typ = 0;
        else if (it->second != "B" && it->second != "b") return Fail(c, "--type needs A or B", 2);
    }
    int method = 1;
    if (const auto it = o.values.find("--method"); it != o.values.end()) {
        // The order of the names matters: the position found here becomes the index of
        // RadioGroup2, so "fit" gives 2.
        const std::vector<std::string> names = {"area", "plan", "fit"};
        const auto found = std::find(names.begin(), names.end(), it->second);
        if (found == names.end()) return Fail(c, "--method needs area, plan or fit", 2);
        method = static_cast<int>(found - names.begin());
    }
    const bool tables = o.values.count("--tables") > 0;
    if (tables && method == 0) return Fail(c, "--tables goes with --method plan or fit (AREA has no triangles)", 2);
    std::string plane = "0";
    if (const auto it = o.values.find("--point-plane"); it != o.values.end()) {
        double m = 0;
        // The number is parsed just to check it; the text goes on to the grid as it was typed.
        if (!ParseNumber(it->second, m)) return Fail(c, "--point-plane needs a height in metres", 2);
        plane = it->second;
    }
    const auto settings = o.values.find("--settings");
    if (settings != o.values.end() && !std::filesystem::exists(settings->second))
        return Fail(c, "settings file not found: " + settings->second);

    // Takes the session's own output, which is not printed from here; the messages of the drawing
    // run are written to the error stream instead.
    std::ostringstream chatter;
    Session s(chatter, c.paths,
              settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    s.save_settings = false;
    s.export_picture = c.export_picture;
    TForm1& f = s.form;
    if (std::string e = ApplySiteOptions(o, f, allowed); !e.empty()) return Fail(c, e, 2);
    if (const auto it = o.values.find("--scale"); it != o.values.end()) {
        double scale = 0;
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // numbers.
        if (!ParseNumber(it->second, scale) || !(scale > 0)) return Fail(c, "--scale needs a number above 0", 2);
        f.Edit19.text = it->second;
    }
    // Setting the index alone does not run the handler, so the click is made explicitly, as a
    // user's choice would do.
    f.RadioGroup2.index = method;
    f.RadioGroup2Click();
    (typ ? f.CheckBox6 : f.CheckBox3).checked = tables;
    (typ ? f.CheckBox7 : f.CheckBox5).checked = tables;
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = s.Open(o.positional[0]); !e.empty()) return Fail(c, e);

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);

    ListSkyPoints(points, plane, f.StringGrid1);
    const SiteParameters site = ReadSiteParameters(f.ReadSiteInputs());
    const double radius = typ ? site.radius_b : site.radius_a, text = typ ? site.text_b : site.text_a;
    if (tables) {
        // The tables stand under their map: the row needs room for the wider position table.
        Edit& pitch = typ ? f.Edit40 : f.Edit8;
        // The row pitch can grow but not fall below the entered one. With pitch 110, radius 50 and
        // text 3 the candidates are 110, 118 and 114, so 118 is used. These are sizes before
        // scaling, unlike those given to the table placer.
        const double wanted = std::max({typ ? site.pitch_b : site.pitch_a, 2 * radius + 6 * text, 38 * text});
        // Rounding up before the cast keeps the field a whole number without losing room: 117.2
        // becomes "118".
        pitch.text = std::to_string(static_cast<long long>(std::ceil(wanted)));
        f.SkyTablePlace = TablesUnderTheMap(f, radius * site.scale, text * site.scale);
    }
    s.interaction->AnswerPoint({ax, ay, 0});
    // Remembers where the list ends now, so that messages from opening the drawing or acquiring
    // the building are not repeated as results of this run.
    const std::size_t before = s.ui.messages.size();
    f.Button18Click(typ ? "Button24" : "Button18");
    for (std::size_t i = before; i < s.ui.messages.size(); ++i) *c.err << "velsorn: " << s.ui.messages[i].text << '\n';
    *c.err << "drew " << points.size() << " sky map" << (points.size() == 1 ? "" : "s") << '\n';
    CommandContext quiet = c;
    return WriteResult(o, s, quiet);
}

}  // namespace velsorn
