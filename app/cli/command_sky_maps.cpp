// velsorn sky-maps: the sky map of every listed measurement point drawn in a row from a given
// centre, as 一括 draws them, optionally with each map's area and position tables put under it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"
#include "app/cli/command_sky.h"
#include "app/script/session.h"
#include "app/window/sky_list_columns.h"
#include "core/site_parameters.h"
#include "host/output.h"

namespace velsorn {

namespace {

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
    "  --conforming-select all|layer=NAME[,NAME...]  a conforming building to compare with (PDF list)\n"
    "  --settings FILE.ini      read the settings from a file; the options given override it\n"
    "  --picture OUT.pdf        also write the maps as a book: a first page listing every point with\n"
    "                           its factors, then one page per point with its map and tables at the\n"
    "                           drawing scale on A4 or A3 (reduced, and saying so, when neither holds\n"
    "                           them); OUT.png or OUT.svg writes one picture of all the maps instead\n"
    "  --paper A3|A4  --dpi N   the paper (A3) and PNG resolution (200) of a PNG or SVG picture\n";

// Lowest and highest y and the leftmost and rightmost x of a block's lines and texts.
struct BlockBox {
    double left = 0, right = 0, bottom = 0, top = 0;
    // True until the first point is added; the four zeros above mean nothing while it is set.
    bool empty = true;
    void Add(double x, double y) {
        // The first point sets all four sides. Without this, a block lying around (5000, 3000)
        // would get a box reaching back to the origin. The commas keep all three assignments under
        // the one "if".
        if (empty) left = right = x, bottom = top = y, empty = false;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

// Measures lines and texts only and passes over any other entity. A block without either gives a
// box of zeros with "empty" still set.
BlockBox BoxOf(host::IBlock& block) {
    BlockBox b;
    for (int i = 0; i < block.Count(); ++i) {
        auto e = block.Item(i);
        if (auto* l = dynamic_cast<host::ILine*>(e.get())) {
            for (TAcadPoint p : {l->StartPoint(), l->EndPoint()})
                b.Add(static_cast<double>(p.x), static_cast<double>(p.y));
        } else if (auto* t = dynamic_cast<host::IText*>(e.get())) {
            // The point may lie at the foot, middle or top of the text, so a full height is
            // allowed both above and below it: height 250 at y 1000 counts as 750 to 1250. The
            // text's width is not counted.
            const TAcadPoint p = t->TextAlignmentPoint();
            b.Add(static_cast<double>(p.x), static_cast<double>(p.y) - t->Height());
            b.Add(static_cast<double>(p.x), static_cast<double>(p.y) + t->Height());
        }
    }
    return b;
}

// The drawing windows of the tables put under each map, by the x of the map's centre.
using PlacedTables = std::vector<std::pair<double, std::vector<WorldWindow>>>;

// Puts a map's tables one under the other below its result texts, their left edge at the map's.
class TablesUnderTheMap {
public:
    // placed: the drawing window of each table put, in the order of the maps.
    TablesUnderTheMap(TForm1& form, double R, double T, std::shared_ptr<PlacedTables> placed)
        : form_(form), R_(R), T_(T), placed_(std::move(placed)) {}
    // Called with the block name of one table at a time. The tables of a map are recognised by the
    // unchanged centre in IDPOINT2; a new centre starts a new stack and a new entry in the list.
    // It returns true on each call.
    bool operator()(const std::string& name, const std::string& /*what*/) {
        auto doc = form_.Host.application->ActiveDocument();
        const TAcadPoint map = form_.IDPOINT2;
        if (!(map == map_)) {
            map_ = map;
            // The last result text stands 8.5 T under the map's lower text line.
            top_ = static_cast<double>(map.y) - 1.25 * R_ - 10 * T_;
            placed_->emplace_back(static_cast<double>(map.x), std::vector<WorldWindow>{});
        }
        const BlockBox box = BoxOf(*doc->Database()->Blocks()->Item(name));
        // Shifts the block so that its box, not its base point, lands in place: the left side at
        // the map's left edge and the top at top_. With top_ at -17500 and a box top of 200, the
        // block goes in at y = -17700.
        const TAcadPoint at{map.x - R_ - box.left, top_ - box.top, 0};
        host::PlaceBlockAt(*doc, name, at, 0);
        const double x = static_cast<double>(at.x), y = static_cast<double>(at.y);
        // The recorded window is the table's box with a margin of T at the sides and below and of
        // T/2 above.
        placed_->back().second.push_back(
            {x + box.left - T_, y + box.bottom - T_, x + box.right + T_, y + box.top + T_ / 2});
        // The next table starts 2 T below this one. Less the margin T under this window and T/2
        // over the next, T/2 stays free between them, so a page of the book does not show a strip
        // of the neighbouring table.
        top_ -= box.top - box.bottom + 2 * T_;
        return true;
    }

private:
    TForm1& form_;
    double R_, T_;
    // Shared with SkyMapsCommand, because this object is handed over to the form's SkyTablePlace
    // and the caller reads the windows through its own pointer afterwards.
    std::shared_ptr<PlacedTables> placed_;
    // NaN is equal to nothing, so the first map counts as a new one even when its centre is at the
    // origin.
    TAcadPoint map_{std::nan(""), 0, 0};
    double top_ = 0;
};

// Upper and lower case count alike, so BOOK.PDF is a book too. The cast to unsigned char is needed
// because std::tolower is undefined for negative values, which bytes of non-ASCII names can be.
bool EndsWithPdf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == ".pdf";
}

// The pages of the book: each point's map zone (the map and its result texts) and its tables.
SkyMapBook BookOf(TForm1& f, const std::string& drawing_name, int typ, double ax, double ay, double step, double R,
                  double T, const PlacedTables& tables) {
    // Needs the grid after Button9Click, since the headings and the summary quote its factors, and
    // the same ax, ay, step, R and T the maps were drawn with, since the windows are computed from
    // them and not looked up in the drawing.
    SkyMapBook book;
    book.sheet = SheetOfSkyMaps(f, drawing_name, typ, f.SkyMapRows);
    book.scale = ReadSiteParameters(f.ReadSiteInputs()).scale;
    const StringGrid& g = f.StringGrid1;
    for (int c = 0; c < g.col_count; ++c) book.summary_header.push_back(g.Cell(c, 0));
    for (int r = 1; r < g.row_count; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < g.col_count; ++c) row.push_back(g.Cell(c, r));
        book.summary_rows.push_back(row);
        if (r == 1 && !f.SkyVerdict.limits.empty()) book.summary_verdicts = f.SkyVerdict.Lines();
        // The centre follows from the list row, not from a count of the maps drawn: with ax = 0
        // and a step of 30000, row 3 is at 60000.
        const double cx = ax + (r - 1) * step;
        SkyMapPage page;
        page.heading = "測定点 " + g.Cell(sky_list::kName, r) + " (" + g.Cell(sky_list::kX, r) + ", " +
                       g.Cell(sky_list::kY, r) + ")";
        if (!g.Cell(sky_list::kPlanned, r).empty()) page.heading += "  天空率 " + g.Cell(sky_list::kPlanned, r) + " %";
        // Compared with a conforming building: its factor and the verdict.
        if (g.col_count > sky_list::kVerdict + 1 && !g.Cell(sky_list::kVerdict, r).empty())
            page.heading +=
                "  適合建物 " + g.Cell(sky_list::kConformingBuilding, r) + " %  " + g.Cell(sky_list::kVerdict, r);
        else page.heading += "  " + g.Cell(g.col_count - 1, r);
        // Normally half the pitch, so that neighbouring windows just meet, but never less than 1.3
        // R. With R = 10000, a step of 30000 gives 15000, while a step of 24000 gives 13000
        // instead of 12000.
        const double half = std::max(step / 2, 1.3 * R);
        // The lower edge is the same expression from which TablesUnderTheMap starts its stack. The
        // two have to change together, or the page would cut off result texts or show part of a
        // table twice.
        page.pieces.push_back({cx - half, ay - 1.25 * R - 10 * T, cx + half, ay + 1.6 * R});
        // A point without sky has no tables, so the maps and the tables are matched by place.
        for (const auto& [x, windows] : tables)
            if (std::fabs(x - cx) < step / 2) page.pieces.insert(page.pieces.end(), windows.begin(), windows.end());
        book.pages.push_back(page);
    }
    return book;
}

}  // namespace

// Checks the options and fills the form, then opens the drawing and acquires the building, with
// the conforming one after it if asked for. The point list is filled and the centre answered in
// advance, so that Button18Click can draw the row without a user. Button9Click then computes the
// factors for the messages and the book. The drawing is written before the book.
int SkyMapsCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kSkyMapsUsage;
        return 0;
    }
    const std::vector<std::string> allowed = {"-o",         "--picture",     "--select",
                                              "--settings", "--lat",         "--north",
                                              "--points",   "--points-file", "--at",
                                              "--type",     "--method",      "--tables",
                                              "--scale",    "--point-plane", "--conforming-select",
                                              "--paper",    "--dpi"};
    if (std::string e = CheckAllowed(o, allowed); !e.empty()) return Fail(c, e, 2);
    if (o.positional.size() != 1) return Fail(c, "sky-maps needs one drawing (velsorn sky-maps --help)", 2);
    if (!o.values.count("-o")) return Fail(c, "sky-maps needs -o OUT.dxf", 2);
    std::vector<SkyListedPoint> points;
    int status = 0;
    if (std::string e = ReadSkyPoints("sky-maps", o, points, status); !e.empty()) return Fail(c, e, status);
    const auto at_text = o.values.find("--at");
    double ax = 0, ay = 0, az = 0;
    if (at_text == o.values.end() || !ParsePointText(at_text->second, ax, ay, az))
        return Fail(c, "sky-maps needs --at X,Y (the centre of the first map)", 2);
    // 0 stands for type A and 1 for type B. Below it picks the matching one of each pair of
    // fields, check boxes and sizes.
    int typ = 1;
    if (const auto it = o.values.find("--type"); it != o.values.end()) {
        if (it->second == "A" || it->second == "a") typ = 0;
        else if (it->second != "B" && it->second != "b") return Fail(c, "--type needs A or B", 2);
    }
    int method = 1;
    if (const auto it = o.values.find("--method"); it != o.values.end()) {
        // The position in this list becomes the index of RadioGroup2, so the order has to follow
        // the order of its buttons.
        const std::vector<std::string> names = {"area", "plan", "fit"};
        const auto found = std::find(names.begin(), names.end(), it->second);
        if (found == names.end()) return Fail(c, "--method needs area, plan or fit", 2);
        method = static_cast<int>(found - names.begin());
    }
    const bool tables = o.values.count("--tables") > 0;
    if (tables && method == 0) return Fail(c, "--tables goes with --method plan or fit (AREA has no triangles)", 2);
    // Kept as text because it goes into the grid's cells as typed; the parsed value only proves
    // that it is a number. Heights of zero and below are accepted.
    std::string plane = "0";
    if (const auto it = o.values.find("--point-plane"); it != o.values.end()) {
        double m = 0;
        if (!ParseNumber(it->second, m)) return Fail(c, "--point-plane needs a height in metres", 2);
        plane = it->second;
    }
    const auto settings = o.values.find("--settings");
    if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);

    std::ostringstream chatter;
    Session s(chatter, c.paths,
              settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    s.save_settings = false;
    s.export_picture = c.export_picture;
    TForm1& f = s.form;
    if (std::string e = ApplySiteOptions(o, f, allowed); !e.empty()) return Fail(c, e, 2);
    if (const auto it = o.values.find("--scale"); it != o.values.end()) {
        double scale = 0;
        if (!ParseNumber(it->second, scale) || !(scale > 0)) return Fail(c, "--scale needs a number above 0", 2);
        f.Edit19.text = it->second;
    }
    // The handler is called by hand after the index is set. The table boxes are set after it, so
    // that they end up as --tables asks whatever the handler does.
    f.RadioGroup2.index = method;
    f.RadioGroup2Click();
    (typ ? f.CheckBox6 : f.CheckBox3).checked = tables;
    (typ ? f.CheckBox7 : f.CheckBox5).checked = tables;
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    const auto conf = o.values.find("--conforming-select");
    // Only the form of the option is tested here, to report a mistake before the drawing is
    // opened. The selection itself is queued later, because the planned building's answer has to
    // be used up first.
    if (conf != o.values.end()) {
        const std::string& how = conf->second;
        if (how != "all" && (how.rfind("layer=", 0) != 0 || SplitList(how.substr(6), ',').empty()))
            return Fail(c, "--conforming-select needs all or layer=NAME[,NAME...]", 2);
    }
    const auto picture = o.values.find("--picture");
    const bool book = picture != o.values.end() && EndsWithPdf(picture->second);
    if (book && !c.export_sky_book) return Fail(c, "PDF books are not available in this program");
    if (book && (o.values.count("--paper") || o.values.count("--dpi")))
        return Fail(c, "--paper and --dpi size a PNG or SVG picture; the PDF book takes A4 or A3 for each page", 2);
    if (std::string e = s.Open(o.positional[0]); !e.empty()) return Fail(c, e);
    // Nothing is undone in a one-shot run, and an undo step would copy the whole row of maps.
    s.cad->document()->max_undo_steps = 0;

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);
    if (conf != o.values.end()) {
        // A fresh set of options holding only --select, so QueueSelection takes the conforming
        // layers and nothing of the planned building's selection.
        Options conforming;
        conforming.values["--select"] = conf->second;
        QueueSelection(conforming, s);
        f.AcquireConformingClick();
        // An empty conforming building is an error, as the comparison asked for would otherwise be
        // missing from the result.
        if (f.ConformingEdges.empty()) return Fail(c, "the conforming selection holds no building edges");
    }

    // Has to come before the drawing and the factors, which both work through the rows of this
    // grid.
    ListSkyPoints(points, plane, f.StringGrid1);
    const SiteParameters site = ReadSiteParameters(f.ReadSiteInputs());
    // Sizes on paper. Multiplied by the scale they become drawing units, which is what
    // TablesUnderTheMap and BookOf expect.
    const double radius = typ ? site.radius_b : site.radius_a, text = typ ? site.text_b : site.text_a;
    // A reference to the form's own field, so that a pitch written here is the one the maps are
    // drawn with.
    Edit& pitch = typ ? f.Edit40 : f.Edit8;
    auto placed = std::make_shared<PlacedTables>();
    if (tables) {
        // The tables stand under their map: the row needs room for the wider position table.
        const double wanted = std::max({typ ? site.pitch_b : site.pitch_a, 2 * radius + 6 * text, 38 * text});
        // Rounded up so that the room is not cut short. With pitch 120, radius 50 and text 3.25
        // the candidates are 120, 119.5 and 123.5, and the field gets 124.
        pitch.text = std::to_string(static_cast<long long>(std::ceil(wanted)));
        f.SkyTablePlace = TablesUnderTheMap(f, radius * site.scale, text * site.scale, placed);
    }
    // Read back from the field and not taken from the calculation above, so that the book uses the
    // pitch of the drawn row with and without --tables.
    double pitch_mm = 0;
    ParseNumber(pitch.text, pitch_mm);
    // The centre has to be waiting before Button18Click asks for it.
    s.interaction->AnswerPoint({ax, ay, 0});
    const std::size_t before = s.ui.messages.size();
    f.Button18Click(typ ? "Button24" : "Button18");
    for (std::size_t i = before; i < s.ui.messages.size(); ++i) *c.err << "velsorn: " << s.ui.messages[i].text << '\n';
    // Holds the list rows whose map was drawn. Fewer than the points is reported but still counts
    // as a result; only none at all ends the run.
    const std::size_t drawn = f.SkyMapRows.size();
    *c.err << "drew " << drawn;
    if (drawn != points.size()) *c.err << " of " << points.size();
    *c.err << " sky map" << (points.size() == 1 ? "" : "s") << '\n';
    // No map at all (every point refused) is no result, whatever the list says.
    if (drawn == 0) return 1;

    // The factors of the same points, as 再計算 lists them: for the book, and to name the points
    // whose map has nothing to measure.
    f.Button9Click();
    const StringGrid& g = f.StringGrid1;
    for (int r = 1; r < g.row_count; ++r)
        if (g.Cell(sky_list::kPlanned, r).empty()) {
            // Without a factor, the last column carries the reason. The name hides the outer exit
            // status within this loop, so the exit status is left as it was.
            const std::string& status = g.Cell(g.col_count - 1, r);
            *c.err << "velsorn: point " << r << " (" << g.Cell(sky_list::kX, r) << ", " << g.Cell(sky_list::kY, r)
                   << "): " << status;
            // A point without a map says only why; the others' maps show their open sky.
            if (std::find(f.SkyMapRows.begin(), f.SkyMapRows.end(), r) != f.SkyMapRows.end())
                *c.err << " - its sky map has no sky to measure";
            *c.err << '\n';
        }
    // Without a book, WriteResult gets the options as typed, including a --picture for PNG or SVG.
    if (!book) return WriteResult(o, s, c);

    // The book is written separately below, so WriteResult must not see --picture and take the
    // .pdf for an ordinary picture.
    Options without_picture = o;
    without_picture.values.erase("--picture");
    if (const int status = WriteResult(without_picture, s, c); status != 0) return status;
    // A pitch of 124 at scale 200 becomes a step of 24800. The list of tables is simply empty when
    // --tables was not given.
    const SkyMapBook pages = BookOf(f, s.cad->document()->name(), typ, ax, ay, pitch_mm * site.scale,
                                    radius * site.scale, text * site.scale, *placed);
    // A value returned here is the error text. The drawing has been written by then and stays.
    if (const auto error = c.export_sky_book(s.drawing(), pages, picture->second)) return Fail(c, *error);
    *c.out << "wrote " << picture->second << '\n';
    return 0;
}

}  // namespace velsorn
