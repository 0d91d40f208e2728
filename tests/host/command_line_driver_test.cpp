// The command-line driver against a command line that plays back what a CAD program shows.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "host/command_line_driver.h"

namespace velsorn::host {
namespace {

// Shows the prompt lines queued (the last one stays) and a history; records what is typed.
class PlayedCommandLine : public CommandChannel {
public:
    bool WindowExists() const override { return exists; }
    bool Ready() const override { return ready; }
    void BringToFront() override { ++raised; }
    void Type(std::string_view text) override {
        typed.emplace_back(text);
        if (on_type) on_type(std::string(text));
    }
    std::string PromptLine() const override {
        if (lines.size() > 1) {
            std::string line = lines.front();
            lines.pop_front();
            return line;
        }
        return lines.empty() ? std::string() : lines.front();
    }
    std::string History() const override { return history; }

    bool exists = true, ready = true;
    int raised = 0;
    mutable std::deque<std::string> lines{kIdlePrompt};
    std::string history;
    std::vector<std::string> typed;
    std::function<void(const std::string&)> on_type;
};

const PollPause kNoPause = [](int) {};

TEST(CommandLineDriver, WaitNeedsTheIdlePromptTwiceWithItsBlank) {
    struct Case {
        std::deque<std::string> lines;
        std::string history;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"コマンド: ", "コマンド: "}, "コマンド: SELECT\n総数 3 個\n", kCommandDone},
        // Without the blank the line is another prompt: the wait runs out.
        {{"コマンド:"}, "", kCommandFailed},
        // Another prompt between two idle ones starts the count again.
        {{"コマンド: ", "オブジェクトを選択: ", "コマンド: ", "コマンド: "}, "", kCommandDone},
        // Empty reads do not interrupt, but two of them end the wait.
        {{"コマンド: ", "", "コマンド: "}, "", kCommandDone},
        {{"", "オブジェクトを選択: ", ""}, "", kCommandFailed},
        // The cancel word after the marker turns a finished wait into a cancelled one.
        {{"コマンド: "}, "コマンド: iD\n点を指定: *キャンセル*\n", kCommandCancelled},
        {{"コマンド: "}, "*キャンセル*\nコマンド: iD\nX = 1\n", kCommandDone},
    };
    for (const Case& c : cases) {
        PlayedCommandLine cl;
        cl.lines = c.lines;
        cl.history = c.history;
        const std::string marker = c.history.find("SELECT") != std::string::npos ? "SELECT" : "iD";
        EXPECT_EQ(WaitForCommandPrompt(&cl, marker, 100, 2, kNoPause), c.expected) << c.lines.front();
    }
    PlayedCommandLine blocked;
    blocked.ready = false;
    EXPECT_EQ(WaitForCommandPrompt(&blocked, "iD", 100, 2, kNoPause), kCommandFailed);
}

TEST(CommandLineDriver, SystemVariableFromThePromptOrTheHistory) {
    PlayedCommandLine cl;
    cl.lines = {"OSMODE の新しい値を入力 <  37 >: "};
    EXPECT_EQ(ReadSystemVariable(&cl, "OSMODE"), "37");
    ASSERT_EQ(cl.typed.size(), 2u);
    EXPECT_EQ(cl.typed[0], "'SETVAR OSMODE\r");
    EXPECT_EQ(cl.typed[1], std::string(1, kCancelCharacter));

    // ACADVER answers in the history; only the text between "=" and "(" is taken, quotes and all.
    PlayedCommandLine ver;
    ver.history = "コマンド: ACADVER\nACADVER = \"AC1015\" (読み込み専用)\n";
    EXPECT_EQ(ReadSystemVariable(&ver, "ACADVER"), "\"AC1015\"");
    EXPECT_EQ(ver.typed[0], "ACADVER\r");
    PlayedCommandLine none;
    none.history = "コマンド: LAYERPMODE\n";
    EXPECT_EQ(ReadSystemVariable(&none, "layerpmode"), "");
    EXPECT_EQ(none.typed[0], "layerpmode\r");
}

TEST(CommandLineDriver, NoCadMeansEmptyReadsAndNothingSent) {
    PlayedCommandLine gone;
    gone.exists = false;
    gone.history = "コマンド: \n";
    for (CommandChannel* c : {static_cast<CommandChannel*>(&gone), static_cast<CommandChannel*>(nullptr)}) {
        EXPECT_EQ(ReadSystemVariable(c, "OSMODE"), "");
        EXPECT_EQ(ReadCommandLine(c), "");
        EXPECT_EQ(ReadCommandHistory(c), "");
        EXPECT_FALSE(BringCadToFront(c));
        SendCommandText(c, "LINE ");
        TAcadPoint p;
        EXPECT_EQ(PickPointByCommandLine(c, p, kNoPause), kCommandFailed);
    }
    EXPECT_TRUE(gone.typed.empty());
    EXPECT_EQ(gone.raised, 0);
}

// The played CAD answers LASTPOINT with the point the user is taken to have picked.
int Pick(const std::string& lastpoint, TAcadPoint& p) {
    PlayedCommandLine cl;
    cl.history = "コマンド: iD\n";
    cl.on_type = [&](const std::string& text) {
        if (text == "'SETVAR LASTPOINT\r") cl.lines = {"LASTPOINT の新しい値を入力 <" + lastpoint + ">: "};
        if (text.size() == 1) cl.lines = {kIdlePrompt};
    };
    return PickPointByCommandLine(&cl, p, kNoPause);
}

TEST(CommandLineDriver, PickOfTheSentinelIsNothingPicked) {
    TAcadPoint p;
    EXPECT_EQ(Pick("10.5,20,0", p), kCommandDone);
    EXPECT_EQ(double(p.x), 10.5);
    EXPECT_EQ(Pick("123.0000,456.0000,789.0000", p), kCommandCancelled);
    EXPECT_EQ(Pick("123,456,789.0001", p), kCommandDone);
}

TEST(CommandLineDriver, TextAfterLastCutsThroughEachFirstOccurrence) {
    EXPECT_EQ(TextAfterLast("SELECT", "a SELECT b\nSELECT  総数 2 個 \r\n"), "総数 2 個");
    EXPECT_EQ(TextAfterLast("SELECT", "nothing here"), "");
    // Overlapping occurrences: "aa" cut from "xaaay" leaves "ay", not "y".
    EXPECT_EQ(TextAfterLast("aa", "xaaay"), "ay");
}

}  // namespace
}  // namespace velsorn::host
