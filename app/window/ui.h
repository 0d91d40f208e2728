// The few things the main window asks of its toolkit: message boxes, the message pump and the
// screen size. The Qt window implements them with widgets; scripted sessions use HeadlessUI.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/app_title.h"

namespace velsorn {

struct ScreenArea {
    int left = 0, top = 0, width = 1920, height = 1080;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // A modal message with one OK button. owner names the control that owns it ("Form1" for the
    // main window, "StringGrid1" for the list's messages).
    virtual void MessageBox(const std::string& owner, const std::string& caption, const std::string& text) = 0;
    // A modal question with the answers yes and no; true for yes.
    virtual bool Question(const std::string& caption, const std::string& text) {
        (void)caption, (void)text;
        return true;
    }
    // Lets the toolkit handle pending events (repaints, the stop buttons) inside a long handler.
    virtual void ProcessMessages() {}
    // The desktop area on which the window is centred at a first start.
    virtual ScreenArea Screen() const { return {}; }
    // Puts text on the system clipboard.
    virtual void SetClipboardText(const std::string& text) { (void)text; }
};

// Records every message and prints it as "message: CAPTION: TEXT" (line breaks as "\n").
class HeadlessUI : public UserInterface {
public:
    struct Message {
        std::string owner, caption, text;
    };

    explicit HeadlessUI(std::ostream* out = nullptr, ScreenArea screen = {});
    void MessageBox(const std::string& owner, const std::string& caption, const std::string& text) override;
    // Kept with the messages (owner "Question") and printed as "question: CAPTION: TEXT"; answers
    // question_answer.
    bool Question(const std::string& caption, const std::string& text) override;
    void ProcessMessages() override {
        ++pumps;
        if (on_pump) on_pump();
    }
    ScreenArea Screen() const override { return screen_; }
    // Keeps the text and prints it, one "clipboard: " line per line of text.
    void SetClipboardText(const std::string& text) override;

    std::vector<Message> messages;
    std::string clipboard;
    int pumps = 0;
    // Called at every pump: a one-shot command reports the progress of a long run through it.
    std::function<void()> on_pump;
    bool question_answer = true;

private:
    std::ostream* out_;
    ScreenArea screen_;
};

}  // namespace velsorn
