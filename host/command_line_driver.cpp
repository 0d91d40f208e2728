// The command-line driver: every operation reads the CAD's command line afresh.
#include "host/command_line_driver.h"

#include <chrono>
#include <thread>

#include "core/site_parameters.h"
#include "core/text.h"

namespace velsorn::host {
namespace {

// Types commands into the CAD and learns their outcome only from the text of its prompt line and
// history. Small wrappers turn a null channel or a missing window into empty reads and dropped
// input, so the longer operations can call them without checking first. Picking a point types the
// command, polls until the idle prompt is back, then reads the picked point through a system
// variable; that order matters, because each step relies on what the previous one left on the
// command line.
bool IsBlankOrControl(unsigned char c) { return c <= ' '; }

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsBlankOrControl(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

void Pause(const PollPause& pause, int ms) {
    if (pause) pause(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

bool CadWindowExists(CommandChannel* channel) { return channel && channel->WindowExists(); }

bool CadIsReady(CommandChannel* channel) { return CadWindowExists(channel) && channel->Ready(); }

bool BringCadToFront(CommandChannel* channel) {
    if (!CadWindowExists(channel)) return false;
    channel->BringToFront();
    return true;
}

void SendCommandText(CommandChannel* channel, std::string_view text) {
    if (CadWindowExists(channel)) channel->Type(text);
}

std::string ReadCommandLine(CommandChannel* channel) {
    return CadWindowExists(channel) ? channel->PromptLine() : std::string();
}

std::string ReadCommandHistory(CommandChannel* channel) {
    return CadWindowExists(channel) ? channel->History() : std::string();
}

int WaitForCommandPrompt(CommandChannel* channel, const std::string& marker, int step_ms, int timeout_s,
                         const PollPause& pause) {
    int result = kCommandFailed;
    // The step is raised to at least 1 to avoid dividing by zero, and the added 1 guarantees one
    // poll even with a zero time-out. Steps of 100 ms over 6000 s give 60001 polls.
    const long long polls = static_cast<long long>(timeout_s) * 1000 / std::max(step_ms, 1) + 1;
    int prompt_seen = 0, empty_seen = 0;
    for (long long i = 0; i < polls; ++i) {
        Pause(pause, step_ms);
        if (!CadIsReady(channel)) break;
        const std::string line = ReadCommandLine(channel);
        if (line == kIdlePrompt) {
            // One idle prompt may be read before the typed command has started, so a second is
            // required. Any other non-empty line resets the count, while an empty read leaves it
            // alone.
            if (++prompt_seen == 2) {
                result = kCommandDone;
                break;
            }
        } else if (line.empty()) {
            // Empty reads never interrupt the idle prompts, and are never forgiven.
            if (++empty_seen == 2) break;
        } else {
            prompt_seen = 0;
        }
    }
    // The idle prompt returns after a cancel as well, so only the history tells the two apart. An
    // empty marker yields empty text and therefore never reports a cancel.
    if (result == kCommandDone &&
        TextAfterLast(marker, ReadCommandHistory(channel)).find(kCancelWord) != std::string::npos)
        result = kCommandCancelled;
    Pause(pause, 0);
    return result;
}

std::string ReadSystemVariable(CommandChannel* channel, const std::string& name) {
    if (!CadWindowExists(channel)) return "";
    const std::string upper = UpperAscii(name);
    // These two are commands of their own; the others show their value at the setting prompt.
    if (upper == "ACADVER" || upper == "LAYERPMODE") SendCommandText(channel, name + "\r");
    else SendCommandText(channel, "'SETVAR " + name + "\r");
    const std::string cancel(1, kCancelCharacter);
    const std::string line = ReadCommandLine(channel);
    // The setting prompt shows the current value in angle brackets: a line ending in "<1.5>:"
    // gives "1.5". Cancelling then leaves the variable unchanged.
    const auto open = line.rfind('<'), close = line.rfind('>');
    if (open != std::string::npos && close != std::string::npos && open < close) {
        SendCommandText(channel, cancel);
        return Trim(line.substr(open + 1, close - open - 1));
    }
    SendCommandText(channel, cancel);
    const std::string tail = TextAfterLast(name, ReadCommandHistory(channel));
    // Without brackets the value is taken from the history, between the last "=" and the last "("
    // after the name: "= 18 (" gives "18".
    const auto eq = tail.rfind('='), paren = tail.rfind('(');
    if (eq == std::string::npos || paren == std::string::npos || eq > paren) return "";
    return Trim(tail.substr(eq + 1, paren - eq - 1));
}

int PickPointByCommandLine(CommandChannel* channel, TAcadPoint& point, const PollPause& pause) {
    if (!BringCadToFront(channel)) return kCommandFailed;
    const std::string cancel(1, kCancelCharacter);
    // The cancels end any running command, and the sentinel must be stored before the pick starts.
    // Being typed before "iD", they also stay outside the history searched for the cancel word.
    SendCommandText(channel, cancel + cancel + kLastPointSentinelText);
    SendCommandText(channel, "iD\r");
    const int r = WaitForCommandPrompt(channel, "iD", 100, 6000, pause);
    if (r != kCommandDone) return r;
    double x = 0, y = 0, z = 0;
    ParsePointText(ReadSystemVariable(channel, "LASTPOINT"), x, y, z);
    point = {x, y, z};
    // LASTPOINT still holding the sentinel means that the command ended without a pick. The output
    // point has already been overwritten by then, so callers must go by the result code.
    if (x == 123 && y == 456 && z == 789) return kCommandCancelled;
    return kCommandDone;
}

std::string TextAfterLast(const std::string& marker, const std::string& text) {
    if (marker.empty()) return "";
    if (text.find(marker) == std::string::npos) return "";
    // Cut through the first occurrence again and again: with overlapping occurrences ("aa" in
    // "aaa") this is not the same as cutting after the last one.
    std::size_t from = 0;
    // In "aaa" the marker "aa" matches at 0, the search resumes at 2 and finds nothing more, so
    // the result is "a".
    for (auto pos = text.find(marker); pos != std::string::npos; pos = text.find(marker, from))
        from = pos + marker.size();
    return Trim(text.substr(from));
}

}  // namespace velsorn::host
