// What the one-shot commands share without knowing the dispatcher: the streams and exporters of
// the run, their options, the user's selection they queue, and the way they fail.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/script/session.h"

namespace velsorn {

struct CommandContext {
    AppPaths paths;
    PictureExporter export_picture;
    SkyBookExporter export_sky_book;
    // Opens the windows with the arguments after "gui"; only the windowed program sets it.
    std::function<int(const std::vector<std::string>& args)> run_gui;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

// One command of the velsorn program: args[0] is its name; returns the exit status.
using CommandFunction = int (*)(const std::vector<std::string>& args, const CommandContext& c);

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    bool help = false;
};

// Options that take no value.
bool IsFlag(const std::string& name);
// "--name value", "--name=value" and flags into o; returns "" or what is wrong.
std::string ParseOptions(const std::vector<std::string>& args, std::size_t from, Options& o);
std::vector<std::string> SplitList(const std::string& text, char sep);
// "" or why the file that --settings names cannot be read (missing, a folder, a pipe ...).
std::string SettingsFileProblem(const Options& o);
// Every option given is one of those allowed; "" or the first unknown one.
std::string CheckAllowed(const Options& o, const std::vector<std::string>& allowed);
// Queues the user's selection (--select all|layer=NAME[,NAME...], default all).
std::string QueueSelection(const Options& o, Session& s);
// Acquires the queued selection as the building (the window's acquire button); "" or why no
// building was acquired, with the acquisition's own message when it gave one.
std::string AcquireBuilding(Session& s);
// Opens the one drawing the command names into a fresh session that writes no settings; ""
// or the failure (status 2 for a usage error).
std::string OpenDrawingFor(const std::string& command, const Options& o, Session& s, int& status);
// Writes the drawing to -o and, when asked, the picture to --picture; returns the exit status.
// The picture's paper (--paper) and resolution (--dpi) for the session's exports; why not.
std::string ApplyPictureOptions(const Options& o, Session& s);
int WriteResult(const Options& o, Session& s, const CommandContext& c);
// Names the failure on the error stream and returns the status.
int Fail(const CommandContext& c, const std::string& text, int status = 1);
// Work done only in part is told on the error stream, apart from a script's output.
NoteSink NotesTo(const CommandContext& c);

}  // namespace velsorn
