// A diagram run's report: the phase and the time left on the progress bar while it runs, and
// its end on the CAD command line, where the user sees it beside what the run drew.
#include <chrono>

#include "app/window/form.h"
#include "sun/equal_time_diagram.h"

namespace velsorn {

void TForm1::BeginRun(const std::string& name, std::vector<std::string> phases) {
    if (!Clock)
        Clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    run_ = RunClock{name, std::move(phases), Clock(), Clock(), 0, {}};
    ProgressBar1.text = name;
}

void TForm1::ShowRunProgress() {
    if (run_.name.empty()) return;
    const ProgressBar& bar = ProgressBar1;
    std::string text = run_.name;
    if (run_.phase >= 1 && run_.phase <= static_cast<int>(run_.phases.size()))
        text += ": " + run_.phases[run_.phase - 1];
    const int span = bar.max - bar.min, done = bar.position - bar.min;
    if (span > 0 && done > 0) {
        text += "  " + std::to_string(done) + " / " + std::to_string(span);
        // The steps of a phase take about as long as each other, so the time left follows the
        // pace so far; the first steps are too few to tell it.
        const double spent = Clock() - run_.phase_started;
        if (done < span && spent >= 1.0) text += "  残り 約 " + FormatElapsed(spent * (span - done) / done + 0.5);
    }
    if (!run_.step.empty()) text += "  (" + run_.step + ")";
    ProgressBar1.text = text;
}

void TForm1::EndRun(int drawn, bool stopped, const std::string& unit, bool kept) {
    if (run_.name.empty()) return;
    const std::string count = std::to_string(drawn) + " " + unit;
    std::string line;
    if (!stopped) {
        line = "完了: " + run_.name + " " + count + ", 所要時間 " + FormatElapsed(Clock() - run_.started);
    } else if (drawn < 0) {
        line = "中止しました: " + run_.name;
    } else if (drawn > 0 && kept) {
        line = "中止しました: " + run_.name + " のうち描いた " + count + "は図面に残っています (元に戻す で消せます)";
    } else {
        line = "中止しました: " + run_.name + " は図面に何も残していません";
    }
    run_ = RunClock{};
    ProgressBar1.text.clear();
    try {
        Feedback().Prompt(line + "\r\n");
    } catch (const host::HostError&) {
        // The CAD program went away; the run has ended anyway.
    }
}

}  // namespace velsorn
