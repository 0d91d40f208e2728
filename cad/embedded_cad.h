// The embedded CAD program as the host of the system: one application with at most one open
// drawing, reached through the host interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cad/document.h"
#include "host/host.h"
#include "host/interaction.h"

namespace velsorn::cad {

class CadApplication : public host::IApplication {
public:
    explicit CadApplication(std::shared_ptr<host::Interaction> interaction = nullptr);

    // Opens an empty drawing, or the given one, in place of the current drawing.
    void NewDrawing(const std::string& name = "Drawing1.dwg");
    void OpenDrawing(Drawing drawing, const std::string& name);
    void CloseDrawing();
    // The open drawing's state (for saving, painting, undo); null when none is open.
    std::shared_ptr<CadDocument> document() const { return doc_; }

    void SetInteraction(std::shared_ptr<host::Interaction> interaction);
    // Filled by the GUI: raise the drawing window.
    void SetBringToFrontHook(std::function<void()> hook) { bring_to_front_ = std::move(hook); }

    bool HasActiveDocument() const override { return doc_ != nullptr; }
    host::Ref<host::IDocument> ActiveDocument() override;
    void BringToFront() override;
    // Runs the text on the active drawing's command line; commands that wait for the user ask
    // the interaction, so with a scripted one the command has ended when this returns.
    void SendCommand(const std::string& text) override;

private:
    std::shared_ptr<host::Interaction> interaction_;
    std::shared_ptr<CadDocument> doc_;
    std::function<void()> bring_to_front_;
};

// A drawing with nothing in it but layer "0" and the standard linetypes.
Drawing EmptyDrawing();

}  // namespace velsorn::cad
