// The drawing tools of the second settings tab in a session without a window: boundary lines,
// the outline of a selection and the line conversion, all through the embedded CAD.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script/session.h"
#include "cad/system_variables.h"

namespace velsorn {
namespace {

// Runs the drawing commands of the window against an embedded CAD held by a Session. A test draws
// its input straight into model space, queues the user's answer on the scripted interaction and
// then calls the button handler. The answer must be queued before the click, since the handler
// asks for it while it runs. Results are read back from the drawing, the system variables, the
// message list and the undo history.
class DrawingTools : public ::testing::Test {
protected:
    DrawingTools() : s(out, AppPaths{"/nonexistent/velsorn", {}}) {}

    // Fetches the model space on first use and keeps the reference for the rest of the test.
    host::IBlock& Space() {
        if (!space) space = s.cad->ActiveDocument()->ModelSpace();
        return *space;
    }
    // Draws four separate lines, each starting where the one before ended, so a command has to
    // join them itself.
    void Rect(double x0, double y0, double x1, double y1) {
        Space().AddLine({x0, y0, 0}, {x1, y0, 0});
        Space().AddLine({x1, y0, 0}, {x1, y1, 0});
        Space().AddLine({x1, y1, 0}, {x0, y1, 0});
        Space().AddLine({x0, y1, 0}, {x0, y0, 0});
    }
    // The pointers refer to entities inside the drawing, so call this again after anything is
    // drawn or undone.
    std::vector<const cad::Entity*> Of(cad::EntityKind kind) {
        std::vector<const cad::Entity*> found;
        for (const cad::Entity& e : s.drawing().model_space)
            if (e.kind == kind) found.push_back(&e);
        return found;
    }
    std::string Variable(const std::string& name) {
        return cad::FormatVariable(s.cad->ActiveDocument()->GetVariable(name));
    }

    // The session is constructed with this stream, so it has to be declared before it.
    std::ostringstream out;
    Session s;
    host::Ref<host::IBlock> space;
};

TEST_F(DrawingTools, OutlineOfTwoOverlappingRectangles) {
    Rect(0, 0, 1000, 1000);
    Rect(500, 500, 1500, 1500);
    // A value set beforehand shows that the command leaves the user's snap setting as it found it.
    s.cad->ActiveDocument()->SetVariable("OSMODE", 37);
    s.interaction->AnswerSelectAll();
    s.form.Button1Click();
    const auto pls = Of(cad::EntityKind::LwPolyline);
    ASSERT_EQ(pls.size(), 1u);
    const auto& g = std::get<cad::PolylineGeom>(pls[0]->geom);
    EXPECT_TRUE(g.closed);
    // Each square loses the corner that lies inside the other, (1000,1000) and (500,500). Six
    // corners remain, and the crossings at (1000,500) and (500,1000) make eight.
    EXPECT_EQ(g.vertices.size(), 8u);
    EXPECT_EQ(Variable("OSMODE"), "37");
    EXPECT_EQ(s.form.State, WindowState::Normal);
    EXPECT_TRUE(s.ui.messages.empty());
}

TEST_F(DrawingTools, OutlineThatDoesNotCloseSaysSoAndACancelSaysNothing) {
    Space().AddLine({0, 0, 0}, {1000, 0, 0});
    Space().AddLine({1000, 0, 0}, {1000, 1000, 0});
    // The side from (0,1000) back to (0,0) is left out, so the three lines cannot form a closed
    // outline.
    Space().AddLine({1000, 1000, 0}, {0, 1000, 0});
    s.interaction->AnswerSelectAll();
    s.form.Button1Click();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "日影作成に失敗しました．");

    s.interaction->AnswerCancel();
    s.form.Button1Click();
    // The message list is not cleared between the clicks, so a count that is still 1 means the
    // cancel added nothing.
    EXPECT_EQ(s.ui.messages.size(), 1u);
    EXPECT_TRUE(Of(cad::EntityKind::LwPolyline).empty());
    EXPECT_EQ(s.form.State, WindowState::Normal);
}

TEST_F(DrawingTools, ThickCircleBecomesRedWireFrameInOneUndoStep) {
    const std::string handle = Space().AddCircle({0, 0, 0}, 1000)->Handle();
    // AddCircle takes no thickness, so it is set on the stored entity, which is the last one
    // because it was just added.
    auto& circle = s.drawing().model_space.back();
    circle.thickness = 3000;
    s.interaction->AnswerEntity(handle);
    s.form.Button19Click();
    const auto lines = Of(cad::EntityKind::Line);
    // 64 chords, their raised copies and 64 shared verticals.
    ASSERT_EQ(lines.size(), 192u);
    for (const cad::Entity* l : lines) EXPECT_EQ(l->color, 1);
    // The lines are red, yet the current colour must still be BYLAYER, or whatever the user draws
    // next would be red too.
    EXPECT_EQ(Variable("CECOLOR"), "BYLAYER");
    EXPECT_EQ(Of(cad::EntityKind::Circle).size(), 1u);
    EXPECT_FALSE(s.cad->document()->group_open());
    // One undo has to take back all 192 lines while the circle, drawn before the command, stays.
    s.cad->document()->Undo();
    EXPECT_TRUE(Of(cad::EntityKind::Line).empty());
    EXPECT_EQ(Of(cad::EntityKind::Circle).size(), 1u);
}

TEST_F(DrawingTools, BoundaryLinesAroundTheSelectedSiteAsOneUndoStep) {
    Rect(0, 0, 20000, 30000);
    s.interaction->AnswerSelectAll();
    s.form.Button20Click();
    EXPECT_EQ(Of(cad::EntityKind::LwPolyline).size(), 2u);
    EXPECT_NE(s.cad->document()->history.find("敷地の線分、ポリラインを選択 : "), std::string::npos);
    s.cad->document()->Undo();
    EXPECT_TRUE(Of(cad::EntityKind::LwPolyline).empty());
    // The site's four lines were drawn before the command, so the single undo removes both
    // polylines and leaves them.
    EXPECT_EQ(Of(cad::EntityKind::Line).size(), 4u);
}

}  // namespace
}  // namespace velsorn
