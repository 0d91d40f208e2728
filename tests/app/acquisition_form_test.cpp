// Acquiring the building through the main window: the sample drawings, empty and failed
// selections, arcs alone, the selection set's life, and the re-use menu.
#include <algorithm>
#include <cmath>

#include "cad_form_fixture.h"
#include "core/geometry.h"

namespace velsorn::testing {
namespace {

using AcquisitionForm = CadForm;

// Button8, Button9 and Button11 start enabled; the other five open with the first building.
void ExpectDiagramButtons(TForm1& f, bool enabled) {
    for (const Button* b : {&f.Button3, &f.Button17, &f.Button4, &f.Button5, &f.Button6})
        EXPECT_EQ(b->enabled, enabled) << b->name;
    if (enabled) {
        for (const Button* b : {&f.Button8, &f.Button9, &f.Button11}) EXPECT_TRUE(b->enabled) << b->name;
    }
}

long double TopOf(const std::vector<TLineEnt>& edges) {
    long double top = -1e300L;
    for (const TLineEnt& e : edges) top = std::max({top, e.st.z, e.ed.z});
    return top;
}

bool AnyLit(const Image& image) {
    return std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p != 0xFF000000u; });
}

struct SampleCase {
    const char* file;
    const char* layer;
    std::size_t edges;  // worked out by hand from the file's entities
    double top;
};

// box: one closed 4-vertex polyline with thickness: 4 base + 4 top + 8 verticals.
// lshape: closed 2-D polylines of 6 and 4 vertices with thickness: (6 + 4) x 4.
// sjis: as box. terraces: 30 closed 12-vertex polylines (48 edges each) and a circle of 35
// chords (circles are not raised); the text is ignored; the top floor is at 19500 + 3000.
const SampleCase kSamples[] = {
    {"box_r2000.dxf", "BUILDING", 16, 10000},
    {"lshape_r12.dxf", "BUILDING", 40, 12000},
    {"sjis_r2000.dxf", "建物外形", 16, 9000},
    {"terraces_r2007.dxf", "BUILDING", 30 * 48 + 35, 22500},
};

TEST_F(AcquisitionForm, EverySampleBuildingBecomesItsModel) {
    for (const SampleCase& c : kSamples) {
        SCOPED_TRACE(c.file);
        OpenSample(c.file);
        TForm1& f = StartWithCad();
        f.GB_hyoukaidx = f.GB_toujiidx = 3;
        f.GB_cvsc = 99;
        f.Label22.caption = f.Label2.caption = "old";
        f.Outline.ShowProgress = true;
        user->AnswerSelectLayers({c.layer});
        f.Button2Click();

        EXPECT_EQ(f.BuildingEdges.size(), c.edges);
        EXPECT_EQ(TopOf(f.BuildingEdges), c.top);
        EXPECT_EQ(f.Outline.ChainLines.size(), c.edges);
        ExpectDiagramButtons(f, true);
        EXPECT_EQ(f.GB_hyoukaidx, -1);
        EXPECT_EQ(f.GB_toujiidx, -1);
        EXPECT_EQ(f.Label22.caption, "");
        EXPECT_EQ(f.Label2.caption, "");
        EXPECT_FALSE(f.Outline.ShowProgress);
        EXPECT_EQ(f.GB_Draw3dHdeg, 315);
        EXPECT_EQ(f.GB_Draw3dVdeg, 60);
        EXPECT_EQ(f.UpDown3.position, 315);
        EXPECT_EQ(f.UpDown4.position, 60);
        EXPECT_GT(f.GB_cvsc, 0);
        EXPECT_NE(f.GB_cvsc, 99);
        EXPECT_TRUE(AnyLit(f.Image2));
        EXPECT_NE(History().find("建物図形を選択して下さい.\r\n"), std::string::npos);
        EXPECT_NE(History().find("図形が選択されました.\r\n"), std::string::npos);
        EXPECT_FALSE(HasSelectionSet("ssSorn"));
        EXPECT_EQ(f.State, WindowState::Normal);
        EXPECT_EQ(minimised, 1);
        EXPECT_EQ(restored, 1);
        EXPECT_TRUE(LastUi().messages.empty());
        minimised = restored = 0;
    }
}

