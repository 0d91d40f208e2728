// The user of the CAD as the drawing window asks it: every request of the CAD handed to the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/drawing_window.h"
#include "host/host_error.h"
#include "host/interaction.h"

namespace velsorn::gui {

// The user of the CAD as the drawing window asks it. The window may go before the CAD does:
// then every request answers as Escape.
class WindowInteraction : public host::Interaction {
public:
    explicit WindowInteraction(DrawingWindow* window) : window_(window) {}
    void Detach() { window_ = nullptr; }

    void Message(std::string_view text) override {
        if (window_) window_->Log(text);
    }
    TAcadPoint GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base) override {
        return Window().GetPoint(prompt, base);
    }
    double GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) override {
        return Window().GetAngle(prompt, base);
    }
    host::EntityPick GetEntity(std::string_view prompt) override { return Window().GetEntity(prompt); }
    std::vector<host::ScreenSelection> SelectObjects(std::string_view prompt) override {
        return Window().SelectObjects(prompt);
    }
    TAcadPoint GetInsertionPoint(std::string_view prompt, const host::InsertionRequest& request) override {
        return Window().GetInsertionPoint(prompt, request);
    }
    std::string GetText(std::string_view prompt, std::string_view typed) override {
        return Window().GetText(prompt, typed);
    }

private:
    DrawingWindow& Window() {
        if (!window_) throw host::HostError::Cancel();
        return *window_;
    }
    DrawingWindow* window_;
};

}  // namespace velsorn::gui
