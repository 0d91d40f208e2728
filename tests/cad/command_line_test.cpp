// The embedded CAD's command line as the tools drive it: prompts, history, typed input that a
// command waits for, selections, export, drawing commands and undo groups.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "cad/command_line.h"
#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"
#include "cad/system_variables.h"

namespace velsorn::cad {
namespace {

using namespace host;

// Each test gets its own scripted user, application, blank drawing and command-line channel. Tests
// type text through the channel, then check the drawing, the history or the prompt.
class CommandLine : public ::testing::Test {
protected:
    // The order matters: the channel and the model space are taken only once a drawing is open,
    // since the model space comes from the active document.
    void SetUp() override {
        user = std::make_shared<ScriptedInteraction>();
        app = std::make_shared<CadApplication>(user);
        app->NewDrawing();
        channel = std::make_unique<CommandLineChannel>(app);
        ms = app->ActiveDocument()->ModelSpace();
    }
    CadDocument& doc() { return *app->document(); }
    // The pointers refer to elements of the drawing's own model-space container, so a result is
    // good only until the drawing changes. Tests call this again after each command that may add
    // or remove entities.
    std::vector<const Entity*> Of(EntityKind kind) {
        std::vector<const Entity*> out;
        for (const Entity& e : doc().drawing().model_space)
            if (e.kind == kind) out.push_back(&e);
        return out;
    }
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's files.
    std::filesystem::path Temp(const std::string& name) {
        return std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name);
    }

    std::shared_ptr<ScriptedInteraction> user;
    std::shared_ptr<CadApplication> app;
    std::unique_ptr<CommandLineChannel> channel;
    Ref<IBlock> ms;
    const std::string cancel = std::string(1, kCancelCharacter);
};

TEST_F(CommandLine, VariablesReadThroughTheCommandLine) {
    EXPECT_EQ(channel->PromptLine(), "コマンド: ");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "OSMODE"), "0");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "CECOLOR"), "BYLAYER");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "LAYERPMODE"), "ON");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "ACADVER"), "\"AC1015\"");
    // Reading variables must leave no command half entered: the plain prompt is back.
    EXPECT_EQ(channel->PromptLine(), "コマンド: ");
    // A space enters a word just as Enter does, so this one string sets four variables. The
    // trailing space is needed to submit the last value, OFF.
    SendCommandText(channel.get(), "CECOLOR 1 OSMODE 37 FILEDIA 0 LAYERPMODE OFF ");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "CECOLOR"), "1");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "OSMODE"), "37");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "FILEDIA"), "0");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "LAYERPMODE"), "OFF");
    EXPECT_NE(doc().history.find("ACADVER = \"AC1015\" (読み込み専用)"), std::string::npos);
}

TEST_F(CommandLine, ACommandWaitsForTheRestOfItsTypedInput) {
    // The name is entered but no value follows, so the command stays open and its prompt offers
    // the current value, 0, in angle brackets.
    SendCommandText(channel.get(), "'SETVAR OSMODE\r");
    EXPECT_EQ(channel->PromptLine(), "OSMODE の新しい値を入力 <0>: ");
    EXPECT_EQ(doc().command_name, "SETVAR");
    SendCommandText(channel.get(), "5\r");
    EXPECT_EQ(channel->PromptLine(), "コマンド: ");
    EXPECT_EQ(ReadSystemVariable(channel.get(), "OSMODE"), "5");
    // The command is echoed once although it ran again with the rest of its input.
    const std::string& h = doc().history;
    // The first echo must also be the last one at or before the first "<0>" prompt. Echoes further
    // on in the history are not counted.
    EXPECT_EQ(h.find("'SETVAR"), h.rfind("'SETVAR", h.find("<0>")));
    EXPECT_EQ(h.find("OSMODE の新しい値を入力 <0>: 5"), h.rfind("OSMODE の新しい値を入力 <0>: 5"));

    // A polyline typed point by point, closed, then the cancel that ends any command.
    SendCommandText(channel.get(), cancel + cancel + "OSMODE 0 ");
    SendCommandText(channel.get(), "PLINE 0,0\r");
    SendCommandText(channel.get(), "1000,0\r");
    SendCommandText(channel.get(), "1000,500\r");
    // Nothing reaches the model space while the command is still taking points.
    EXPECT_TRUE(Of(EntityKind::LwPolyline).empty());
    SendCommandText(channel.get(), "C\r" + cancel);
    const auto pls = Of(EntityKind::LwPolyline);
    ASSERT_EQ(pls.size(), 1u);
    const auto& g = std::get<PolylineGeom>(pls[0]->geom);
    EXPECT_TRUE(g.closed);
    // Closing sets the flag and adds no fourth vertex repeating 0,0.
    EXPECT_EQ(g.vertices.size(), 3u);
    EXPECT_EQ(channel->PromptLine(), "コマンド: ");
}

TEST_F(CommandLine, LinesInOneUndoGroupInTheCurrentColour) {
    SendCommandText(channel.get(), cancel + cancel + "UNDO BE ");
    SendCommandText(channel.get(), "CECOLOR 1 ");
    // The first Enter of each pair submits the end point and the second, on empty input, ends
    // LINE. The two commands therefore draw one segment each.
    SendCommandText(channel.get(),
                    "LINE 0.0000,0.0000,0.0000 10.0000,0.0000,500.0000\r\r"
                    "LINE 10,0,0 10,10,0\r\r");
    SendCommandText(channel.get(), cancel + cancel + "UNDO E ");
    const auto lines = Of(EntityKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->color, 1);
    EXPECT_EQ(double(std::get<LineGeom>(lines[0]->geom).end.z), 500.0);
    EXPECT_FALSE(doc().group_open());
    // One step takes back the whole group, so both lines vanish together.
    SendCommandText(channel.get(), "UNDO 1 ");
    EXPECT_TRUE(Of(EntityKind::Line).empty());
    // The colour was set inside the group and goes with it.
    EXPECT_EQ(ReadSystemVariable(channel.get(), "CECOLOR"), "BYLAYER");
}