TEST_F(AcquisitionForm, TowerReadsEveryKindFacesIncluded) {
    OpenSample("tower_r2018.dxf");
    TForm1& f = StartWithCad();
    user->AnswerSelectLayers({"BUILDING"});
    f.Button2Click();
    // 4 raised lines (16), 4 straight raised polyline spans (16), an open 3-D polyline (2), a
    // circle (35), a full ellipse (36); the bulged span and the arc are half circles raised by
    // their thickness: 2 x chords + 1 edges each, with 18 or 19 chords by the rounding of the
    // last step. The two sloped faces give three edges each when triangles, four otherwise.
    ASSERT_EQ(f.Acquired.faces.size(), 2u);
    std::size_t face_edges = 0;
    for (const TFaceEnt& face : f.Acquired.faces) face_edges += velsorn::SamePoint3D(face.p3, face.p4, 1e-5) ? 3 : 4;
    const std::size_t fixed = 16 + 16 + 2 + 35 + 36 + face_edges;
    ASSERT_GT(f.BuildingEdges.size(), fixed);
    const std::size_t arcs = f.BuildingEdges.size() - fixed;
    EXPECT_TRUE(arcs == 2 * 55 || arcs == 55 + 58 || arcs == 2 * 58) << arcs;
    EXPECT_EQ(TopOf(f.BuildingEdges), 34000);  // the ridge of the 3-D polyline
}

TEST_F(AcquisitionForm, EmptySelectionKeepsTheModelAndTheButtons) {
    TForm1& f = StartWithCad();
    user->AnswerEnter();
    f.Button2Click();
    EXPECT_NE(History().find("何も選択されませんでした.\r\n"), std::string::npos);
    EXPECT_TRUE(f.BuildingEdges.empty());
    ExpectDiagramButtons(f, false);

    auto pl = ModelSpace()->AddLightWeightPolyline({0, 0, 1000, 0, 1000, 1000});
    pl->SetThickness(500);
    user->AnswerSelectAll();
    f.Button2Click();
    ASSERT_EQ(f.BuildingEdges.size(), 2u * 4);
    const auto model = f.BuildingEdges;
    const auto picture = f.Image2.pixels;

    f.GB_hyoukaidx = 2;
    user->AnswerSelectLayers({"NO_SUCH_LAYER"});
    f.Button2Click();
    EXPECT_EQ(f.BuildingEdges.size(), model.size());
    EXPECT_EQ(f.BuildingEdges.back().ed, model.back().ed);
    EXPECT_EQ(f.Image2.pixels, picture);
    ExpectDiagramButtons(f, true);
    EXPECT_EQ(f.GB_hyoukaidx, -1);  // the opening resets happen all the same
    EXPECT_FALSE(HasSelectionSet("ssSorn"));
    EXPECT_EQ(f.State, WindowState::Normal);
}

TEST_F(AcquisitionForm, ArcsAloneStillBuildTheModel) {
    ModelSpace()->AddArc({0, 0, 0}, 1000, 0, std::acos(-1.0) / 2);
    TForm1& f = StartWithCad();
    user->AnswerSelectAll();
    f.Button2Click();
    // A quarter circle in 10-degree chords: 9 full chords and the short last one.
    EXPECT_GE(f.BuildingEdges.size(), 9u);
    EXPECT_LE(f.BuildingEdges.size(), 10u);
    ExpectDiagramButtons(f, true);
    EXPECT_TRUE(AnyLit(f.Image2));
}

TEST_F(AcquisitionForm, FailedOrCancelledSelectionKeepsTheModelAndDeletesTheSet) {
    ModelSpace()->AddLine({0, 0, 0}, {1000, 0, 0})->SetThickness(300);
    // A set of that name left from earlier is cleared and used, not added twice.
    auto stale = Doc()->SelectionSets()->Add("ssSorn");
    stale->Select(host::SelectMode::All, {}, {});
    TForm1& f = StartWithCad();
    user->AnswerSelectAll();
    f.Button2Click();
    ASSERT_EQ(f.BuildingEdges.size(), 4u);
    EXPECT_TRUE(LastUi().messages.empty());
    EXPECT_FALSE(HasSelectionSet("ssSorn"));

    ModelSpace()->AddLine({0, 0, 0}, {0, 5000, 0});
    user->AnswerPoint({1, 2, 0});  // a point where a selection is asked fails the selection
    f.Button2Click();
    ASSERT_EQ(LastUi().messages.size(), 1u);
    EXPECT_NE(LastUi().messages[0].text.find("select"), std::string::npos);
    EXPECT_EQ(f.BuildingEdges.size(), 4u);
    EXPECT_FALSE(HasSelectionSet("ssSorn"));
    EXPECT_EQ(f.State, WindowState::Normal);

    user->AnswerCancel();
    f.Button2Click();
    EXPECT_EQ(LastUi().messages.size(), 1u);  // Escape shows nothing
    EXPECT_EQ(f.BuildingEdges.size(), 4u);
    EXPECT_FALSE(HasSelectionSet("ssSorn"));
    EXPECT_EQ(f.State, WindowState::Normal);
    EXPECT_EQ(minimised, 3);
    EXPECT_EQ(restored, 3);
}

