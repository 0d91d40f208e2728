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

const std::vector<std::string> kSiteOptionNames = {"-o",      "--picture", "--select",   "--lat",
                                                   "--north", "--season",  "--start",    "--end",
                                                   "--interval", "--plane", "--text-height", "--settings",
                                                   "--paper", "--dpi"};

}  // namespace velsorn
