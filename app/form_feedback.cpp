// The window's side of long computations: message boxes, the progress bar, status labels, the
// pump, and prompts on the CAD command line.
#include <variant>

#include "app/form.h"

namespace velsorn {

void TForm1::FormFeedback::Message(const std::string& caption, const std::string& text) {
    form_.ui().MessageBox("Form1", caption, text);
}

void TForm1::FormFeedback::ProcessMessages() { form_.ui().ProcessMessages(); }

void TForm1::FormFeedback::ProgressMax(int max) { form_.ProgressBar1.max = max; }

void TForm1::FormFeedback::ProgressPosition(int position) { form_.ProgressBar1.position = position; }

int TForm1::FormFeedback::ProgressPositionNow() const { return form_.ProgressBar1.position; }

// A name that finds no control, or a control that is not a label, is ignored without an error, so
// a caller gets no sign of a misspelt name.
void TForm1::FormFeedback::SetLabel(const std::string& control, const std::string& text) {
    ControlRef ref = form_.Find(control);
    if (auto* label = std::get_if<Label*>(&ref)) (*label)->caption = text;
}

// The text is dropped when the host is not running. Host errors raised after that check are not
// caught here and reach the caller.
void TForm1::FormFeedback::Prompt(const std::string& text) {
    if (!host::IsHostRunning(form_.Host)) return;
    host::ConnectToHost(form_.Host)->ActiveDocument()->Utility()->Prompt(text);
}

// Button5Click calls this after each drawing stage, so the fields end up with the readings of the
// last stage that ran.
void TForm1::StoreReadings(const SunReadings& r) {
    GB_idodo = r.GB_idodo;
    GB_idohun = r.GB_idohun;
    GB_idobyou = r.GB_idobyou;
    GB_kita = r.GB_kita;
    GB_takasa = r.GB_takasa;
    GB_kisetu = r.GB_kisetu;
    GB_kaisi = r.GB_kaisi;
    GB_owari = r.GB_owari;
}

}  // namespace velsorn
