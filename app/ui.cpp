// The headless toolkit of scripted sessions and tests.
#include "app/ui.h"

#include <ostream>

namespace velsorn {

// Keeps each message box in `messages` instead of showing a window and, when a stream was given,
// also prints it there.
HeadlessUI::HeadlessUI(std::ostream* out, ScreenArea screen) : out_(out), screen_(screen) {}

void HeadlessUI::MessageBox(const std::string& owner, const std::string& caption,
                            const std::string& text) {
    messages.push_back({owner, caption, text});
    if (!out_) return;
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF prints as a plain LF; a lone CR is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        shown += text[i];
    }
    *out_ << "message: " << caption << ": " << shown << '\n';
}

}  // namespace velsorn
