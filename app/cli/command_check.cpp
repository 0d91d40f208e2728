// velsorn check: the shadow regulation check of a drawing's building on its site, with the
// verdict as the exit status.
#include <filesystem>
#include <map>
#include <ostream>

#include "app/cli/command_context.h"
#include "app/cli/command_jobs.h"
#include "app/cli/command_site.h"
#include "regulation/shadow_check_drawing.h"
#include "regulation/site.h"

namespace velsorn {
namespace {

// Kept apart from 1 and 2, so that a calling script can tell a building that breaks the rule from
// a check that failed to run or was mistyped.
constexpr int kDoesNotComply = 3;

const char* const kCheckUsage =
    "usage: velsorn check DRAWING.dxf --site layer=SITE (--class 1|2|3 | --times T1,T2) --plane M\n"
    "                     -o OUT.dxf [--picture OUT.pdf] [--json] [options]\n\n"
    "Checks the building (--select, default all) against the shadow regulation on the winter\n"
    "solstice, 8-16 h (9-15 h with --hokkaido): no shadow of T1 hours or more beyond the line 5 m\n"
    "outside the site's deemed boundary, none of T2 hours or more beyond the one at 10 m. Draws the\n"
    "lines, the equal-time lines of T1 and T2, the regions that break the rule (hatched red, with\n"
    "their areas), the worst point of each line and the verdict on layer SORN_KISEI, saves OUT.dxf\n"
    "and prints the verdict and the exact margins.\n\n"
    "  --site layer=NAME  the closed site outline; its edges are numbered from 1 as drawn\n"
    "  --class 1|2|3      t1/t2 of the national table: 3/2, 4/2.5, 5/3 h (Hokkaido 2/1.5, 3/2, 4/2.5)\n"
    "  --times T1,T2      the limits typed, in half hours\n"
    "  --plane M          the measurement plane in metres (1.5, 4 or 6.5 by the ordinance)\n"
    "  --hokkaido         Hokkaido's hours and table\n"
    "  --road EDGE:WIDTH[:SETBACK]  the edge faces a road of WIDTH metres (repeatable); likewise\n"
    "  --waterway EDGE:WIDTH, --railway EDGE:WIDTH; the kinds are kept in OUT.dxf\n"
    "  --ground-difference M  the site lies M metres below its neighbours (raises the plane)\n"
    "  --zone TEXT        the zone, for the sheet\n"
    "  --step 10|30|60    the step of the equal-time count in seconds (10)\n"
    "  --json             print the result as JSON instead of text\n\n"
    "Exit status: 0 complies, 3 does not comply, 1 the check could not be made, 2 a usage error.\n\n";

}  // namespace

// Works in three stages: the arguments are sorted and tested, the form's Kisei controls are filled
// from them, and then the drawing is opened, the site read, the building acquired and the check
// run by KiseiRunClick. Most usage errors are therefore reported before a drawing is touched, but
// the edge options can only be tested once the site has been read.
int CheckCommand(const std::vector<std::string>& args, const CommandContext& c) {
    // Edge options may come many times; the shared parser keeps one value per name.
    std::vector<std::pair<SiteEdgeKind, std::string>> edge_options;
    // What remains for ParseOptions after --hokkaido and the edge options are taken out. The
    // command name at args[0] lands here too, which is why parsing of this list starts at 1.
    std::vector<std::string> rest;
    bool hokkaido = false;
    const std::map<std::string, SiteEdgeKind> kinds = {{"--road", SiteEdgeKind::Road},
                                                       {"--waterway", SiteEdgeKind::Waterway},
                                                       {"--railway", SiteEdgeKind::Railway}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Without '=' this is npos, and substr(0, npos) then yields the whole argument, so one
        // lookup serves both "--road" and "--road=2:6".
        const std::size_t eq = a.find('=');
        const auto kind = kinds.find(a.substr(0, eq));
        if (a == "--hokkaido") {
            hokkaido = true;
        } else if (i > 0 && kind != kinds.end()) {
            // "--road=2:6" stores "2:6" from the same argument, while "--road 2:6" takes the next
            // one and moves i past it so that it is not read again as a positional. The list keeps
            // the order typed, across all three kinds.
            if (eq != std::string::npos) edge_options.push_back({kind->second, a.substr(eq + 1)});
            else if (i + 1 < args.size()) edge_options.push_back({kind->second, args[++i]});
            else return Fail(c, "option " + a + " needs a value", 2);
        } else {
            rest.push_back(a);
        }
    }
    Options o;
    if (std::string e = ParseOptions(rest, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << kCheckUsage << kSiteOptions;
        return 0;
    }
    // A copy, because the shared list of site option names is extended with the names that belong
    // to this command. --hokkaido and the edge options need no entry, since they never reach
    // o.values.
    std::vector<std::string> allowed = kSiteOptionNames;
    for (const char* name : {"--site", "--class", "--times", "--ground-difference", "--zone", "--step", "--json"})
        allowed.push_back(name);
    // Gives a pointer into o.values, or null when the option was not given, so presence and value
    // are tested in one step. The pointers stay valid because o is not changed after parsing.
    const auto get = [&](const std::string& name) -> const std::string* {
        const auto it = o.values.find(name);
        return it == o.values.end() ? nullptr : &it->second;
    };
    const std::string* site_option = get("--site");
    // "layer=" is six characters long, so a size of 6 or less means an empty layer name.
    // "layer=SITE" passes and leaves "SITE" after substr(6).
    if (!site_option || site_option->rfind("layer=", 0) != 0 || site_option->size() <= 6)
        return Fail(c, "check needs --site layer=NAME (velsorn check --help)", 2);
    const std::string site_layer = site_option->substr(6);
    if (get("--class") && get("--times")) return Fail(c, "--class and --times exclude each other", 2);
    if (!get("--class") && !get("--times")) return Fail(c, "check needs --class 1|2|3 or --times T1,T2", 2);
    // Zero stands for "no class given", meaning that the limits come from --times; the index of
    // KiseiClass is chosen from this further down.
    int shadow_class = 0;
    if (const auto* v = get("--class")) {
        if (*v != "1" && *v != "2" && *v != "3")
            return Fail(c, "規制の種別 --class は 1, 2, 3 のいずれかで指定して下さい (" + *v + ").", 2);
        shadow_class = std::stoi(*v);
    }
    // The two numbers are parsed only to test the text, which is why both go into the same t. The
    // form receives the option as typed and reads it itself.
    if (const auto* v = get("--times")) {
        const auto parts = SplitList(*v, ',');
        double t = 0;
        if (parts.size() != 2 || !ParseNumber(parts[0], t) || !ParseNumber(parts[1], t))
            return Fail(c, "規制時間 --times は t1,t2 の形で時間数を指定して下さい (例: 4,2.5) (" + *v + ").", 2);
    }
    if (!get("--plane")) return Fail(c, "check needs --plane M (the measurement plane in metres)", 2);
    // Holds the index of the radio button, not seconds: 10, 30 and 60 become 0, 1 and 2. Left at
    // 0, the check runs with the 10 second step.
    int step = 0;
    if (const auto* v = get("--step")) {
        const std::map<std::string, int> steps = {{"10", 0}, {"30", 1}, {"60", 2}};
        const auto it = steps.find(*v);
        if (it == steps.end()) return Fail(c, "--step needs 10, 30 or 60", 2);
        step = it->second;
    }
    const bool json = get("--json") != nullptr;
    const std::string* settings = get("--settings");
    // Tested before the session is built, since the session takes the settings path in its
    // constructor. An unreadable file ends with status 1, not as a usage error.
    if (std::string e = SettingsFileProblem(o); !e.empty()) return Fail(c, e);

    // With --json the standard output holds the JSON alone; what the session says goes to stderr.
    Session s(json ? *c.err : *c.out, c.paths, settings ? std::filesystem::path(*settings) : std::filesystem::path{});
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    // Also refuses option names outside the allowed list. The Kisei fields are set after it from
    // this command's own options.
    if (std::string e = ApplySiteOptions(o, s.form, allowed); !e.empty()) return Fail(c, e, 2);
    TForm1& f = s.form;
    f.KiseiSiteLayer.text = site_layer;
    // Classes 1 to 3 select indexes 0 to 2, so --class 2 gives 1. Index 3 is the entry for typed
    // limits, used with the KiseiTimes text set on the next line.
    f.KiseiClass.index = shadow_class ? shadow_class - 1 : 3;
    if (const auto* v = get("--times")) f.KiseiTimes.text = *v;
    f.KiseiPlane.text = *get("--plane");
    f.KiseiHokkaido.checked = hokkaido;
    if (const auto* v = get("--ground-difference")) {
        double d = 0;
        if (!ParseNumber(*v, d))
            return Fail(c, "高低差 --ground-difference は m 単位の数値で指定して下さい (" + *v + ").", 2);
        f.KiseiGround.text = *v;
    }
    if (const auto* v = get("--zone")) f.KiseiZone.text = *v;
    f.RadioGroup5.index = step;
    if (std::string e = QueueSelection(o, s); !e.empty()) return Fail(c, e, 2);
    int status = 0;
    if (std::string e = OpenDrawingFor("check", o, s, status); !e.empty()) return Fail(c, e, status);

    // The site, with what the drawing remembers of its edges and what the options say now.
    host::Ref<host::IDocument> doc = s.cad->ActiveDocument();
    // The order decides which edge kinds win: the outline is read first, the kinds remembered in
    // the drawing are laid over it, and the options are applied last so that they override what
    // was remembered.
    Site site;
    if (std::string e = ReadSiteFromLayer(*doc, site_layer, site); !e.empty()) return Fail(c, e);
    RecallSiteEdges(*doc, site);
    for (const auto& [kind, value] : edge_options)
        if (std::string e = ApplySiteEdgeOption(kind, value, site); !e.empty()) return Fail(c, e, 2);
    // Stored in the open document before WriteResult saves it, so the kinds typed now travel with
    // OUT.dxf. Without edge options the stored kinds are left as they were.
    if (!edge_options.empty()) StoreSiteEdges(*doc, site);
    f.KiseiSite = site;

    if (std::string e = AcquireBuilding(s); !e.empty()) return Fail(c, e);
    // Marks how many messages exist before the run, so that only a message added by KiseiRunClick
    // is quoted as the reason for a failure.
    const std::size_t told = s.ui.messages.size();
    f.KiseiRunClick();
    if (!f.KiseiChecked) {
        if (s.ui.messages.size() > told) return Fail(c, "日影規制のチェックができません: " + s.ui.messages.back().text);
        return Fail(c, "日影規制のチェックができませんでした.");
    }
    const ShadowCheckResult& r = f.KiseiOutcome;
    if (json) {
        *c.out << ShadowCheckJson(f.KiseiInputs, r) << '\n';
    } else {
        *c.out << SiteEdgeListing(site, f.KiseiInputs.site.TrueNorthRadians());
        for (const std::string& line : ShadowCheckSummary(r)) *c.out << line << '\n';
    }
    // WriteResult reports "wrote ..." on the context's out stream. A copy with out turned to err
    // keeps those lines from following the JSON on standard output.
    CommandContext quiet = c;
    if (json) quiet.out = c.err;
    // A failed write takes precedence over the verdict, so 3 is returned only when the files were
    // written. A building that does not comply still gets its drawing saved.
    if (const int written = WriteResult(o, s, quiet); written != 0) return written;
    return r.complies ? 0 : kDoesNotComply;
}

}  // namespace velsorn
