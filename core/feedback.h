// The one way a long computation reports back while it runs: neutral events that the caller maps
// onto whatever shows them (the main window's progress bar and labels, nothing in tests). A
// computation never learns which control shows an event.
#pragma once

#include <string>

namespace velsorn {

// Which status line a text is for: what the run is doing (a time, the elapsed time, the
// duration it traces), the figure it found (the mesh size), or where one long step of the run has
// got to (shown beside the run's progress).
enum class StatusSlot { Activity, Result, Step };

class Feedback {
public:
    virtual ~Feedback() = default;
    // A phase of `steps` steps begins; its positions follow through Progress.
    virtual void PhaseStarted(int steps) { (void)steps; }
    // `done` of the current phase's steps are done (0 rewinds the bar).
    virtual void Progress(int done) { (void)done; }
    virtual void Status(StatusSlot slot, const std::string& text) { (void)slot, (void)text; }
    // Lets the user interface handle what is pending (repaints, the stop buttons) inside a loop.
    virtual void ProcessMessages() {}
    // A modal message to the user, captioned with `caption`.
    virtual void Message(const std::string& caption, const std::string& text) { (void)caption, (void)text; }
    // A line on the CAD program's command line.
    virtual void Prompt(const std::string& text) { (void)text; }
};

// For computations run without a window: tests, benchmarks and one-shot commands' helpers.
inline Feedback& SilentFeedback() {
    static Feedback silent;
    return silent;
}

}  // namespace velsorn
