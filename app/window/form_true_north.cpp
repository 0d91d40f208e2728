// True north by two points: the user shows the direction of north in the drawing and the angle
// the CAD program reports goes into Edit12.
#include <charconv>
#include <optional>

#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/angles.h"

namespace velsorn {
namespace {

// "%.4f" whatever the process locale.
std::string Fixed4(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, result.ptr);
}

}  // namespace

void TForm1::SpeedButton1Click() {
    if (!host::IsHostRunning(Host)) return;
    host::Ref<host::IDocument> doc;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::BringHostToFront(*app);
        doc = app->ActiveDocument();
    } catch (const host::HostError&) {
        return;
    }

    const std::string previous = Edit12.text;
    try {
        doc->SetVariable("BLIPMODE", 1);
        Outline.TempPoints.clear();
        MinimiseMainWindow(*this);
        const double angle = doc->Utility()->GetAngle(std::nullopt, "真北の方向（角度）を指示 : ");
        const std::string text = Fixed4(angle * kDegreesPerRadian);
        Edit12.text = text;
        doc->Utility()->Prompt("指示された角度 : " + text + "\r\n");
    } catch (const host::HostError&) {
        // A cancelled or failed pick changes nothing: the field keeps its value and the window
        // and the marker crosses come back as they were.
        Edit12.text = previous;
    }
    try {
        doc->SetVariable("BLIPMODE", 0);
    } catch (const host::HostError&) {
    }
    Outline.TempPoints.clear();
    RestoreMainWindow(*this);
}

}  // namespace velsorn
