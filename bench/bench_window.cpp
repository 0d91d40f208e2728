// A whole diagram run in the window, as a user clicks it, for timing against the same run of the
// velsorn command (farm-bench pairs the two): the windows on Qt's offscreen platform, the sample
// opened, the building acquired by layer, the diagram's button clicked; the questions of the CAD
// are answered by script. Prints the run's own seconds and what the window drew.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/scripted_interaction.h"
#include "gui/gui_session.h"

namespace {

// Goes to stderr with exit status 2 from both argument checks: fewer than two arguments, or an
// unknown job or a wall job without a handle.
constexpr const char* kUsage =
    "usage: bench_window equal-time|wall DRAWING.dxf [--step 10|30|60] [--wall HANDLE] [--stop-after MS]\n"
    "Runs the equal-time diagram (Button6) or the wall diagrams on the line HANDLE (Button5) of\n"
    "the layer BUILDING in the window, on the offscreen platform unless QT_QPA_PLATFORM says\n"
    "otherwise, and prints the seconds of the click and the entities drawn. --stop-after clicks the\n"
    "stop button (Button7) MS milliseconds into the run and prints how long the run took to end.\n"
    "Without a job (as ./run.sh bench runs it) it times the equal-time diagram of lshape_r12.dxf.\n";

// Maps the step in seconds to the index of a step radio group: "10" gives 0, "60" gives 2, and any
// other text, "30" included, gives 1.
int StepIndex(const std::string& step) {
    if (step == "10") return 0;
    if (step == "60") return 2;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    // Flags meant for the benchmark library are dropped, so a call that carries only those leaves
    // the list empty and gets the default job below.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark", 0) != 0) args.push_back(argv[i]);
    // Run with the other benchmarks (no job named): the equal-time diagram of the L-shaped sample.
    if (args.empty()) args = {"equal-time", std::string(VELSORN_SAMPLES_DIR) + "/lshape_r12.dxf"};
    if (args.size() < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string job = args[0];
    const std::filesystem::path drawing = args[1];
    std::string step = "30", wall;
    // -1 means no stop was asked for; 0 is a real delay, which is why the later tests are >= 0.
    int stop_after = -1;
    // Options are read as name and value pairs after the job and drawing. With five arguments, i =
    // 2 takes args[2] and args[3], then i = 4 ends the loop, so a last name without a value is
    // ignored.
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--step") step = args[i + 1];
        else if (args[i] == "--wall") wall = args[i + 1];
        else if (args[i] == "--stop-after") stop_after = std::atoi(args[i + 1].c_str());
    }
    if ((job != "equal-time" && job != "wall") || (job == "wall" && wall.empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Must come before the QApplication below, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velsorn_bench_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    velsorn::AppPaths paths;
    paths.executable = folder / "velsorn";
    int status = 0;
    {
        // The enclosing block destroys the session before the folder its paths point into is
        // removed.
        velsorn::gui::GuiSession session(paths, std::filesystem::path());
        // Messages go to stderr, which leaves stdout to the result lines.
        session.ui.message_sink = [](const std::string& caption, const std::string& text) {
            std::fprintf(stderr, "message: %s: %s\n", caption.c_str(), text.c_str());
        };
        session.ui.question_sink = [](const std::string&, const std::string&) { return true; };
        if (const std::string error = session.drawing_window->OpenFile(drawing); !error.empty()) {
            std::fprintf(stderr, "bench_window: %s\n", error.c_str());
            return 1;
        }
        session.Show();
        // Handles the events pending from Show now, so that they don't fall into the timed part.
        QApplication::processEvents();
        auto user = std::make_shared<velsorn::cad::ScriptedInteraction>();
        session.cad->SetInteraction(user);
        // The answer has to be in place before the Button2 click that asks for it.
        user->AnswerSelectLayers({"BUILDING"});
        auto button = [&](const char* name) {
            return qobject_cast<QAbstractButton*>(session.main_window->WidgetOf(name));
        };
        button("Button2")->click();
        if (session.form.BuildingEdges.empty()) {
            std::fputs("bench_window: no building on the layer BUILDING\n", stderr);
            return 1;
        }
        // Counted after the acquisition, so the difference at the end covers the diagram run
        // alone.
        const std::size_t before = session.cad->document()->drawing().model_space.size();
        const auto started = std::chrono::steady_clock::now();
        // The zero time point stands for "stop not clicked" and is tested after the run.
        std::chrono::steady_clock::time_point stop_clicked{};
        if (stop_after >= 0) {
            // The timer fires only while events are being processed, so the click lands during the
            // run only if the run itself lets events through.
            QTimer::singleShot(stop_after, [&] {
                stop_clicked = std::chrono::steady_clock::now();
                button("Button7")->click();
            });
        }
        if (job == "equal-time") {
            session.form.RadioGroup5.index = StepIndex(step);
            session.main_window->Refresh();
            button("Button6")->click();
        } else {
            session.form.RadioGroup6.index = StepIndex(step);
            session.main_window->Refresh();
            // Both answers are queued before the click, because the run asks for them inside
            // click().
            user->AnswerEntity(wall);
            user->AnswerInsertion({0, 0, 0});
            button("Button5")->click();
        }
        // Relies on click() returning only once the run is over; the figure also includes setting
        // the step and the Refresh.
        const auto ended = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(ended - started).count();
        if (stop_after >= 0) {
            if (stop_clicked == std::chrono::steady_clock::time_point{})
                std::printf("the run ended before the stop button was clicked\n");
            else
                std::printf("stopped %.3f s after the stop button was clicked\n",
                            std::chrono::duration<double>(ended - stop_clicked).count());
        }
        const std::size_t after = session.cad->document()->drawing().model_space.size();
        std::printf("%s %s: %.3f s in the window, %zu entities drawn\n", job.c_str(), drawing.filename().c_str(),
                    seconds, after - before);
        // A full run that drew nothing fails with status 1; with a stop requested, an empty result
        // is accepted.
        if (after == before && stop_after < 0) status = 1;
        // Puts the drawing window's own interaction back in place of the scripted one before the
        // session ends.
        session.cad->SetInteraction(session.drawing_window->interaction());
    }
    std::filesystem::remove_all(folder);
    return status;
}