TEST_F(CommandLine, SelectionCountsThenExportOfThePreviousSelection) {
    ms->AddLine({0, 0, 0}, {10, 0, 0});
    ms->AddCircle({5, 5, 0}, 2);
    const std::string circle = ms->AddCircle({50, 5, 0}, 3)->Handle();
    // The answer is queued before SELECT asks for it. The window from -1,-1 to 20,20 holds the
    // line and the circle around 5,5; the circle around 50,5 spans x 47 to 53 and stays outside,
    // hence a count of 2.
    user->AnswerSelection({ScreenSelection::Mode::Window, {}, {-1, -1, 0}, {20, 20, 0}});

    SendCommandText(channel.get(), cancel + cancel + kLastPointSentinelText);
    SendCommandText(channel.get(), "SELECT ");
    EXPECT_EQ(WaitForCommandPrompt(channel.get(), "SELECT", 100, 600, [](int) {}), kCommandDone);
    const std::string tail = TextAfterLast("SELECT", ReadCommandHistory(channel.get()));
    EXPECT_NE(tail.find("認識された数: 2\nオブジェクトを選択"), std::string::npos) << tail;
    // The last point is now the window's second corner.
    EXPECT_EQ(ReadSystemVariable(channel.get(), "LASTPOINT"), "20,20,0");

    const auto file = Temp("export.dxf");
    SendCommandText(channel.get(), "DXFOUT " + file.string() + "\rO P \rV 2000 16\r");
    Drawing read;
    LoadDxf(file, read);
    // P exported just the two windowed entities, not all three in the drawing.
    EXPECT_EQ(read.model_space.size(), 2u);

    // One object picked; its export replaces the file.
    user->AnswerEntity(circle);
    SendCommandText(channel.get(), "SELECT SINGLE ");
    const std::string single = TextAfterLast("SELECT", ReadCommandHistory(channel.get()));
    EXPECT_NE(single.find("認識された数: 1\nオブジェクトを選択"), std::string::npos) << single;
    SendCommandText(channel.get(), "DXFOUT " + file.string() + "\rO SINGLE P V 2000 16\r");
    // Loading into the same Drawing replaces what it held: one entity now, not three.
    LoadDxf(file, read);
    ASSERT_EQ(read.model_space.size(), 1u);
    EXPECT_EQ(std::get<CircleGeom>(read.model_space[0].geom).radius, 3.0);
    std::filesystem::remove(file);

    // Two selections typed: the previous one (the circle) and all; the circle counts once.
    SendCommandText(channel.get(), "SELECT P ALL \r");
    const std::string two = TextAfterLast("SELECT", ReadCommandHistory(channel.get()));
    // P finds 1 and ALL finds 3, but the total is 3 rather than 4 because the circle is in both.
    EXPECT_NE(two.find("認識された数: 1\n認識された数: 3\n総数 3 個\nオブジェクトを選択"), std::string::npos) << two;
}

TEST_F(CommandLine, PointPickedWithIdOrNot) {
    TAcadPoint p;
    user->AnswerPoint({12.5, -3, 4});
    EXPECT_EQ(PickPointByCommandLine(channel.get(), p, [](int) {}), kCommandDone);
    EXPECT_EQ(double(p.x), 12.5);
    EXPECT_EQ(double(p.z), 4.0);
    // This point comes back as a cancel although the user did answer with it, the same result as
    // the real cancel below.
    user->AnswerPoint({123, 456, 789});
    EXPECT_EQ(PickPointByCommandLine(channel.get(), p, [](int) {}), kCommandCancelled);
    user->AnswerCancel();
    EXPECT_EQ(PickPointByCommandLine(channel.get(), p, [](int) {}), kCommandCancelled);
    // With no drawing open the pick reports failure, which callers can tell from a cancel, and
    // reading a variable gives an empty string.
    app->CloseDrawing();
    EXPECT_EQ(PickPointByCommandLine(channel.get(), p, [](int) {}), kCommandFailed);
    EXPECT_EQ(ReadSystemVariable(channel.get(), "OSMODE"), "");
}

}  // namespace
}  // namespace velsorn::cad

namespace velsorn::cad {
namespace {

// Typed values become coordinates and variables of the drawing: words that strtod takes for
// numbers must not.
TEST(TypedInput, NonFiniteAndOverflowingNumbersAreRefused) {
    // The last two are well-formed numbers, but a double ends near 1.8e308, so they would overflow
    // to infinity.
    for (const char* text : {"nan", "inf", "-inf", "infinity", "1e400", "-1e309"}) {
        SCOPED_TRACE(text);
        // A refused text must leave the caller's value untouched, so v starts at a number that
        // none of the inputs could produce.
        double v = 7;
        EXPECT_FALSE(ParseRealInput(text, v));
        EXPECT_EQ(v, 7);
        TAcadPoint p;
        EXPECT_FALSE(ParsePointInput(std::string("1,") + text, p));
        // Variable input reports a bad number by throwing, where the two parsers above return
        // false.
        EXPECT_THROW(ParseVariableInput("TEXTSIZE", text), host::HostError);
    }
    double v = 0;
    // A leading plus sign is still accepted, so the refusals do not come from an overly strict
    // number format.
    EXPECT_TRUE(ParseRealInput("+2.5", v));
    EXPECT_EQ(v, 2.5);
}

}  // namespace
}  // namespace velsorn::cad
