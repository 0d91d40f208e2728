// Driving the CAD program through its command line as a user would: typed input, the prompt it
// shows, its command history, the wait for the idle prompt, a system variable read through the
// command line, and a point picked with the point identification command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/point.h"

namespace velsorn::host {

// The CAD program's command line seen from outside. A CAD without a drawing window answers as
// one that does not run.
class CommandChannel {
public:
    virtual ~CommandChannel() = default;
    virtual bool WindowExists() const = 0;
    // False while a dialog or another modal state blocks the command line.
    virtual bool Ready() const = 0;
    virtual void BringToFront() = 0;
    // Typed input; the CAD may still wait for more when this returns.
    virtual void Type(std::string_view text) = 0;
    virtual std::string PromptLine() const = 0;
    virtual std::string History() const = 0;
};

inline constexpr const char* kIdlePrompt = "コマンド: ";
inline constexpr char kCancelCharacter = 3;
inline constexpr const char* kCancelWord = "キャンセル";

// Result codes of the waits.
inline constexpr int kCommandDone = 1, kCommandCancelled = 0, kCommandFailed = -1;

// One poll's pause of the waits: lets the window's messages be processed and sleeps the step.
// Empty: sleeps only.
using PollPause = std::function<void(int ms)>;

// A null channel stands for "no CAD program": reads are empty and nothing is sent.
bool CadWindowExists(CommandChannel* channel);
bool CadIsReady(CommandChannel* channel);
bool BringCadToFront(CommandChannel* channel);
void SendCommandText(CommandChannel* channel, std::string_view text);
std::string ReadCommandLine(CommandChannel* channel);
std::string ReadCommandHistory(CommandChannel* channel);
// Polls until the idle prompt has been read twice in a row: 1 done, 0 when the history after
// the last marker holds the cancel word, -1 no CAD, blocked, nothing readable or time-out.
int WaitForCommandPrompt(CommandChannel* channel, const std::string& marker, int step_ms, int timeout_s,
                         const PollPause& pause = {});
// The value as the command line shows it; empty when unreadable.
std::string ReadSystemVariable(CommandChannel* channel, const std::string& name);
// 1 picked, 0 cancelled or nothing picked, -1 no CAD or failure.
int PickPointByCommandLine(CommandChannel* channel, TAcadPoint& point, const PollPause& pause = {});
// The text after the last occurrence of the marker, trimmed; empty when it does not occur.
std::string TextAfterLast(const std::string& marker, const std::string& text);

// The last point's sentinel: a point the user is not expected to pick.
inline constexpr TAcadPoint kLastPointSentinel{123, 456, 789};
inline constexpr const char* kLastPointSentinelText = "LASTPOINT 123,456,789 ";

}  // namespace velsorn::host
