// Option parsing, selection queueing, opening and writing out of the one-shot commands.
#include "app/cli/command_context.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "core/file_check.h"

namespace velsorn {

// A name missing here is treated by ParseOptions as an option with a value and swallows the
// argument after it, so a new flag has to be added to this list.
bool IsFlag(const std::string& name) {
    return name == "--animate" || name == "--on-wall" || name == "--help" || name == "-h" || name == "--fine" ||
           name == "--json" || name == "--tables";
}

// Help does not end the loop, and callers look at the returned error first, so "--help -o" reports
// the missing value instead of showing the usage.
std::string ParseOptions(const std::vector<std::string>& args, std::size_t from, Options& o) {
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (IsFlag(a)) {
            // The value is only a marker; the commands here test whether the name is present.
            o.values[a].assign(1, '1');
        } else if (a.size() > 1 && a[0] == '-') {
            // Only names with two dashes are split at '='. Otherwise the next argument is taken
            // whatever it starts with, so a value such as "-10000,-60000" is accepted.
            std::string name = a, value;
            const auto eq = a.find('=');
            if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
            } else {
                if (i + 1 >= args.size()) return "option " + a + " needs a value";
                value = args[++i];
            }
            // Site edges are given one option each; they gather into one list.
            const bool gathers = name == "--road" || name == "--waterway" || name == "--railway";
            // "--road 1:6 --road 2:8" becomes "1:6,2:8". For other options a repeated name
            // replaces the earlier value.
            if (gathers && o.values.count(name)) o.values[name] += "," + value;
            else o.values[name] = value;
        } else {
            o.positional.push_back(a);
        }
    }
    return "";
}

// Empty items are dropped, so "A,,B," gives A and B, and a text of separators alone gives an empty
// list.
std::vector<std::string> SplitList(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

std::string SettingsFileProblem(const Options& o) {
    const auto it = o.values.find("--settings");
    if (it == o.values.end()) return "";
    const std::string why = UnreadableReason(it->second);
    return why.empty() ? "" : "cannot read the settings file " + it->second + ": " + why;
}

// Success is judged by BuildingEdges after the click. The message count taken beforehand keeps an
// older message from being quoted as the reason. The selection must already be queued with
// QueueSelection.
std::string AcquireBuilding(Session& s) {
    const std::size_t told = s.ui.messages.size();
    s.form.PreviewShown = false;
    s.form.Button2Click();
    if (!s.form.BuildingEdges.empty()) return "";
    if (s.ui.messages.size() > told) return "no building acquired: " + s.ui.messages.back().text;
    return "the selection holds no building edges";
}

// Queues the user's selection of the building for the acquisition.
std::string QueueSelection(const Options& o, Session& s) {
    const auto it = o.values.find("--select");
    const std::string how = it == o.values.end() ? "all" : it->second;
    if (how == "all") {
        s.interaction->AnswerSelectAll();
    } else if (how.rfind("layer=", 0) == 0) {
        const auto layers = SplitList(how.substr(6), ',');
        if (layers.empty()) return "--select layer= needs layer names";
        s.interaction->AnswerSelectLayers(layers);
    } else {
        return "--select needs all or layer=NAME[,NAME...]";
    }
    return "";
}

int Fail(const CommandContext& c, const std::string& text, int status) {
    *c.err << "velsorn: " << text << '\n';
    return status;
}

NoteSink NotesTo(const CommandContext& c) {
    // Captures the stream pointer and not the context, so the sink does not depend on the lifetime
    // of c, only on that of the stream.
    return [err = c.err](const std::string& line) { *err << "velsorn: " << line << '\n'; };
}

// The map is ordered by name, so with several unknown options the first in sorted order is named,
// not the first typed.
std::string CheckAllowed(const Options& o, const std::vector<std::string>& allowed) {
    for (const auto& [name, value] : o.values) {
        bool known = false;
        for (const std::string& a : allowed) known |= a == name;
        if (!known) return "unknown option " + name;
    }
    return "";
}

std::string OpenDrawingFor(const std::string& command, const Options& o, Session& s, int& status) {
    // Set ahead of the tests so that each early return carries the right status: 2 for a missing
    // drawing or -o, then 1 once only opening can fail.
    status = 2;
    if (o.positional.size() != 1) return command + " needs one drawing (velsorn " + command + " --help)";
    if (o.values.find("-o") == o.values.end()) return command + " needs -o OUT.dxf";
    s.save_settings = false;
    status = 1;
    return s.Open(o.positional[0]);
}

std::string ApplyPictureOptions(const Options& o, Session& s) {
    if (const auto p = o.values.find("--paper"); p != o.values.end()) s.paper = p->second;
    if (const auto d = o.values.find("--dpi"); d != o.values.end()) {
        double dpi = 0;
        // The range is tested before the cast to int, and a fraction such as 150.5 is refused
        // rather than rounded down.
        if (!ParseNumber(d->second, dpi) || dpi != std::floor(dpi) || dpi < 1 || dpi > 100000)
            return "--dpi needs a whole number, not \"" + d->second + "\"";
        s.dpi = static_cast<int>(dpi);
    }
    return CheckPictureSize(s.paper, s.dpi);
}

// Requires -o to be present, which OpenDrawingFor has checked; at() would throw otherwise. Picture
// options are tested before saving, so a bad size writes nothing, whereas a failed export leaves
// the drawing already saved.
int WriteResult(const Options& o, Session& s, const CommandContext& c) {
    const std::string& out = o.values.at("-o");
    if (std::string e = ApplyPictureOptions(o, s); !e.empty()) return Fail(c, e, 2);
    if (std::string e = s.Save(out); !e.empty()) return Fail(c, e);
    *c.out << "wrote " << out << '\n';
    if (const auto p = o.values.find("--picture"); p != o.values.end()) {
        if (std::string e = s.Export(p->second); !e.empty()) return Fail(c, e);
        *c.out << "wrote " << p->second << '\n';
    }
    return 0;
}

}  // namespace velsorn
