// The site options of the diagram commands, put into the window's controls as a user types them.
#include "app/cli/command_site.h"

#include <map>

namespace velsorn {

const char* const kSiteOptions =
    "site options:\n"
    "  --select all|layer=NAME[,NAME...]  the building (default: all)\n"
    "  --lat DEG[:MIN[:SEC]]  latitude (36)          --north DEG  true north, drawing angle (90 = up)\n"
    "  --season winter|equinox|summer (winter)       --start H  --end H  --interval H (8, 16, 1)\n"
    "  --plane M  measurement plane height in metres (4)\n"
    "  --text-height N  label height in drawing units (300)\n"
    "  --settings FILE.ini  read the settings from a file; the options given override it\n"
    "  --picture OUT.png|.svg|.pdf  also write a picture of the result\n"
    "  --paper A3|A4  the picture's paper (A3)   --dpi N  a PNG's resolution on that paper (200)\n";

namespace {

// --lat DEG[:MIN[:SEC]] fills the three latitude fields at once.
std::string ApplyLatitude(const std::string& text, TForm1& f) {
    const auto parts = SplitList(text, ':');
    if (parts.empty() || parts.size() > 3) return "--lat needs DEG[:MIN[:SEC]]";
    f.Edit3.text = parts[0];
    f.Edit5.text = parts.size() > 1 ? parts[1] : "0";
    f.Edit23.text = parts.size() > 2 ? parts[2] : "0";
    if (LatitudeBeyondAPole(f.Edit3.text, f.Edit5.text, f.Edit23.text))
        return "--lat must lie between -90 and 90 degrees";
    return "";
}

}  // namespace

// Puts the site options into the window's controls, as the user would type them: each option of
// kSiteFields into its field's edit, then the season.
std::string ApplySiteOptions(const Options& o, TForm1& f, const std::vector<std::string>& allowed) {
    if (std::string e = CheckAllowed(o, allowed); !e.empty()) return e;
    for (const SiteField& field : kSiteFields) {
        if (!field.option) continue;
        const auto it = o.values.find(field.option);
        if (it == o.values.end()) continue;
        if (field.value == &SiteParameters::lat_deg) {
            if (std::string e = ApplyLatitude(it->second, f); !e.empty()) return e;
        } else {
            f.FieldEdit(field).text = it->second;
        }
    }
    if (const auto it = o.values.find("--season"); it != o.values.end()) {
        const std::map<std::string, int> seasons = {{"winter", 0}, {"equinox", 1}, {"summer", 2}};
        const auto season = seasons.find(it->second);
        if (season == seasons.end()) return "--season needs winter, equinox or summer";
        f.RadioGroup1.index = season->second;
        f.RadioGroup1Click();
    }
    return "";
}

const std::vector<std::string> kSiteOptionNames = [] {
    std::vector<std::string> names = {"-o", "--picture", "--select", "--season", "--settings", "--paper", "--dpi"};
    for (const SiteField& field : kSiteFields)
        if (field.option) names.push_back(field.option);
    return names;
}();

}  // namespace velsorn
