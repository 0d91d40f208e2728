// The script front: how a line that fails ends the session.
#include <stdexcept>

#include "app/script/script_runner.h"
#include "app_fixture.h"

namespace velsorn::testing {
namespace {

using ScriptRunnerTest = AppFolder;

// A handler that fails with something other than a host error still stops the session with
// status 2 at its line, and the lines before it have run.
TEST_F(ScriptRunnerTest, AnyFailureOfALineStopsWithItsNumber) {
    std::ostringstream out, err;
    Session session(out, paths);
    session.form.RegisterHandler("Button2Click", [] { throw std::length_error("too many rows"); });
    std::istringstream script("print Edit3\n# a comment\nclick Button2\nprint Edit5\n");
    EXPECT_EQ(RunScript(script, "s.vscript", session, err), 2);
    EXPECT_EQ(out.str(), "Edit3 = 36\n");
    EXPECT_NE(err.str().find("s.vscript:3: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("too many rows"), std::string::npos) << err.str();
}

// Words left over after a complete command make the line malformed instead of being ignored.
TEST_F(ScriptRunnerTest, LeftoverWordsAreMalformed) {
    const char* const lines[] = {"new x", "undo 2", "click Button2 now", "rightclick Button2 twice"};
    for (const char* line : lines) {
        std::ostringstream out, err;
        Session session(out, paths);
        std::istringstream script(std::string("print Edit3\n") + line + "\n");
        EXPECT_EQ(RunScript(script, "s.vscript", session, err), 2) << line;
        EXPECT_NE(err.str().find("s.vscript:2: "), std::string::npos) << err.str();
    }
    std::ostringstream out, err;
    Session session(out, paths);
    std::istringstream fine("new\nundo\nclick Button2\n");
    EXPECT_EQ(RunScript(fine, "s.vscript", session, err), 0) << err.str();
}

// Grid coordinates are bounded: a script cannot make a grid of millions of rows or overflow a
// row number, and a refused line changes nothing.
TEST_F(ScriptRunnerTest, GridCellsBeyondTheRowLimitAreRefused) {
    const std::string far = std::to_string(StringGrid::kMaxRows);
    const std::string lines[] = {"cell StringGrid1 10000000 0 x",    "cell StringGrid1 2147483647 0 x",
                                 "cell StringGrid1 " + far + " 0 x", "cell StringGrid1 -1 0 x",
                                 "cell StringGrid1 1 9999 x",        "set StringGrid1.RowCount 2147483647"};
    for (const std::string& line : lines) {
        std::ostringstream out, err;
        Session session(out, paths);
        const int rows = session.form.StringGrid1.row_count;
        std::istringstream script(line + "\n");
        EXPECT_EQ(RunScript(script, "s.vscript", session, err), 2) << line;
        EXPECT_NE(err.str().find("s.vscript:1: "), std::string::npos) << err.str();
        EXPECT_EQ(session.form.StringGrid1.row_count, rows) << line;
    }
    std::ostringstream out, err;
    Session session(out, paths);
    std::istringstream last("cell StringGrid1 " + std::to_string(StringGrid::kMaxRows - 1) + " 0 x\n");
    EXPECT_EQ(RunScript(last, "s.vscript", session, err), 0) << err.str();
    EXPECT_EQ(session.form.StringGrid1.row_count, StringGrid::kMaxRows);
}

// "export FILE [A3|A4] [NNNdpi]": the paper and resolution reach the sheet; a file name with
// blanks stays whole, and a resolution out of range is refused at its line.
TEST_F(ScriptRunnerTest, ExportTakesPaperAndResolution) {
    std::ostringstream out, err;
    Session session(out, paths);
    std::vector<std::string> seen;
    session.export_picture = [&](const cad::Drawing&, const PictureSheet& sheet, const std::string& path,
                                 std::vector<std::string>&) -> std::optional<std::string> {
        seen.push_back(path + "|" + sheet.paper + "|" + std::to_string(sheet.dpi));
        return std::nullopt;
    };
    std::istringstream script(
        "new\nexport a.png\nexport my sheet.png A4 300dpi\nexport b.pdf A3\nexport c.png 9000dpi\n");
    EXPECT_EQ(RunScript(script, "s.vscript", session, err), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a.png|A3|200", "my sheet.png|A4|300", "b.pdf|A3|300"}));
    EXPECT_NE(err.str().find("s.vscript:5: "), std::string::npos) << err.str();
}

}  // namespace
}  // namespace velsorn::testing
