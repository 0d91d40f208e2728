// Pictures written to files and read back: colours land on the drawn geometry, the background
// stays clear elsewhere, dashes leave gaps, and the three formats and their errors behave.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFontInfo>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "picture/drawing_extents.h"
#include "picture/drawing_painter.h"
#include "picture/gui_application.h"
#include "picture/picture_export.h"
#include "picture/picture_sheet_paint.h"
#include "tests/file_size_limit.h"
#include "tests/picture/fan_out_drawing.h"

namespace velsorn::gui {
namespace {

namespace fs = std::filesystem;
using cad::Entity;
using cad::EntityKind;

// Exports small drawings as pictures and checks the pixels or bytes that come back. A drawing
// passes through its extents and a fitted view to the painter and the file; the pixel tests use
// the same view to map a point in drawing units to the place where its colour is expected. The GUI
// application has to be running before fonts are measured or anything is painted, so the fixture
// starts it ahead of its tests and gives each a folder of its own. The last two tests check the
// dash and view arithmetic without any file.
Entity Make(EntityKind kind, decltype(Entity::geom) geom, std::string layer, int color = 256) {
    Entity e;
    e.kind = kind;
    e.geom = std::move(geom);
    e.layer = std::move(layer);
    e.color = color;
    return e;
}

Entity MakeLine(double x1, double y1, double x2, double y2, std::string layer) {
    return Make(EntityKind::Line, cad::LineGeom{{x1, y1, 0}, {x2, y2, 0}}, std::move(layer));
}

// A 100 x 100 red box of lines, an upper half-circle in green, a blue polyline bowing down to
// (50, 5), a magenta circle from a block that takes the insert's colour, and rotated text.
cad::Drawing SampleDrawing() {
    cad::Drawing d;
    d.layers = {{"0", 7}, {"RED", 1}, {"GREEN", 3}, {"BLUE", 5}};
    // The lines keep the default colour 256 and so show the colour of their layer.
    d.model_space = {MakeLine(0, 0, 100, 0, "RED"), MakeLine(100, 0, 100, 100, "RED"),
                     MakeLine(100, 100, 0, 100, "RED"), MakeLine(0, 100, 0, 0, "RED")};
    // The arc peaks at (50, 80); its missing lower half would pass (50, 20).
    d.model_space.push_back(Make(EntityKind::Arc, cad::ArcGeom{{50, 50, 0}, 30, 0, 180}, "GREEN"));
    cad::PolylineGeom bow;
    // The depth of the bow is bulge times half the chord: 0.5 * 60 / 2 = 15, from y = 20 down to
    // 5. A positive bulge runs counter-clockwise, which from left to right means below the chord.
    bow.vertices = {{{20, 20, 0}, 0.5}, {{80, 20, 0}, 0}};
    d.model_space.push_back(Make(EntityKind::LwPolyline, bow, "BLUE"));
    d.blocks.push_back({"MARK", {0, 0, 0}, {Make(EntityKind::Circle, cad::CircleGeom{{0, 0, 0}, 1}, "0", 0)}});
    // The circle's colour 0 takes the insert's 6, magenta. Scale 5 makes its radius 5, so it
    // passes through (90, 15) and (85, 20).
    d.model_space.push_back(Make(EntityKind::Insert, cad::InsertGeom{"MARK", {85, 15, 0}, {5, 5, 1}}, "0", 6));
    cad::TextGeom text;
    text.text = "日影";
    text.insertion = {30, 35, 0};
    text.height = 8;
    text.rotation_deg = 30;
    d.model_space.push_back(Make(EntityKind::Text, text, "0"));
    return d;
}

class PictureExport : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite.
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }

    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("velsorn_picture_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // Runs after a failed assertion too, so no folder stays behind.
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Exports a PNG and returns it with the view the export fitted.
    QImage ExportPng(const cad::Drawing& d, const PictureOptions& options, ViewTransform& view) {
        std::string path = PathOf("picture.png");
        auto error = ExportPicture(d, path, options);
        // Records a failure but goes on, and the image returned is then null; callers assert on
        // that before they look at pixels.
        EXPECT_FALSE(error) << *error;
        DrawingPainter measurer;
        // Text counts in the extents, so it is measured in the painter's font here; with other
        // widths the view could shift and the mapped points miss what was drawn.
        view = LayoutPicture(DrawingExtents(d, measurer.Measure()), options).view;
        return QImage(QString::fromStdString(path));
    }

    fs::path dir_;
};

// Looks around the point for a pixel of the colour, allowing for anti-aliasing at the edges.
bool ColourNear(const QImage& image, QPointF at, QColor want, int radius = 2) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            QPoint p(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy);
            // The square may reach over the border, where there is no pixel to read.
            if (!image.valid(p)) continue;
            QColor c = image.pixelColor(p);
            if (std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                std::abs(c.blue() - want.blue()) < 40) {
                return true;
            }
        }
    }
    return false;
}

