// Progress reporting for long loops: the window's progress bar and the pumping of pending window
// messages. The GUI implements it; scripted sessions and tests use the shared no-op instance.
#pragma once

namespace velsorn {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetMax(int /*max*/) {}
    virtual void SetPosition(int /*position*/) {}
    // Lets the user interface handle what is pending (repaint, the stop buttons).
    virtual void ProcessMessages() {}
};

// A sink that ignores everything; shared because it has no state.
inline ProgressSink& NoProgress() {
    static ProgressSink none;
    return none;
}

}  // namespace velsorn