// Far from the origin a building's size is lost in its coordinates' rounding (1e300 + 1000 is
// 1e300): refused with the reason, the held building kept, for the planned and the conforming.
TEST_F(AcquisitionForm, BuildingFarFromTheOriginIsRefusedAndTheHeldOneKept) {
    ModelSpace()->AddLine({0, 0, 0}, {1000, 0, 0})->SetThickness(300);
    TForm1& f = StartWithCad();
    user->AnswerSelectAll();
    f.Button2Click();
    ASSERT_EQ(f.BuildingEdges.size(), 4u);

    Doc()->Database()->Layers()->Add("FAR");
    auto far = ModelSpace()->AddLine({1e300, 0, 0}, {1e300 + 1000, 0, 0});
    far->SetThickness(300);
    far->SetLayer("FAR");
    for (const bool conforming : {false, true}) {
        SCOPED_TRACE(conforming);
        const std::size_t told = LastUi().messages.size();
        user->AnswerSelectLayers({"FAR"});
        conforming ? f.AcquireConformingClick() : f.Button2Click();
        ASSERT_EQ(LastUi().messages.size(), told + 1);
        EXPECT_NE(LastUi().messages.back().text.find("建物の座標が大きすぎます"), std::string::npos);
        EXPECT_EQ(f.BuildingEdges.size(), 4u);
        EXPECT_EQ(f.BuildingEdges[0].st.x, 0);
        EXPECT_TRUE(f.ConformingEdges.empty());
        EXPECT_FALSE(HasSelectionSet("ssSorn"));
        EXPECT_EQ(f.State, WindowState::Normal);
    }
}

TEST_F(AcquisitionForm, WithoutTheCadOnlyTheResetsHappen) {
    TForm1& f = Start();
    f.GB_toujiidx = 4;
    f.Label2.caption = "x";
    f.Button2Click();
    EXPECT_EQ(f.GB_toujiidx, -1);
    EXPECT_EQ(f.Label2.caption, "");
    ExpectDiagramButtons(f, false);
    EXPECT_EQ(f.State, WindowState::Normal);
}

TEST_F(AcquisitionForm, ReuseMenuOffersWhatLiesBesideTheProgram) {
    TForm1& f = Start();
    const auto item = [&](const std::string& name) {
        for (const MenuItem& m : f.PopupMenu2.items)
            if (m.name == name) return m;
        return MenuItem{};
    };
    f.Button2MouseDown(false);
    EXPECT_FALSE(f.ReuseMenuShown);

    f.Button2MouseDown(true);
    EXPECT_TRUE(f.ReuseMenuShown);
    EXPECT_FALSE(item("N6").enabled);
    EXPECT_FALSE(item("N7").enabled);
    EXPECT_TRUE(item("N9").enabled);

    WriteFile(paths.executable.parent_path() / "dxfnow.dxf", "0\nEOF\n");
    f.Button2MouseDown(true);
    EXPECT_TRUE(item("N6").enabled);
    EXPECT_FALSE(item("N7").enabled);
    WriteFile(paths.executable.parent_path() / "dxfpre.dxf", "0\nEOF\n");
    f.Button2MouseDown(true);
    EXPECT_TRUE(item("N7").enabled);
    ASSERT_TRUE(f.RunHandler("N9Click"));
    EXPECT_FALSE(f.ReuseMenuShown);
}

TEST_F(AcquisitionForm, ReuseRightAfterStartOpensTheButtonsOnAnEmptyModel) {
    TForm1& f = Start();
    f.GB_hyoukaidx = 1;
    f.Label22.caption = "x";
    const auto picture = f.Image2.pixels;
    f.Button2MouseDown(true);
    ASSERT_TRUE(f.RunHandler("N7Click"));
    EXPECT_FALSE(f.ReuseMenuShown);
    ExpectDiagramButtons(f, true);
    EXPECT_TRUE(f.BuildingEdges.empty());
    EXPECT_EQ(f.GB_hyoukaidx, -1);
    EXPECT_EQ(f.Label22.caption, "");
    EXPECT_EQ(f.Image2.pixels, picture);
}

}  // namespace
}  // namespace velsorn::testing