// Pixels of the colour within the square around a point.
int CountColour(const QImage& image, QPointF center, int half, QColor want) {
    int count = 0;
    for (int y = int(center.y()) - half; y <= int(center.y()) + half; ++y) {
        for (int x = int(center.x()) - half; x <= int(center.x()) + half; ++x) {
            if (!image.valid(x, y)) continue;
            QColor c = image.pixelColor(x, y);
            // Adds 0 or 1 for each pixel. The tolerance is wider than in ColourNear, so that more
            // of the blended edges of thin strokes count.
            count += std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
                     std::abs(c.blue() - want.blue()) < 60;
        }
    }
    return count;
}

TEST_F(PictureExport, PngShowsEachEntityInItsColourOnAWhiteBackground) {
    cad::Drawing d = SampleDrawing();
    ViewTransform view;
    QImage image = ExportPng(d, {}, view);
    ASSERT_FALSE(image.isNull());
    // With default options the longer side gets 2000 pixels, whichever side that is.
    EXPECT_EQ(std::max(image.width(), image.height()), 2000);
    // Pure green is too light to read on white: it prints darker.
    const QColor red(255, 0, 0), green = EntityColor(3, Qt::white), blue(0, 0, 255), magenta(255, 0, 255);
    const QColor white(255, 255, 255), black(0, 0, 0);

    for (Point2 edge : {Point2{50, 0}, Point2{100, 50}, Point2{50, 100}, Point2{0, 50}, Point2{3, 0}}) {
        EXPECT_TRUE(ColourNear(image, view.Map(edge), red)) << edge.x << "," << edge.y;
    }
    EXPECT_TRUE(ColourNear(image, view.Map({50, 80}), green));
    // Radius 6 searches 13 x 13 pixels instead of 5 x 5: a larger area makes a check for absence
    // stricter.
    EXPECT_FALSE(ColourNear(image, view.Map({50, 20}), green, 6)) << "the arc is the upper half";
    EXPECT_TRUE(ColourNear(image, view.Map({50, 5}), blue));
    // The arc would peak here, at 20 + 15, if the bulge were taken the other way round.
    EXPECT_FALSE(ColourNear(image, view.Map({50, 35}), blue, 6)) << "the bulge bows downwards";
    EXPECT_TRUE(ColourNear(image, view.Map({90, 15}), magenta));
    EXPECT_TRUE(ColourNear(image, view.Map({85, 20}), magenta));

    // Two points inside the box away from the figures and two in the margin outside it. They are
    // compared exactly, so even faint ink fails.
    for (Point2 clear : {Point2{25, 75}, Point2{90, 60}, Point2{-3, 50}, Point2{50, 103}}) {
        QColor c = image.pixelColor(view.Map(clear).toPoint());
        EXPECT_EQ(c, white) << clear.x << "," << clear.y;
    }
    // The text starts at (30, 35) and runs up to the right at 30 degrees, in black.
    EXPECT_GT(CountColour(image, view.Map({38, 42}), 60, black), 200);
    EXPECT_EQ(CountColour(image, view.Map({38, 42}), 60, red), 0);
}

TEST_F(PictureExport, BlackBackgroundDrawsColourSevenWhite) {
    ViewTransform view;
    PictureOptions options;
    options.background = PictureBackground::Black;
    QImage image = ExportPng(SampleDrawing(), options, view);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(view.Map({25, 75}).toPoint()), QColor(0, 0, 0));
    // The place and the count are those of the white picture; only the colour looked for has
    // changed.
    EXPECT_GT(CountColour(image, view.Map({38, 42}), 60, QColor(255, 255, 255)), 200);
    EXPECT_TRUE(ColourNear(image, view.Map({50, 0}), QColor(255, 0, 0)));
}

