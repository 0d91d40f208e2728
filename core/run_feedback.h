// What a long computation reports back to the window while it runs: message boxes, the progress
// bar, status labels and the message pump through which the stop buttons act.
#pragma once

#include <string>

namespace velsorn {

class RunFeedback {
public:
    virtual ~RunFeedback() = default;
    // A message box owned by the main window, captioned with `caption`.
    virtual void Message(const std::string& caption, const std::string& text) { (void)caption, (void)text; }
    virtual void ProcessMessages() {}
    virtual void ProgressMax(int max) { (void)max; }
    virtual void ProgressPosition(int position) { (void)position; }
    virtual int ProgressPositionNow() const { return 0; }
    // Sets the text of a status label such as "Label2".
    virtual void SetLabel(const std::string& control, const std::string& text) { (void)control, (void)text; }
    // A prompt line on the CAD command line.
    virtual void Prompt(const std::string& text) { (void)text; }
};

// For computations run without a window: tests and benchmarks.
inline RunFeedback& SilentFeedback() {
    static RunFeedback silent;
    return silent;
}

}  // namespace velsorn
