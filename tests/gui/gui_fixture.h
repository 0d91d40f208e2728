// The two windows of the program on Qt's offscreen platform, for tests that drive them through
// real widget events: a session on a copy-free sample drawing, messages and questions collected.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/scripted_interaction.h"
#include "gui/gui_session.h"
#include "tests/samples_dir.h"

namespace velsorn::gui::testing {

namespace fs = std::filesystem;

inline fs::path Samples() { return SamplesDir(); }

class GuiWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "gui_window_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }

    void SetUp() override {
        folder = fs::temp_directory_path() / ("velsorn_gui_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        AppPaths paths;
        paths.executable = folder / "velsorn";
        session = std::make_unique<GuiSession>(paths, folder / "velsorn.ini");
        session->ui.message_sink = [this](const std::string&, const std::string& text) { messages.push_back(text); };
        ASSERT_EQ(session->drawing_window->OpenFile(Samples() / "box_r2000.dxf"), "");
    }

    void TearDown() override {
        session.reset();
        fs::remove_all(folder);
    }

    template <class W>
    W* Widget(const std::string& control) {
        W* w = qobject_cast<W*>(session->main_window->WidgetOf(control));
        EXPECT_NE(w, nullptr) << control;
        return w;
    }

    // The building of the sample acquired through its layer, answered by a script rather than in
    // the drawing window, which is given back its requests afterwards.
    void AcquireBuilding() {
        auto user = std::make_shared<cad::ScriptedInteraction>();
        session->cad->SetInteraction(user);
        user->AnswerSelectLayers({"BUILDING"});
        qobject_cast<QAbstractButton*>(session->main_window->WidgetOf("Button2"))->click();
        session->cad->SetInteraction(session->drawing_window->interaction());
        ASSERT_FALSE(session->form.BuildingEdges.empty());
    }

    // Runs the action after the event loop has started waiting for the user.
    static void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

    void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    fs::path folder;
    std::unique_ptr<GuiSession> session;
    std::vector<std::string> messages;
};

}  // namespace velsorn::gui::testing