TEST_F(PictureExport, DashedLinetypeLeavesGapsAlongALongLine) {
    cad::Drawing d;
    d.layers = {{"0", 7}, {"DASH", 1, "DASHED"}};
    // Positive lengths are drawn and negative ones left out: 10 on, 5 off, a period of 15 units.
    d.linetypes = {{"CONTINUOUS", "Solid", {}}, {"DASHED", "__ __", {10, -5}}};
    d.model_space = {MakeLine(0, 0, 1000, 0, "DASH"), MakeLine(0, 100, 1000, 100, "0")};
    ViewTransform view;
    QImage image = ExportPng(d, {}, view);
    ASSERT_FALSE(image.isNull());

    // Fraction of columns inked along a row, and how many separate runs of ink it has.
    auto inked = [&](double world_y, QColor ink, int& runs) {
        // The columns run from x = 50 to 950, clear of the ends of the line.
        int y = static_cast<int>(view.Map({0, world_y}).y());
        int x0 = static_cast<int>(view.Map({50, world_y}).x());
        int x1 = static_cast<int>(view.Map({950, world_y}).x());
        int count = 0;
        bool previous = false;
        runs = 0;
        for (int x = x0; x <= x1; ++x) {
            // Looks at 3 x 3 pixels, so a row that is off by one still finds its line. This widens
            // each dash a little, for which the tolerance on the fraction leaves room.
            bool on = CountColour(image, QPointF(x, y), 1, ink) > 0;
            count += on;
            // A run begins where ink follows a blank column.
            runs += on && !previous;
            previous = on;
        }
        return double(count) / (x1 - x0 + 1);
    };
    int runs = 0;
    double dashed = inked(0, QColor(255, 0, 0), runs);
    EXPECT_NEAR(dashed, 10.0 / 15.0, 0.1);
    // 900 units at 15 a period make 60 dashes; the cut at either end may add or lose one.
    EXPECT_NEAR(runs, 900 / 15, 3);
    double solid = inked(100, QColor(0, 0, 0), runs);
    // The continuous line is the control: if the sampling itself missed columns, it would show
    // here.
    EXPECT_EQ(solid, 1.0);
    EXPECT_EQ(runs, 1);
}

TEST_F(PictureExport, SvgAndPdfFilesCarryTheirFormat) {
    cad::Drawing d = SampleDrawing();
    // The capitals of the second name show that the suffix is read whatever its case.
    const std::pair<const char*, const char*> cases[] = {{"picture.svg", "<svg"}, {"PICTURE.PDF", "%PDF"}};
    for (const auto& [name, magic] : cases) {
        SCOPED_TRACE(name);
        std::string path = PathOf(name);
        auto error = ExportPicture(d, path, {});
        ASSERT_FALSE(error) << *error;
        std::ifstream in(path, std::ios::binary);
        std::string head(1024, '\0');
        in.read(head.data(), head.size());
        // Cut to what was read, so that padding is not searched when the file is shorter than the
        // buffer.
        head.resize(static_cast<std::size_t>(in.gcount()));
        EXPECT_GT(fs::file_size(path), 1000u);
        // Searched for and not expected at the first byte, since an SVG file may open with an XML
        // declaration.
        EXPECT_NE(head.find(magic), std::string::npos);
    }
}

TEST_F(PictureExport, RefusesUnknownFormatsAndUnwritablePaths) {
    cad::Drawing d = SampleDrawing();
    // The last name shows that only the final suffix decides the format.
    for (const char* name : {"picture.bmp", "picture", "picture.png.txt"}) {
        auto error = ExportPicture(d, PathOf(name), {});
        ASSERT_TRUE(error) << name;
        EXPECT_NE(error->find(name), std::string::npos) << *error;
        // A refused name may not leave an empty file either.
        EXPECT_FALSE(fs::exists(PathOf(name)));
    }
    for (const char* name : {"missing/picture.png", "missing/picture.svg", "missing/picture.pdf"}) {
        auto error = ExportPicture(d, PathOf(name), {});
        ASSERT_TRUE(error) << name;
        EXPECT_NE(error->find("missing"), std::string::npos) << *error;
    }
    PictureOptions tiny;
    // A long side of 0 leaves no pixels to draw, which has to come back as an error.
    tiny.long_side_px = 0;
    EXPECT_TRUE(ExportPicture(d, PathOf("tiny.png"), tiny));
}

