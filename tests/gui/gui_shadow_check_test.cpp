// The tab 日影規制 driven through its widgets: the site read from its layer and listed edge by
// edge, a road set on an edge, and the check's verdict shown in the window and drawn.
#include "tests/gui/gui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace velsorn::gui::testing {
namespace {

TEST_F(GuiWindows, ShadowCheckTabListsTheSiteAndShowsTheVerdict) {
    ASSERT_EQ(session->drawing_window->OpenFile(fs::path(VELSORN_FIXTURES_DIR) / "box_site.dxf"), "");
    AcquireBuilding();
    TForm1& f = session->form;
    Widget<QAbstractButton>("KiseiReadSite")->click();
    EXPECT_NE(f.KiseiEdges.caption.find("辺3  22.000 m  北向き  隣地"), std::string::npos) << f.KiseiEdges.caption;

    for (auto [field, text] : {std::pair{"KiseiEdgeNumber", "3"}, std::pair{"KiseiEdgeWidth", "12"}}) {
        auto* edit = Widget<QLineEdit>(field);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    Widget<QAbstractButton>("KiseiSetEdge")->click();
    EXPECT_NE(f.KiseiEdges.caption.find("辺3  22.000 m  北向き  道路 幅員 12 m"), std::string::npos)
        << f.KiseiEdges.caption;

    Widget<QAbstractButton>("KiseiRun")->click();
    ASSERT_TRUE(f.KiseiChecked) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(f.KiseiResult.caption.rfind("日影規制: 適合", 0), 0u) << f.KiseiResult.caption;
    session->main_window->Refresh();
    EXPECT_TRUE(Widget<QLabel>("KiseiResult")->text().startsWith(QStringLiteral("日影規制: 適合")));
    // The road moved the 5 m line 7 m north of the site's north side (y = 16 m).
    long double top = -1e9;
    for (const auto& loop : f.KiseiOutcome.lines[0].line)
        for (const OffsetVertex& v : loop) top = std::max(top, v.at.y);
    EXPECT_NEAR(static_cast<double>(top), 16000 + 7000 + 5000, 1e-3);
    int drawn = 0;
    for (const cad::Entity& e : session->cad->document()->drawing().model_space) drawn += e.layer == "SORN_KISEI";
    EXPECT_GT(drawn, 5);
}

}  // namespace
}  // namespace velsorn::gui::testing
