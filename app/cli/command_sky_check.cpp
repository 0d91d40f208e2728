// velsorn sky-check: the sky-factor check from the site alone. The window's 天空率チェック places
// the measurement points, draws each limit's conforming building and runs 再計算 against it; the
// command prints the comparison, saves the drawing and, asked for, writes the sky-map book.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"
#include "app/cli/command_sky.h"
#include "app/script/session.h"
#include "app/window/sky_list_columns.h"
#include "core/site_parameters.h"
#include "regulation/site.h"
#include "regulation/sky_envelope.h"
#include "sky/sky_factor.h"

namespace velsorn {

namespace {

// Returned only at the very end, after the list, the drawing and any book are out, so a script can
// tell a finished check with a bad result (3) from a run that failed (1) or was called wrongly
// (2).
constexpr int kDoesNotComply = 3;

const char* const kSkyCheckUsage =
    "usage: velsorn sky-check DRAWING.dxf --site layer=SITE -o OUT.dxf [options]\n"
    "\n"
    "Checks the building against the slant-plane limits by sky factors, from the site alone: places\n"
    "the measurement points of every chosen limit (road: on the road's far side, at most W/2 apart;\n"
    "neighbour: 16 m / 12.4 m out, at most 8 m / 6.2 m apart; north: 4 m / 8 m towards true north,\n"
    "at most 1 m / 2 m apart), draws each limit's conforming building as 3D faces on its own layer\n"
    "(SORN_TEKIGOU_DOURO, _RINCHI, _KITA) and the points as numbered marks (SORN_SOKUTEITEN),\n"
    "compares the planned building's sky factor (inscribed triangles) with the conforming one's\n"
    "(pushed-out triangles) at every point, and prints the list with 適合/不適合.\n"
    "\n"
    "options:\n"
    "  --site layer=NAME        the layer holding the site's one closed outline (edges numbered from 1\n"
    "                           in drawing order: edge k runs from vertex k to k+1)\n"
    "  --road EDGE:WIDTH[:SETBACK]  an edge on a road of WIDTH metres, the building SETBACK metres back\n"
    "                           (repeat the option or list them: 1:6,2:4); --waterway, --railway alike.\n"
    "                           The kinds are kept with the drawing.\n"
    "  --limits road,neighbour,north  the limits to check (default: those the zone has)\n"
    "  --zone NAME              a zone preset (low-rise-1, low-rise-2, rural, mid-rise-1, mid-rise-2,\n"
    "                           residential-1, residential-2, quasi-residential, neighbourhood-commercial,\n"
    "                           commercial, quasi-industrial, industrial, exclusive-industrial, or\n"
    "                           the zone's Japanese name); the numbers below override it\n"
    "  --slope S | road:S,neighbour:S,north:S   slopes as ratios (1.25)\n"
    "  --rise M | neighbour:M,north:M           rises in metres (20)\n"
    "  --distance M             the road's application distance in metres (20)\n"
    "  --height M               absolute height limit in metres (0: none)\n"
    "  --select all|layer=NAME[,NAME...]  the planned building (default: every layer but the site's\n"
    "                           and the check's own)\n"
    "  --scale N  --type A|B  --lat DEG[:MIN[:SEC]]  --north DEG  --settings FILE.ini  as for sky-maps\n"
    "  --picture BOOK.pdf       also draw every point's sky map under the site and write the book: its\n"
    "                           first page is the check's table and verdicts\n"
    "  --json                   print JSON instead of the list\n"
    "\n"
    "Exit status: 0 when every point complies, 3 when a point does not (or could not be measured),\n"
    "1 for an error, 2 for a usage error.\n";

// "1.25" for every limit, or "road:1.5,north:1.25".
std::string ApplyPerLimit(const std::string& option, const std::string& value, TForm1& f, bool slope) {
    // The keys are the names accepted before the colon. The road has a slope but no rise, so it
    // joins the table only for slopes and "road:20" under --rise is refused as an unknown name.
    std::map<std::string, Edit*> fields = {{"neighbour", slope ? &f.SkyNeighbourSlope : &f.SkyNeighbourRise},
                                           {"north", slope ? &f.SkyNorthSlope : &f.SkyNorthRise}};
    if (slope) fields["road"] = &f.SkyRoadSlope;
    double v = 0;
    // A bare number goes to every field in the table: "--slope 1.25" fills three, "--rise 20"
    // fills two. The text is stored as typed; v only serves the range test.
    if (ParseNumber(value, v)) {
        if (!(v > 0)) return option + " must be above 0";
        for (auto& [name, field] : fields) field->text = value;
        return "";
    }
    // Fields are filled as the items are read, so a name given twice keeps its last value, and a
    // limit not named keeps what it had. With "road:1.5,north:1.25" the neighbour's slope stays
    // the zone's, or blank without a zone. After a bad item the earlier ones are already in the
    // form, which is harmless because the command then ends.
    for (const std::string& item : SplitList(value, ',')) {
        const auto colon = item.find(':');
        const auto field = colon == std::string::npos ? fields.end() : fields.find(item.substr(0, colon));
        if (field == fields.end())
            return option + " needs a number or " + (slope ? "road:S," : "") + "neighbour:" + (slope ? "S" : "M") +
                   ",north:" + (slope ? "S" : "M") + ", not \"" + item + "\"";
        if (!ParseNumber(item.substr(colon + 1), v) || !(v > 0))
            return option + ": \"" + item + "\" needs a number above 0";
        field->second->text = item.substr(colon + 1);
    }
    return "";
}

// The zone and the typed numbers into the check's fields.
std::string ApplyRules(const Options& o, TForm1& f) {
    // Gives a pointer into o.values, or null when the option is absent, so one "if" can both test
    // for an option and bind its text.
    const auto get = [&](const char* name) -> const std::string* {
        const auto it = o.values.find(name);
        return it == o.values.end() ? nullptr : &it->second;
    };
    // Any one of the four numbers can stand in for --zone. --limits does not count, as it chooses
    // limits but gives no figures for them.
    const bool typed = get("--slope") || get("--rise") || get("--distance") || get("--height");
    if (const std::string* zone = get("--zone")) {
        const ZonePreset* z = FindZone(*zone);
        if (!z) return "--zone: no zone \"" + *zone + "\" (velsorn sky-check --help lists them)";
        // The index is the preset's distance from the start of the table, so FindZone has to
        // return a pointer into ZonePresets() itself and not to a copy; the third preset gives 2.
        // The change handler is called by hand, and before the typed numbers are applied, so that
        // those override the zone.
        f.SkyZone.index = static_cast<int>(z - ZonePresets().data());
        f.SkyZoneChange();
    } else if (!typed) {
        return "sky-check needs --zone NAME or the numbers (--slope, --rise, --distance)";
    } else {
        // Without a zone, whatever the form already held must not take part in the check. The
        // blanks matter again at the end of this method, where a field that is still empty means
        // its limit was not described.
        for (Edit* e : {&f.SkyRoadSlope, &f.SkyRoadDistance, &f.SkyNeighbourRise, &f.SkyNeighbourSlope, &f.SkyNorthRise,
                        &f.SkyNorthSlope, &f.SkyAbsoluteHeight})
            e->text.clear();
        f.SkyZone.index = -1;
    }
    if (const std::string* v = get("--slope"))
        if (std::string e = ApplyPerLimit("--slope", *v, f, true); !e.empty()) return e;
    if (const std::string* v = get("--rise"))
        if (std::string e = ApplyPerLimit("--rise", *v, f, false); !e.empty()) return e;
    double v = 0;
    if (const std::string* d = get("--distance")) {
        if (!ParseNumber(*d, v) || !(v > 0)) return "--distance needs metres above 0";
        f.SkyRoadDistance.text = *d;
    }
    if (const std::string* h = get("--height")) {
        if (!ParseNumber(*h, v) || !(v >= 0)) return "--height needs metres (0 for none)";
        // No height limit is written as an empty field, not as "0". With a zone, "--height 0" thus
        // blanks the field whatever the preset put there.
        f.SkyAbsoluteHeight.text = v > 0 ? *h : "";
    }
    if (const std::string* limits = get("--limits")) {
        // All three are switched off first, so the list is the whole choice: "--limits road" drops
        // the neighbour and north limits even where the zone has them.
        f.SkyLimitRoad.checked = f.SkyLimitNeighbour.checked = f.SkyLimitNorth.checked = false;
        for (const std::string& name : SplitList(*limits, ',')) {
            const auto limit = SkyLimitFromName(name);
            if (!limit) return "--limits takes road, neighbour and north, not \"" + name + "\"";
            (*limit == SkyLimit::Road        ? f.SkyLimitRoad
             : *limit == SkyLimit::Neighbour ? f.SkyLimitNeighbour
                                             : f.SkyLimitNorth)
                .checked = true;
        }
    } else if (!get("--zone")) {
        // Typed numbers choose the limits they describe.
        f.SkyLimitRoad.checked = !f.SkyRoadSlope.text.empty() || !f.SkyRoadDistance.text.empty();
        // For example, "--distance 20" alone selects just the road, "--rise 20" selects neighbour
        // and north, and "--slope 1.25" selects all three because it fills every slope field.
        f.SkyLimitNeighbour.checked = !f.SkyNeighbourRise.text.empty() || !f.SkyNeighbourSlope.text.empty();
        f.SkyLimitNorth.checked = !f.SkyNorthRise.text.empty() || !f.SkyNorthSlope.text.empty();
    }
    return "";
}

// The site's edges as the options say, stored with the drawing for the window's check to recall.
std::string StoreSiteOptions(const Options& o, Session& s, const std::string& layer, Site& site) {
    // Errors from the host arrive as exceptions, while this command reports through returned
    // texts, so they are converted here.
    try {
        auto doc = s.cad->ActiveDocument();
        if (std::string e = ReadSiteFromLayer(*doc, layer, site); !e.empty()) return "--site: " + e;
        // The kinds already kept in the drawing come first and the options are laid over them, so
        // edges not named on the command line keep their earlier kind. The outline has to be read
        // before this, since the kinds are attached to its edges.
        RecallSiteEdges(*doc, site);
        const std::pair<const char*, SiteEdgeKind> kinds[] = {{"--road", SiteEdgeKind::Road},
                                                              {"--waterway", SiteEdgeKind::Waterway},
                                                              {"--railway", SiteEdgeKind::Railway}};
        // The options are worked through in table order, not in the order typed: every --road item
        // is applied before the first --waterway item.
        for (const auto& [name, kind] : kinds)
            if (const auto it = o.values.find(name); it != o.values.end())
                for (const std::string& item : SplitList(it->second, ','))
                    if (std::string e = ApplySiteEdgeOption(kind, item, site); !e.empty()) return e;
        // Reached only when every item was accepted, so a mistyped edge does not leave a
        // half-updated record in the drawing.
        StoreSiteEdges(*doc, site);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "";
}

// Every layer but the site's and the check's own: the planned building by default.
std::vector<std::string> PlannedLayers(const cad::Drawing& d, const std::string& site_layer) {
    // A drawing that was checked before already holds conforming buildings and point marks. Taking
    // those layers as planned would measure the building together with the shape it is compared
    // with. Names are matched exactly, and the remaining layers keep the drawing's order.
    std::set<std::string> own = {site_layer, kSiteRecordLayer, kSkyPointLayer};
    for (SkyLimit l : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North}) own.insert(SkyEnvelopeLayer(l));
    std::vector<std::string> layers;
    for (const cad::Layer& l : d.layers)
        if (!own.count(l.name)) layers.push_back(l.name);
    return layers;
}

// Wraps a text in quotes and puts a backslash before each quote or backslash inside it, so a"b
// becomes "a\"b". Other bytes pass unchanged, which keeps Japanese names as they are.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

// Passes the cell's own text on instead of printing the parsed value, so the JSON shows the same
// digits as the list. A cell that holds no number, as for a point that could not be measured,
// becomes null.
std::string JsonNumber(const std::string& cell) {
    double v = 0;
    return ParseNumber(cell, v) ? cell : "null";
}

// Takes the limits from SkyVerdict and the points from the grid, so it has to run after
// SkyCheckClick has filled both.
void PrintJson(const TForm1& f, std::ostream& out) {
    using namespace sky_list;
    const StringGrid& g = f.StringGrid1;
    out << "{\"complies\": " << (f.SkyVerdict.complies() ? "true" : "false") << ",\n \"limits\": [";
    for (std::size_t i = 0; i < f.SkyVerdict.limits.size(); ++i) {
        const SkyLimitVerdict& l = f.SkyVerdict.limits[i];
        out << (i ? ", " : "") << "{\"limit\": " << Json(SkyLimitName(l.limit)) << ", \"points\": " << l.points
            << ", \"complying\": " << l.complying << ", \"complies\": " << (l.complies() ? "true" : "false") << "}";
    }
    out << "],\n \"points\": [\n";
    bool first = true;
    for (int r = 1; r < g.row_count; ++r) {
        const auto limit = SkyLimitOfPointName(g.Cell(3, r));
        // Rows whose name belongs to no limit are left out. This is why the separator depends on
        // "first" and not on the row number: if row 1 is skipped, row 2 must still be written
        // without a leading comma.
        if (!limit) continue;
        // Columns 1 to 4 hold x, y, name and plane height. A point complies only if its verdict
        // cell reads exactly 適合, so both 不適合 and a blank cell give false.
        out << (first ? "" : ",\n") << "  {\"name\": " << Json(g.Cell(3, r)) << ", \"x\": " << JsonNumber(g.Cell(1, r))
            << ", \"y\": " << JsonNumber(g.Cell(2, r)) << ", \"plane_m\": " << JsonNumber(g.Cell(4, r))
            << ", \"limit\": " << Json(SkyLimitName(*limit)) << ", \"planned\": " << JsonNumber(g.Cell(kPlanned, r))
            << ", \"conforming\": " << JsonNumber(g.Cell(kConformingBuilding, r))
            << ", \"difference\": " << JsonNumber(g.Cell(kDifference, r))
            << ", \"complies\": " << (g.Cell(kVerdict, r) == "適合" ? "true" : "false") << "}";
        first = false;
    }
    out << "\n ]}\n";
}

// The list's points as the points file of sky-maps (X,Y,NAME,PLANE).
std::string WritePointsFile(const StringGrid& g, const std::filesystem::path& path) {
    // Row 0 is the grid's header and is left out, because the points file consists of points only.
    std::ofstream out(path);
    for (int r = 1; r < g.row_count; ++r)
        out << g.Cell(1, r) << "," << g.Cell(2, r) << "," << g.Cell(3, r) << "," << g.Cell(4, r) << "\n";
    // A stream that could not be opened stays in its failed state through the loop, so this one
    // test covers opening as well as the writes.
    return out ? "" : "cannot write " + path.string();
}

}  // namespace

// Runs in a fixed order: the options are tested and typed into the form, the drawing is opened,
// the site's edges are stored in it, the building is acquired, and then SkyCheckClick does the
// check. The result is printed before the drawing is saved, and the book is made last from the
// saved file by SkyMapsCommand. Wrong options give 2 and failures 1; a completed run returns its
// verdict.
int SkyCheckCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kSkyCheckUsage;
        return 0;
    }
    const std::vector<std::string> allowed = {"-o",       "--picture", "--select", "--settings", "--lat",
                                              "--north",  "--site",    "--road",   "--waterway", "--railway",
                                              "--limits", "--zone",    "--slope",  "--rise",     "--distance",
                                              "--height", "--scale",   "--type",   "--json"};
    if (std::string e = CheckAllowed(o, allowed); !e.empty()) return Fail(c, e, 2);
    if (o.positional.size() != 1) return Fail(c, "sky-check needs one drawing (velsorn sky-check --help)", 2);
    const auto out_it = o.values.find("-o");
    if (out_it == o.values.end()) return Fail(c, "sky-check needs -o OUT.dxf", 2);
    const auto site_it = o.values.find("--site");
    // rfind with position 0 tests for the prefix. "layer=" has 6 characters, so a size of 6 or
    // less means that no name follows it.
    if (site_it == o.values.end() || site_it->second.rfind("layer=", 0) != 0 || site_it->second.size() <= 6)
        return Fail(c, "sky-check needs --site layer=NAME (the layer of the site's closed outline)", 2);
    const std::string site_layer = site_it->second.substr(6);
    const auto picture = o.values.find("--picture");
    // SkyMapsCommand later decides by this extension whether to write a book or a single picture,
    // so no other extension is let through.
    if (picture != o.values.end() && std::filesystem::path(picture->second).extension() != ".pdf")
        return Fail(c, "--picture takes the book's file name, BOOK.pdf", 2);
    // Tested before the drawing is opened, so a long check is not run for a book that cannot be
    // made.
    if (picture != o.values.end() && !c.export_sky_book) return Fail(c, "PDF books are not available in this program");
    const auto settings = o.values.find("--settings");
    if (settings != o.values.end() && !std::filesystem::exists(settings->second))
        return Fail(c, "settings file not found: " + settings->second);

    // Collects what the session prints and is never shown, which keeps the standard output to the
    // list or the JSON. It is declared before the session so that it outlives it.
    std::ostringstream chatter;
    Session s(chatter, c.paths,
              settings == o.values.end() ? std::filesystem::path{} : std::filesystem::path(settings->second));
    // The options of this run are typed into the form's fields and should not end up as the kept
    // settings.
    s.save_settings = false;
    TForm1& f = s.form;
    if (std::string e = ApplySiteOptions(o, f, allowed); !e.empty()) return Fail(c, e, 2);
    if (std::string e = ApplySkyMapOptions(o, f); !e.empty()) return Fail(c, e, 2);
    if (std::string e = ApplyRules(o, f); !e.empty()) return Fail(c, e, 2);
    f.SkySiteLayer.text = site_layer;
    if (std::string e = s.Open(o.positional[0]); !e.empty()) return Fail(c, e);

    Site site;
    // Needs the open drawing, and must come before SkyCheckClick so that the check finds the edge
    // kinds. The outline it fills in is used again below to place the book's maps.
    if (std::string e = StoreSiteOptions(o, s, site_layer, site); !e.empty()) return Fail(c, e);
    // A copy, because the default selection is written into it while o keeps what was really
    // typed. The same selection is handed to sky-maps later.
    Options planned = o;
    std::vector<std::string> layers = PlannedLayers(s.drawing(), site_layer);
    if (!o.values.count("--select")) {
        std::string list;
        for (const std::string& l : layers) list += (list.empty() ? "" : ",") + l;
        // Layers A and B give "layer=A,B", the form a user would have typed.
        planned.values["--select"] = "layer=" + list;
    }
    // The selection has to be waiting before AcquireBuilding asks for it.
    if (std::string e = QueueSelection(planned, s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);

    // Messages up to here belong to the earlier steps. The count marks where the check's own begin
    // and later shows whether it said anything.
    const std::size_t told = s.ui.messages.size();
    f.SkyCheckClick();
    for (std::size_t i = told; i < s.ui.messages.size(); ++i) *c.err << "velsorn: " << s.ui.messages[i].text << '\n';
    // No limits in the verdict means that no check took place. If the check gave a reason, it has
    // just been printed and 1 is enough; otherwise a general message is added. Nothing is saved in
    // either case.
    if (f.SkyVerdict.limits.empty()) return s.ui.messages.size() > told ? 1 : Fail(c, "the check was not made");

    if (o.values.count("--json")) {
        PrintJson(f, *c.out);
    } else {
        const StringGrid& g = f.StringGrid1;
        for (int r = 0; r < g.row_count; ++r) {
            for (int col = 0; col < g.col_count; ++col) {
                std::string cell = g.Cell(col, r);
                // Drops one leading blank from the copy, so the tab-separated columns start with
                // their value; the grid keeps its text.
                if (!cell.empty() && cell[0] == ' ') cell.erase(0, 1);
                *c.out << (col ? "\t" : "") << cell;
            }
            *c.out << '\n';
        }
        for (const std::string& line : f.SkyVerdict.Lines()) *c.out << line << '\n';
    }
    // The list goes to the output; what was written, to the error stream when it carries JSON.
    std::ostream& told_out = o.values.count("--json") ? *c.err : *c.out;
    // Comes after the printing, so the list is still delivered when the file cannot be written.
    if (std::string e = s.Save(out_it->second); !e.empty()) return Fail(c, e);
    told_out << "wrote " << out_it->second << '\n';

    if (picture != o.values.end()) {
        // The maps and the book as sky-maps makes them from the written drawing, under the site.
        const std::filesystem::path points = std::filesystem::path(out_it->second).replace_extension(".points.csv");
        // For plan.dxf the points go to plan.points.csv beside it. The file is only a means of
        // handing the list to sky-maps and is removed again below.
        if (std::string e = WritePointsFile(f.StringGrid1, points); !e.empty()) return Fail(c, e);
        const SiteParameters sp = ReadSiteParameters(f.ReadSiteInputs());
        // The larger radius of the two map types, so the place chosen suits either. A radius of 50
        // at scale 200 gives 10000 drawing units.
        const double R = std::max(sp.radius_a, sp.radius_b) * sp.scale;
        // Starts from the first vertex, which relies on the outline just read not being empty. The
        // type is that of the coordinates, since std::min needs both arguments alike.
        long double left = site.vertices[0].x, bottom = site.vertices[0].y;
        for (const TAcadPoint& v : site.vertices) left = std::min(left, v.x), bottom = std::min(bottom, v.y);
        // Input and output are the same file, so the maps are added to the drawing just saved.
        // With R = 10000 and the site's lower left corner at 0,0 the first centre is 15000,-30000,
        // which puts the top of the map 2 R below the site. The selection is passed explicitly
        // because the file now also holds the conforming buildings, which the default of sky-maps,
        // all, would take in.
        std::vector<std::string> maps = {"sky-maps",
                                         out_it->second,
                                         "-o",
                                         out_it->second,
                                         "--points-file",
                                         points.string(),
                                         "--at",
                                         FormatFixed(static_cast<double>(left) + 1.5 * R, 0) + "," +
                                             FormatFixed(static_cast<double>(bottom) - 3 * R, 0),
                                         "--tables",
                                         "--picture",
                                         picture->second,
                                         "--select",
                                         planned.values["--select"]};
        // Only options that were given are passed on; for the others sky-maps falls back on its
        // own defaults.
        for (const char* name : {"--settings", "--lat", "--north", "--scale", "--type"})
            if (const auto it = o.values.find(name); it != o.values.end()) {
                maps.push_back(name);
                maps.push_back(it->second);
            }
        // With --json the lines that sky-maps prints must go to the error stream too, or they
        // would follow the JSON and make it unreadable for a parser.
        CommandContext quiet = c;
        quiet.out = &told_out;
        const int status = SkyMapsCommand(maps, quiet);
        std::error_code ec;
        // Done before the status is looked at, so the points file also goes when the maps failed.
        // The error_code form does not throw, and a failed removal does not change the result.
        std::filesystem::remove(points, ec);
        // A failure of the book takes precedence over the verdict, though the list and the drawing
        // are already out.
        if (status != 0) return status;
    }
    return f.SkyVerdict.complies() ? 0 : kDoesNotComply;
}

}  // namespace velsorn