TEST_F(PictureExport, BlockFanOutsAreDrawnUpToTheBudgetAndSaySo) {
    // 2^31 lines: the picture shows the first of them, and a note says it is cut short.
    PictureOptions options;
    options.long_side_px = 200;
    options.max_entities = 5000;
    std::vector<std::string> notes;
    const std::string path = PathOf("fan.png");
    auto error = ExportPicture(FanOutDrawing(2, 31), path, options, &notes);
    ASSERT_FALSE(error) << *error;
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("5000"), std::string::npos) << notes[0];
    notes.clear();
    // 2^4 = 16 lines stay well below 5000, so nothing is cut and no note is due.
    ASSERT_FALSE(ExportPicture(FanOutDrawing(2, 4), path, options, &notes));
    EXPECT_TRUE(notes.empty());
    // The legend of a sheet looks through the same fan-out under the same budget (it used to walk
    // all 2^31 lines) and still finds the layer's lines.
    PictureSheet sheet;
    sheet.legend = {{"0", "線", false}};
    notes.clear();
    error = ExportPicture(FanOutDrawing(2, 31), path, options, &notes, &sheet);
    ASSERT_FALSE(error) << *error;
    // One note for the whole picture, legend included.
    EXPECT_EQ(notes.size(), 1u);
    // Asked for directly, because the words of a legend cannot be read back from pixels.
    const std::vector<LegendRow> rows = LegendRows(FanOutDrawing(2, 31), sheet, Qt::white, options.max_entities);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "線");
}

// A picture replaced on a full disk: the old one stays whole, the message gives the system's
// reason, and nothing is left beside it.
TEST_F(PictureExport, AFailedExportLeavesTheOldPictureWhole) {
    cad::Drawing d = SampleDrawing();
    for (const char* name : {"old.png", "old.svg", "old.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path = PathOf(name);
        ASSERT_FALSE(ExportPicture(d, path, {}));
        std::ifstream in(path, std::ios::binary);
        const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::optional<std::string> error;
        {
            // Holds for the second export only: the block ends before the old file is read again
            // and before the next format writes its first picture.
            velsorn::testing::FileSizeLimit limit(100);
            error = ExportPicture(d, path, {});
        }
        ASSERT_TRUE(error);
        // Part of the system's own text for a file over its size limit, "File too large".
        EXPECT_NE(error->find("large"), std::string::npos) << *error;
        std::ifstream again(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), before);
    }
    // One picture for each of the three formats; a temporary file left by any of the failed
    // exports would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(PictureExport, EmptyDrawingGivesABlankPicture) {
    cad::Drawing d;
    d.layers = {{"0", 7}};
    ViewTransform view;
    // With no entity there is no extent to fit, yet a view has to be chosen and a file written.
    QImage image = ExportPng(d, {}, view);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(CountColour(image, QPointF(image.width() / 2, image.height() / 2), 500, QColor(0, 0, 0)), 0);
}

TEST_F(PictureExport, TextIsMeasuredInTheJapaneseFontCloseToTheEstimate) {
    DrawingPainter painter;
    QFont font(painter.options().font_family);
    // QFont only asks for a family, while QFontInfo tells which one was found. A substitute font
    // is caught here and not as odd widths below.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK JP"));
    // The font-free estimate sizes text before any font is at hand; it must stay near the font.
    for (const char* text : {"日影", "ABCDEFGH", "12.345m", "ﾆﾁｴｲ", "北緯35°"}) {
        double measured = painter.MeasureText(text).advance;
        // The estimate may differ from the measured width by a fifth either way, for full-width,
        // half-width and mixed text.
        EXPECT_NEAR(ApproximateTextRun(text).advance / measured, 1.0, 0.2) << text;
    }
}

