// What the drawing window shows besides the drawing: layers hidden in the view only through its
// layer list, entities marked while they are selected and the acquired building for a moment
// after, and the view fitted to what a run drew.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <fstream>
#include <sstream>
#include <tuple>

#include "cad/scripted_interaction.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

class DrawingView : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        session->Show();
        QApplication::processEvents();
    }
    DrawingWindow& window() { return *session->drawing_window; }
    void Type(const QString& text) {
        QTest::keyClicks(window().canvas(), text);
        QTest::keyClick(window().input(), Qt::Key_Return);
    }
    // Pixels of the canvas in the colour the marks are painted with (orange).
    static bool Orange(QRgb c) { return qRed(c) > 200 && qGreen(c) > 90 && qGreen(c) < 190 && qBlue(c) < 80; }
    int CanvasPixels(const std::function<bool(QRgb)>& which) {
        const QImage image = window().canvas()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += which(image.pixel(x, y));
        return n;
    }
    int Drawn() {
        const QImage image = window().canvas()->grab().toImage();
        const QRgb background = image.pixel(0, 0);
        return CanvasPixels([background](QRgb c) { return c != background; });
    }
    void Shot(const std::string& name) {
        if (const char* shots = std::getenv("VELSORN_GUI_SHOTS"))
            window().grab().save(QString::fromStdString((fs::path(shots) / name).string()));
    }
};

TEST_F(DrawingView, SelectingMarksWhatIsFoundAndTheAcquiredBuildingIsMarkedForAMoment) {
    const std::size_t all = session->cad->document()->drawing().model_space.size();
    Later([&] {
        EXPECT_TRUE(window().Marked().empty());
        Type("all");
        EXPECT_EQ(window().Marked().size(), all) << "what the selection found so far is marked";
        EXPECT_GT(CanvasPixels(Orange), 100);
        Shot("drawing_selecting.png");
        Type("");
    });
    Widget<QAbstractButton>("Button2")->click();
    ASSERT_FALSE(session->form.BuildingEdges.empty());
    EXPECT_EQ(window().Marked().size(), all) << "the acquired building, marked after acquisition";
    EXPECT_GT(CanvasPixels(Orange), 100);
    QTest::qWait(1800);
    EXPECT_TRUE(window().Marked().empty()) << "only for a moment";
    EXPECT_EQ(CanvasPixels(Orange), 0);

    // A diagram drawn: the view takes in all of it, building and shadows, in a smaller scale.
    const double scale = window().view().scale;
    Widget<QAbstractButton>("Button3")->click();
    EXPECT_LT(window().view().scale, scale * 0.9);
    Shot("drawing_fitted.png");
}

TEST_F(DrawingView, TheLayerListHidesLayersInThisViewOnly) {
    AcquireBuilding();
    Widget<QAbstractButton>("Button3")->click();

    QListWidget* list = window().layer_list();
    const auto items = list->findItems(QStringLiteral("SORN_JIKOKU"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << "the layer a run added is listed";
    const int with = Drawn();
    const bool modified = window().Modified();
    list->setCurrentItem(items[0]);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(window().LayerShown("sorn_jikoku"));
    const int without = Drawn();
    EXPECT_LT(without, with * 0.8) << "the diagram is no longer painted";
    EXPECT_GT(without, 0) << "the building still is";
    Shot("drawing_layer_hidden.png");
    const auto& layers = session->cad->document()->drawing().layers;
    for (const cad::Layer& l : layers) EXPECT_GE(l.color, 0) << l.name << ": the drawing's own layer is untouched";
    EXPECT_EQ(window().Modified(), modified);
    // An exported picture leaves the hidden layer out too.
    const fs::path hidden = fs::temp_directory_path() / "velsorn-hidden-layer.svg";
    ASSERT_EQ(window().ExportFile(hidden), "");
    std::stringstream svg;
    svg << std::ifstream(hidden).rdbuf();
    fs::remove(hidden);
    EXPECT_EQ(svg.str().find("10:00"), std::string::npos) << "no time label of the hidden diagram";
    // The paper and resolution chosen for the export size the PNG: its long side is the paper's at that dpi.
    const fs::path png = fs::temp_directory_path() / "velsorn-export-size.png";
    for (const auto& [paper, dpi, long_px] : {std::tuple{"A3", 200, 3307}, std::tuple{"A4", 300, 3508}}) {
        ASSERT_EQ(window().ExportFile(png, paper, dpi), "") << paper;
        const QImage image(QString::fromStdString(png.string()));
        EXPECT_NEAR(std::max(image.width(), image.height()), long_px, 2) << paper << " at " << dpi << " dpi";
    }
    fs::remove(png);
    EXPECT_NE(window().ExportFile(png, "B5", 200), "") << "a paper the sheet has no size for is refused";

    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(window().LayerShown("SORN_JIKOKU"));
    EXPECT_EQ(Drawn(), with);
}

}  // namespace
}  // namespace velsorn::gui
