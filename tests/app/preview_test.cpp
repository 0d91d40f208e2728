// The building preview: turning, fitting, the picture's pixels, and the picture put into the
// drawing as a block the user places.
#include <algorithm>
#include <map>

#include "app/window/preview.h"
#include "cad_form_fixture.h"

namespace velsorn::testing {
namespace {

using PreviewForm = CadForm;

// Sets just the two ends; the remaining members of the line keep their defaults.
TLineEnt Edge(TAcadPoint a, TAcadPoint b) {
    TLineEnt e;
    e.st = a;
    e.ed = b;
    return e;
}

// The four edges of a horizontal square at height z.
std::vector<TLineEnt> Square(double x0, double y0, double side, double z) {
    // The corners go round in order, so each edge starts at a different one. Cube relies on this
    // for its verticals.
    const TAcadPoint p[4] = {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
    return {Edge(p[0], p[1]), Edge(p[1], p[2]), Edge(p[2], p[3]), Edge(p[3], p[0])};
}

// Gives twelve edges: four at the bottom, four at the top and four verticals, one from the start
// of each bottom edge.
std::vector<TLineEnt> Cube(double side) {
    std::vector<TLineEnt> edges = Square(0, 0, side, 0);
    for (const TLineEnt& e : Square(0, 0, side, side)) edges.push_back(e);
    for (const TLineEnt& e : Square(0, 0, side, 0)) edges.push_back(Edge(e.st, {e.st.x, e.st.y, side}));
    return edges;
}

// A colour that does not occur has no entry, so tests ask with count() for absence, while at()
// throws.
std::map<std::uint32_t, int> Colours(const Image& image) {
    std::map<std::uint32_t, int> count;
    for (std::uint32_t p : image.pixels) ++count[p];
    return count;
}

// Width and height of the box around every lit pixel.
std::pair<int, int> LitExtent(const Image& image) {
    // The bounds start crossed, so the first lit pixel sets all four. An all-black picture gives
    // negative sizes, -148 for a width of 148.
    int c0 = image.width, c1 = -1, r0 = image.height, r1 = -1;
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            if (image.pixels[r * image.width + c] != kPreviewBlack) {
                c0 = std::min(c0, c), c1 = std::max(c1, c);
                r0 = std::min(r0, r), r1 = std::max(r1, r);
            }
    // Both ends count: columns 12 to 136 are 125 pixels wide.
    return {c1 - c0 + 1, r1 - r0 + 1};
}

void Show(TForm1& f, std::vector<TLineEnt> edges, int hdeg, int vdeg, bool ground) {
    f.BuildingEdges = std::move(edges);
    f.GB_Draw3dHdeg = hdeg;
    f.GB_Draw3dVdeg = vdeg;
    f.CheckBox1.checked = ground;
    // A zero scale makes the next drawing fit the picture anew; otherwise the zoom of an earlier
    // drawing would stay.
    f.GB_cvsc = 0;
    f.DrawWaku3D(false);
}

TEST_F(PreviewForm, ArrowsTurnInStepsOfFiveThroughZero) {
    TForm1& f = Start();
    f.BuildingEdges = Cube(1000);
    // 0 and 360 are separate stops although they show the same view, so a full turn takes 73
    // clicks. Values outside the range come back to an end: 365 goes forward to 0, and -5 goes
    // back to 360.
    struct Case {
        bool next;
        int from, to;
    } const cases[] = {{true, 355, 360}, {true, 360, 0},  {true, 0, 5},      {true, 365, 0},
                       {false, 5, 0},    {false, 0, 360}, {false, 360, 355}, {false, -5, 360}};
    for (const Case& c : cases) {
        f.GB_Draw3dHdeg = f.GB_Draw3dVdeg = c.from;
        f.UpDown3Click(c.next);
        f.UpDown4Click(c.next);
        EXPECT_EQ(f.GB_Draw3dHdeg, c.to) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ(f.GB_Draw3dVdeg, c.to) << c.from << (c.next ? " next" : " previous");
    }
}

TEST_F(PreviewForm, PlanOfASquareLiesOnItsFittedPixels) {
    TForm1& f = Start();
    // Level view from the south: the plan itself. 1000 units over 148 / 1.2 pixels puts the
    // sides at 74 -/+ 61.67, that is pixels 12 and 136.
    Show(f, Square(0, 0, 1000, 0), 0, 0, false);
    // The scale is in drawing units per pixel, here about 8.11, so half a side of 500 units takes
    // 61.67 pixels.
    EXPECT_DOUBLE_EQ(f.GB_cvsc, 1.2 * 1000 / 148);
    EXPECT_DOUBLE_EQ(f.GB_xcen, 500);
    for (int r = 0; r < 148; ++r)
        for (int c = 0; c < 148; ++c) {
            const bool inside = c >= 12 && c <= 136 && r >= 12 && r <= 136;
            const bool on_side = inside && (c == 12 || c == 136 || r == 12 || r == 136);
            // Every pixel is compared, which also proves the inside is left unfilled. ASSERT stops
            // at the first mismatch instead of reporting thousands.
            ASSERT_EQ(f.Image2.pixels[r * 148 + c], on_side ? kPreviewRed : kPreviewBlack) << c << "," << r;
        }
}

TEST_F(PreviewForm, FlatBuildingShowsFootprintsOverItsEdgesAndNoVerticals) {
    TForm1& f = Start();
    Show(f, Square(0, 0, 1000, 0), 315, 60, true);
    const auto colours = Colours(f.Image2);
    EXPECT_GT(colours.count(kPreviewSilver), 0u);
    // At height 0 each footprint lies exactly on its edge and is drawn later, so silver hides all
    // the red. With no raised ends there are no grey verticals.
    EXPECT_EQ(colours.count(kPreviewRed), 0u);
    EXPECT_EQ(colours.count(kPreviewGrey), 0u);

    // The cube shows that red and grey do appear once the building has height.
    Show(f, Cube(1000), 315, 60, true);
    const auto cube = Colours(f.Image2);
    EXPECT_GT(cube.count(kPreviewRed), 0u);
    EXPECT_GT(cube.count(kPreviewGrey), 0u);
}

TEST_F(PreviewForm, TurningKeepsTheZoomAndTheGroundLinesRefit) {
    TForm1& f = Start();
    // A roof floating at 3000: with the ground lines the picture is much taller.
    Show(f, Square(0, 0, 1000, 3000), 315, 60, true);
    const double with_ground = f.GB_cvsc;
    // The longer side fills 148 / 1.2 = 123.3 pixels, and rounding the ends to whole pixels
    // explains the tolerance of 1.
    EXPECT_NEAR(std::max(LitExtent(f.Image2).first, LitExtent(f.Image2).second), 124, 1);

    const auto before = f.Image2.pixels;
    f.UpDown3Click(true);
    // Exact equality is meant: turning must not compute the scale again, or the picture would jump
    // in size at each click.
    EXPECT_EQ(f.GB_cvsc, with_ground);
    EXPECT_NE(f.Image2.pixels, before);

    f.CheckBox1.checked = false;
    f.CheckBox1Click();
    // Without the ground lines the extent is smaller, so fewer units fall on a pixel.
    EXPECT_LT(f.GB_cvsc, with_ground);
    const auto [w, h] = LitExtent(f.Image2);
    EXPECT_NEAR(std::max(w, h), 124, 1);
    EXPECT_EQ(Colours(f.Image2).count(kPreviewSilver), 0u);

    // A disabled box counts as unticked.
    f.CheckBox1.checked = true;
    f.CheckBox1.enabled = false;
    f.CheckBox1Click();
    EXPECT_EQ(Colours(f.Image2).count(kPreviewSilver), 0u);
}

TEST_F(PreviewForm, MovedBuildingDrawsTheSamePicture) {
    TForm1& f = Start();
    Show(f, Cube(1700), 315, 60, true);
    const auto at_origin = f.Image2.pixels;
    std::vector<TLineEnt> moved = Cube(1700);
    for (TLineEnt& e : moved) {
        // Both ends move by the same amount, and only horizontally: a change in height would alter
        // the lines down to the ground.
        e.st.x -= 23456.7, e.ed.x -= 23456.7;
        e.st.y += 811.3, e.ed.y += 811.3;
    }
    Show(f, moved, 315, 60, true);
    EXPECT_EQ(f.Image2.pixels, at_origin);
}

TEST_F(PreviewForm, PictureWithoutExtentIsOneCentrePixelUntilTheViewOpensIt) {
    TForm1& f = Start();
    // A vertical line seen level projects to one point.
    Show(f, {Edge({500, 500, 0}, {500, 500, 1000})}, 0, 0, false);
    // With no extent there is nothing to fit, and the scale stays 0. That also marks the picture
    // as not yet fitted, so the next turn can fit it.
    EXPECT_EQ(f.GB_cvsc, 0);
    const auto colours = Colours(f.Image2);
    EXPECT_EQ(colours.at(kPreviewRed), 1);
    // 74 is half of 148, the centre in both directions.
    EXPECT_EQ(f.Image2.pixels[74 * 148 + 74], kPreviewRed);

    f.UpDown4Click(true);  // 5 degrees up: the line has a height now and fits itself
    EXPECT_GT(f.GB_cvsc, 0);
    EXPECT_NEAR(LitExtent(f.Image2).second, 124, 1);
}

TEST_F(PreviewForm, EmptyBuildingLeavesThePictureAlone) {
    TForm1& f = Start();
    // A colour the preview does not use, so any drawing or clearing would lower its count below.
    f.Image2.pixels.assign(148 * 148, 0xFF123456u);
    f.UpDown3Click(true);
    f.CheckBox1Click();
    f.SpeedButton2Click();
    f.DrawWaku3D(false);
    EXPECT_EQ(Colours(f.Image2).at(0xFF123456u), 148 * 148);
}

TEST_F(PreviewForm, LinesFarOutsideThePictureAreCut) {
    Image image;
    image.width = image.height = 10;
    image.pixels.assign(100, kPreviewBlack);
    // The line has to be cut to the picture before it is stepped through, since 2e12 pixels could
    // not be walked in useful time.
    DrawPixelLine(image, -1e12, 5, 1e12, 5, kPreviewRed);
    DrawPixelLine(image, 3, -50, 3, 1e300, kPreviewGrey);
    // A coordinate that is not a number draws nothing at all, not even the valid end.
    DrawPixelLine(image, 0, 0, std::numeric_limits<double>::quiet_NaN(), 9, kPreviewSilver);
    const auto colours = Colours(image);
    // Row 5 got ten red pixels, and the grey line in column 3 then covered one of them.
    EXPECT_EQ(colours.at(kPreviewRed), 9);
    EXPECT_EQ(colours.at(kPreviewGrey), 10);
    EXPECT_EQ(colours.count(kPreviewSilver), 0u);
}

TEST_F(PreviewForm, DrawnPictureBecomesColouredLinesInOneUndoStep) {
    TForm1& f = StartWithCad();
    Show(f, Cube(1000), 315, 60, true);
    // For the cube 36 lines: 12 edges, 12 footprints and 12 lines down to the ground.
    const std::size_t n = PreviewList(f.BuildingEdges, true).size();
    const std::size_t steps = cad->document()->undo_steps();
    user->AnswerInsertion({5000, 7000, 0});
    f.SpeedButton2Click();

    auto ms = ModelSpace();
    // The count holds only if the block was broken into its lines, as a block reference would be a
    // single entity.
    ASSERT_EQ(static_cast<std::size_t>(ms->Count()), n);
    std::map<int, int> colours;
    double min_x = 1e300, min_y = 1e300;
    for (int i = 0; i < ms->Count(); ++i) {
        auto e = ms->Item(i);
        ASSERT_EQ(e->EntityName(), "AcDbLine");
        ++colours[e->Color()];
        auto& line = host::As<host::ILine>(*e);
        min_x = std::min({min_x, double(line.StartPoint().x), double(line.EndPoint().x)});
        min_y = std::min({min_y, double(line.StartPoint().y), double(line.EndPoint().y)});
        EXPECT_EQ(line.StartPoint().z, 0);
    }
    EXPECT_EQ(colours[1], 12);       // the cube's edges
    EXPECT_EQ(colours[9], 12);       // their footprints
    EXPECT_EQ(colours[8], 8 + 4);    // down from each raised end: top edges twice, verticals once
    EXPECT_NEAR(min_x, 5000, 1e-6);  // the picture's lower left at the insertion point
    EXPECT_NEAR(min_y, 7000, 1e-6);
    auto blocks = Doc()->Database()->Blocks();
    // rfind at position 0 tests for a prefix: no temporary definition may remain after the
    // placement.
    for (int i = 0; i < blocks->Count(); ++i) EXPECT_EQ(blocks->Item(i)->Name().rfind("SORN_", 0), std::string::npos);
    EXPECT_EQ(f.State, WindowState::Normal);
    EXPECT_FALSE(cad->document()->group_open());
    // Defining, placing and breaking up the block are grouped, so a single Undo clears the
    // drawing.
    EXPECT_EQ(cad->document()->undo_steps(), steps + 1);
    ASSERT_TRUE(cad->document()->Undo());
    EXPECT_EQ(ModelSpace()->Count(), 0);
    EXPECT_TRUE(LastUi().messages.empty());
}

TEST_F(PreviewForm, CancelledPlacementKeepsTheDefinitionAndRestoresTheWindow) {
    TForm1& f = StartWithCad();
    Show(f, Cube(1000), 315, 60, true);
    user->AnswerCancel();
    f.SpeedButton2Click();
    EXPECT_EQ(ModelSpace()->Count(), 0);
    // Item throws for an unknown name, so not throwing proves that the definition exists.
    EXPECT_NO_THROW(Doc()->Database()->Blocks()->Item("SORN_0"));
    EXPECT_EQ(f.State, WindowState::Normal);
    EXPECT_EQ(minimised, 1);
    EXPECT_EQ(restored, 1);
    // The cancelled path must close the undo group as well, or later edits would join it.
    EXPECT_FALSE(cad->document()->group_open());
    EXPECT_TRUE(LastUi().messages.empty());

    // The next picture takes the next number; placed, its definition goes.
    user->AnswerInsertion({0, 0, 0});
    f.SpeedButton2Click();
    EXPECT_NO_THROW(Doc()->Database()->Blocks()->Item("SORN_0"));
    EXPECT_THROW(Doc()->Database()->Blocks()->Item("SORN_1"), host::HostError);
    EXPECT_GT(ModelSpace()->Count(), 0);
}

TEST_F(PreviewForm, WithoutTheCadTheButtonOnlyRedraws) {
    TForm1& f = Start();
    f.BuildingEdges = Cube(1000);
    f.GB_Draw3dHdeg = 315;
    f.GB_Draw3dVdeg = 60;
    // Starting from black, any red can come only from this click's redraw.
    f.Image2.pixels.assign(148 * 148, kPreviewBlack);
    f.SpeedButton2Click();
    EXPECT_GT(Colours(f.Image2).count(kPreviewRed), 0u);
    EXPECT_EQ(f.State, WindowState::Normal);
    EXPECT_TRUE(LastUi().messages.empty());
}

}  // namespace
}  // namespace velsorn::testing
