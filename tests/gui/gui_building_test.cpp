// The held building in the windows: where it comes from is shown on both windows, and a diagram
// asked for in another drawing waits for the user's yes, once per drawing.
#include <QLabel>
#include <QPushButton>

#include "cad/scripted_interaction.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

// Takes the building from one drawing with Button2, then presses Button3 in a second drawing and
// again back in the first, watching the questions asked and the entities in model space. The order
// matters: the refusal comes first, to show that it adds nothing and is not remembered, then the
// consent, which is. Questions and answers pass through question_sink, so the test itself plays
// the user.
TEST_F(GuiWindows, BuildingFromAnotherDrawingIsShownAndAskedForOncePerDrawing) {
    auto user = std::make_shared<cad::ScriptedInteraction>();
    session->cad->SetInteraction(user);
    user->AnswerSelectLayers({"BUILDING"});
    session->Show();
    EXPECT_EQ(Widget<QLabel>("BuildingLabel")->text().toStdString(), "建物: 未取得");
    Widget<QPushButton>("Button2")->click();
    const std::size_t edges = session->form.BuildingEdges.size();
    ASSERT_GT(edges, 0u);
    const std::string source = "建物: box_r2000.dxf (" + std::to_string(edges) + " 辺)";
    EXPECT_EQ(Widget<QLabel>("BuildingLabel")->text().toStdString(), source);
    EXPECT_EQ(session->drawing_window->StatusNote().toStdString(), source);

    std::vector<std::string> questions;
    bool yes = false;
    // Holds yes by reference, so the same sink refuses at first and consents once the flag is set
    // below.
    session->ui.question_sink = [&](const std::string&, const std::string& text) {
        questions.push_back(text);
        return yes;
    };
    // Looks the document up at each call, so the count follows the drawing that is open at that
    // moment.
    const auto entities = [&] { return session->cad->document()->drawing().model_space.size(); };
    auto* hourly = Widget<QPushButton>("Button3");

    ASSERT_EQ(session->drawing_window->OpenFile(Samples() / "lshape_r12.dxf"), "");
    EXPECT_EQ(session->drawing_window->StatusNote().toStdString(), source) << "the building is kept";
    const std::size_t before = entities();
    hourly->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("box_r2000.dxf"), std::string::npos);
    EXPECT_NE(questions[0].find("lshape_r12.dxf"), std::string::npos);
    EXPECT_EQ(entities(), before) << "no answers no";

    yes = true;
    hourly->click();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_GT(entities(), before);
    hourly->click();
    EXPECT_EQ(questions.size(), 2u) << "asked once for this drawing";

    // In the building's own drawing nothing is asked.
    ASSERT_EQ(session->drawing_window->OpenFile(Samples() / "box_r2000.dxf"), "");
    hourly->click();
    EXPECT_EQ(questions.size(), 2u);
    // front() is evaluated only when the check fails, that is when messages holds something.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace velsorn::gui
