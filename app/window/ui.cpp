// The headless toolkit of scripted sessions and tests.
#include "app/window/ui.h"

#include <ostream>

namespace velsorn {

// Keeps messages, questions and clipboard text in public members and echoes them to the stream
// when one was given; a null stream only silences the echo. Questions return the preset
// question_answer at once. The stream is held as a plain pointer, so it must outlive this object.
HeadlessUI::HeadlessUI(std::ostream* out, ScreenArea screen) : out_(out), screen_(screen) {}

namespace {

// One output line per message: a line break inside the text shows as the two characters \n.
std::string OneLine(const std::string& text) {
    std::string shown;
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    for (std::size_t i = 0; i < end; ++i) {
        // Skips the first half of a \r\n pair so that the pair shows as one break; a lone \r still
        // shows as one.
        if (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') {
            shown += "\\n";
            continue;
        }
        shown += text[i];
    }
    return shown;
}

}  // namespace

void HeadlessUI::MessageBox(const std::string& owner, const std::string& caption, const std::string& text) {
    messages.push_back({owner, caption, text});
    if (out_) *out_ << "message: " << caption << ": " << OneLine(text) << '\n';
}

bool HeadlessUI::Question(const std::string& caption, const std::string& text) {
    messages.push_back({"Question", caption, text});
    if (out_) *out_ << "question: " << caption << ": " << OneLine(text) << '\n';
    return question_answer;
}

void HeadlessUI::SetClipboardText(const std::string& text) {
    clipboard = text;
    if (!out_) return;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        *out_ << "clipboard: " << line << '\n';
        // Steps past the line break, so "a\r\nb\n" prints two lines with no empty third, and empty
        // text prints none.
        start = end + 1;
    }
}

}  // namespace velsorn