TEST_F(PictureExport, LargeArcsStayOnTheCircleWhenSeenCloseUp) {
    // A 100 m circle in millimetres at one pixel per millimetre, looked at where it peaks.
    cad::Drawing d;
    d.layers = {{"0", 7}};
    d.model_space = {Make(EntityKind::Circle, cad::CircleGeom{{0, 0, 0}, 100000}, "0")};
    // 0 lies on a quarter point and the others between them, where a coarse division of the circle
    // strays furthest.
    for (double peak : {0.0, 19.0, 71.0, 200.0}) {
        SCOPED_TRACE(peak);
        double a = peak * std::numbers::pi / 180;
        ViewTransform view;
        // Centring on the point itself brings it to pixel (100, 100) at the default scale.
        view.world_center = {100000 * std::cos(a), 100000 * std::sin(a)};
        view.device_center = QPointF(100, 100);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintOptions options;
        options.line_width = 3;
        DrawingPainter(options).Paint(painter, d, view);
        painter.end();
        // Chords of one degree would run 100000 * (1 - cos 0.5°) = 3.8 pixels inside the circle,
        // too far for the 3 x 3 pixels searched even with a pen 3 wide.
        EXPECT_TRUE(ColourNear(image, QPointF(100, 100), QColor(0, 0, 0), 1));
    }
}

TEST(PenDashes, FollowTheLinetypeInPenWidths) {
    struct Case {
        std::vector<double> pattern;
        double device_per_unit, pen_width;
        QList<qreal> dashes;
        qreal offset;
    };
    // Lengths are multiplied by the scale and divided by the pen width: 10 * 2 / 1 = 20, and 10 *
    // 1 / 2 = 5. Qt wants patterns that begin with a dash and alternate, so neighbours of one kind
    // merge across the repeat and the offset restores the start. For {-1, 4, -2} the gaps join to
    // 3, and the line starts 4 + 2 = 6 into {4, 3}. A pattern without a gap gives an empty list, a
    // solid line.
    const Case cases[] = {
        {{10, -5}, 2, 1, {20, 10}, 0},
        {{10, -5}, 1, 2, {5, 2.5}, 0},
        {{8, -3, 0, -3}, 1, 1, {8, 3, 1, 3}, 0},  // a dot is one pen width long
        {{-2, 4}, 1, 1, {4, 2}, 4},               // starts in the gap
        {{5, -2, 3}, 1, 1, {8, 2}, 3},            // starts three into the merged dash
        {{-1, 4, -2}, 1, 1, {4, 3}, 6},
        {{4, -1, -1, 2}, 1, 1, {6, 2}, 2},
        {{0.1, -0.1}, 1, 1, {3, 3}, 0},  // too fine: grown to six pen widths
        {{5}, 1, 1, {}, 0},
        {{}, 1, 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pattern));
        PenDashes d = PenDashesFor(c.pattern, c.device_per_unit, c.pen_width);
        // Asserted first, because the loop below reads both lists with one index.
        ASSERT_EQ(d.pattern.size(), c.dashes.size());
        for (qsizetype i = 0; i < d.pattern.size(); ++i) EXPECT_DOUBLE_EQ(d.pattern[i], c.dashes[i]) << i;
        EXPECT_DOUBLE_EQ(d.offset, c.offset);
    }
}

TEST(ViewTransform, FitsWithMarginAndKeepsYUp) {
    Bounds2 box;
    box.Add(Point2{0, 0});
    box.Add(Point2{10, 5});
    ViewTransform v = ViewTransform::Fit(box, QRectF(0, 0, 100, 100), 10);
    // The margins leave 80 x 80 pixels for 10 x 5 units, so the scale is min(80 / 10, 80 / 5) = 8.
    EXPECT_DOUBLE_EQ(v.scale, 8);
    // The height of 5 * 8 = 40 is centred between 30 and 70, and y = 0 lies at the lower edge, 70,
    // since device y grows downwards.
    EXPECT_EQ(v.Map({0, 0}), QPointF(10, 70));
    EXPECT_EQ(v.Map({10, 5}), QPointF(90, 30));
    // The Qt transform has to agree with Map, or figures painted through it would part from points
    // mapped one by one.
    EXPECT_EQ(v.ToDevice().map(QPointF(10, 5)), QPointF(90, 30));
    Point2 back = v.Unmap(QPointF(90, 30));
    EXPECT_DOUBLE_EQ(back.x, 10);
    EXPECT_DOUBLE_EQ(back.y, 5);
}

}  // namespace
}  // namespace velsorn::gui
