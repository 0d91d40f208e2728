// A drawing read from another DXF version is saved as R2000, and the first save says so.
#include <QPlainTextEdit>

#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

TEST_F(GuiWindows, SavingAnOlderDrawingAsR2000SaysSoOnce) {
    const struct {
        const char* sample;
        int told;
    } cases[] = {{"lshape_r12.dxf", 1}, {"tower_r2018.dxf", 1}, {"box_r2000.dxf", 0}};
    DrawingWindow& w = *session->drawing_window;
    w.confirm_lossy_save = [](const std::vector<std::string>&) { return true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const fs::path copy = folder / c.sample;
        fs::copy_file(Samples() / c.sample, copy, fs::copy_options::overwrite_existing);
        ASSERT_EQ(w.OpenFile(copy), "");
        w.log()->clear();
        ASSERT_EQ(w.SaveFile(copy), "");
        ASSERT_EQ(w.SaveFile(copy), "");
        EXPECT_EQ(w.log()->toPlainText().count(QStringLiteral("形式で保存しました")), c.told)
            << w.log()->toPlainText().toStdString();
    }
}

}  // namespace
}  // namespace velsorn::gui
