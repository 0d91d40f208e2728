// The application object of the embedded CAD.
#include "cad/embedded_cad.h"

#include "cad/command_line.h"
#include "cad/host_objects.h"

namespace velsorn::cad {

// Holds the one drawing that may be open and answers the host's requests about it. Opening a
// drawing first closes the current one, and closing marks the document as closed before letting go
// of it, so references held elsewhere can tell. The active document and the command line both work
// on that same shared document and raise a host error when none is open.
CadApplication::CadApplication(std::shared_ptr<host::Interaction> interaction) : interaction_(std::move(interaction)) {}

Drawing EmptyDrawing() {
    Drawing d;
    Layer zero;
    zero.name = "0";
    zero.handle = d.NewHandle();
    d.layers.push_back(zero);
    for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) {
        Linetype lt;
        lt.name = name;
        if (std::string(name) == "CONTINUOUS") lt.description = "Solid line";
        lt.handle = d.NewHandle();
        d.linetypes.push_back(lt);
    }
    return d;
}

void CadApplication::NewDrawing(const std::string& name) { OpenDrawing(EmptyDrawing(), name); }

void CadApplication::OpenDrawing(Drawing drawing, const std::string& name) {
    // Must come before the new document is stored, since it sets the closed flag on whatever doc_
    // still points to.
    CloseDrawing();
    doc_ = std::make_shared<CadDocument>(std::move(drawing), name, interaction_);
}

void CadApplication::CloseDrawing() {
    // Host objects still held elsewhere see the drawing as closed.
    if (doc_) doc_->closed = true;
    doc_.reset();
}

void CadApplication::SetInteraction(std::shared_ptr<host::Interaction> interaction) {
    interaction_ = interaction;
    if (doc_) doc_->set_interaction(std::move(interaction));
}

host::Ref<host::IDocument> CadApplication::ActiveDocument() {
    if (!doc_) throw host::HostError("開いている図面がありません.");
    return MakeDocumentRef(doc_);
}

void CadApplication::BringToFront() {
    if (bring_to_front_) bring_to_front_();
}

void CadApplication::SendCommand(const std::string& text) {
    if (!doc_) throw host::HostError("開いている図面がありません.");
    // Keep the document alive even if a command closes it.
    std::shared_ptr<CadDocument> doc = doc_;
    RunCommandText(*doc, text);
}

}  // namespace velsorn::cad
