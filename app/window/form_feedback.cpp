// The window's side of long computations: the neutral events of a run shown on the progress bar,
// the status labels of the equal-time tab, message boxes and the CAD command line.
#include "app/window/form.h"

namespace velsorn {

void TForm1::FormFeedback::Message(const std::string& caption, const std::string& text) {
    form_.ui().MessageBox("Form1", caption, text);
}

void TForm1::FormFeedback::ProcessMessages() { form_.ui().ProcessMessages(); }

void TForm1::FormFeedback::PhaseStarted(int steps) {
    form_.ProgressBar1.max = steps;
    if (form_.run_.name.empty()) return;
    ++form_.run_.phase;
    form_.run_.phase_started = form_.Clock();
}

void TForm1::FormFeedback::Progress(int done) {
    form_.ProgressBar1.position = done;
    form_.ShowRunProgress();
}

void TForm1::FormFeedback::Status(StatusSlot slot, const std::string& text) {
    switch (slot) {
        case StatusSlot::Activity: form_.Label2.caption = text; break;
        case StatusSlot::Result: form_.Label22.caption = text; break;
        case StatusSlot::Step:
            form_.run_.step = text;
            form_.ShowRunProgress();
            break;
    }
}

void TForm1::FormFeedback::Prompt(const std::string& text) {
    if (!host::IsHostRunning(form_.Host)) return;
    host::ConnectToHost(form_.Host)->ActiveDocument()->Utility()->Prompt(text);
}

void TForm1::StoreReadings(const SiteParameters& site) {
    GB_idodo = site.lat_deg;
    GB_idohun = site.lat_min;
    GB_idobyou = site.lat_sec;
    GB_kita = site.north;
    GB_takasa = site.plane_m * 1000;
    GB_kisetu = site.season;
    GB_kaisi = site.start_hour;
    GB_owari = site.end_hour;
}

SiteConditions TForm1::Conditions(const SiteParameters& site) const {
    return MakeSiteConditions(site, Sun.Declination);
}

}  // namespace velsorn
