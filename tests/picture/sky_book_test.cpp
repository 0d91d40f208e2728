// The sky-map book: the sheet each point's pieces land on, and the pages the PDF holds.
#include <gtest/gtest.h>

#include <QRectF>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "picture/gui_application.h"
#include "picture/sky_book_export.h"

namespace velsorn::gui {
namespace {

// Checks page layout from bare piece sizes, then exports a small drawing to a temporary PDF and
// counts the page objects in its bytes. The layout test works without the GUI application; the
// export test starts it first and stops if that fails. Box puts its rectangle's corner at the
// origin, so max_x and max_y double as width and height wherever the tests place a piece.
Bounds2 Box(double w, double h) { return {0, 0, w, h}; }

TEST(SkyPageLayout, SmallestSheetAtScaleElseReducedOntoA3) {
    struct Case {
        const char* what;
        std::vector<Bounds2> pieces;  // drawing units at 1/200
        const char* sheet;
        int landscape;  // -1: either
        bool at_scale;
    };
    const Case cases[] = {
        {"a small map and its tables", {Box(12000, 16000), Box(20000, 12000), Box(20000, 8000)}, "A4", false, true},
        {"wider than A4 upright", {Box(50000, 20000)}, "A4", true, true},
        {"taller than A4", {Box(30000, 60000), Box(20000, 12000)}, "A3", false, true},
        {"a large map beside its tables", {Box(40000, 46000), Box(36000, 30000)}, "A3", true, true},
        {"larger than A3", {Box(60000, 80000), Box(70000, 54000), Box(76000, 38000)}, "A3", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SkyPageLayout l = LayoutSkyPage(c.pieces, 200);
        EXPECT_EQ(l.sheet, c.sheet);
        // A negative value skips the orientation check; the false and true in the table arrive
        // here as 0 and 1.
        if (c.landscape >= 0) {
            EXPECT_EQ(l.landscape, c.landscape == 1);
        }
        EXPECT_EQ(l.factor == 1, c.at_scale);
        EXPECT_GT(l.factor, 0.3);
        // Must stop the test on a mismatch, because the loop below indexes origins by piece
        // number.
        ASSERT_EQ(l.origins.size(), c.pieces.size());
        // Every piece lies on the sheet inside its margins and no two pieces overlap.
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            // Dividing by 200 turns drawing units into sheet millimetres: 12000 by 16000 becomes
            // 60 by 80 at factor 1.
            const QRectF a(l.origins[i],
                           QSizeF(c.pieces[i].max_x / 200 * l.factor, c.pieces[i].max_y / 200 * l.factor));
            EXPECT_GE(a.left(), 0);
            EXPECT_GE(a.top(), 0);
            // Origins count from the corner of the usable area, so the margins come off the far
            // sides only: 420 by 297 leaves 400 by 263.
            EXPECT_LE(a.right(), l.width_mm - 20 + 1e-9);
            EXPECT_LE(a.bottom(), l.height_mm - 34 + 1e-9);
            for (std::size_t j = i + 1; j < c.pieces.size(); ++j) {
                const QRectF b(l.origins[j],
                               QSizeF(c.pieces[j].max_x / 200 * l.factor, c.pieces[j].max_y / 200 * l.factor));
                // Pieces that merely share an edge pass, since QRectF::intersects needs a common
                // area.
                EXPECT_FALSE(a.intersects(b)) << i << " and " << j;
            }
        }
    }
}

cad::Entity Circle(double x, double y, double r) {
    cad::Entity e;
    e.kind = cad::EntityKind::Circle;
    e.geom = cad::CircleGeom{{x, y, 0}, r};
    e.layer = "0";
    return e;
}

TEST(SkyBook, OnePagePerPointAfterTheList) {
    ASSERT_TRUE(EnsureGuiApplication());
    cad::Drawing d;
    d.layers = {{"0", 7}};
    SkyMapBook book;
    book.sheet.title = "site.dxf";
    book.summary_header = {"番号", "計画"};
    for (int k = 0; k < 3; ++k) {
        d.model_space.push_back(Circle(k * 20000, 0, 5000));
        book.summary_rows.push_back({std::to_string(k + 1), "90.000"});
        // Circles stand 20000 apart and each window reaches 6000 from its centre, so no window
        // touches a neighbour's circle.
        book.pages.push_back(
            {"測定点 " + std::to_string(k + 1),
             {{.min_x = k * 20000.0 - 6000, .min_y = -6000, .max_x = k * 20000.0 + 6000, .max_y = 6000}}});
    }
    const auto path = std::filesystem::temp_directory_path() / ("velsorn_book_" + std::to_string(::getpid()) + ".pdf");
    // The result tests true on failure, as the unwritable folder at the end expects.
    ASSERT_FALSE(ExportSkyBook(d, book, path.string()));
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    std::filesystem::remove(path);
    const std::string pdf = bytes.str();
    // The [^s] leaves out the /Pages tree node; the list and three points make 4.
    const std::regex page(R"(/Type\s*/Page[^s])");
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 4);

    // Each point's piece is found around its own map only.
    const std::vector<Bounds2> pieces = SkyPieceBounds(d, {book.pages[1].pieces[0]});
    // The bounds follow the circle, 20000 less and plus 5000, not the window of 14000 to 26000.
    EXPECT_NEAR(pieces[0].min_x, 15000, 1e-6);
    EXPECT_NEAR(pieces[0].max_x, 25000, 1e-6);

    EXPECT_TRUE(ExportSkyBook(d, book, "/no/such/folder/book.pdf"));
}

}  // namespace
}  // namespace velsorn::gui
