// Reading a selection set into the acquisition lists.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "core/angles.h"
#include "core/building_model.h"
#include "core/geometry.h"
#include "host/acquisition.h"

namespace velsorn {
namespace {

// Each test draws into a new, empty embedded drawing through the host interfaces, calls ReadAll
// once and then checks the rows left in lists. GoogleTest builds a new fixture per test, so
// neither the drawing nor the lists carry over from one test to the next.
class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_shared<cad::CadApplication>();
        app->NewDrawing();
        doc = app->ActiveDocument();
        ms = doc->ModelSpace();
    }
    // Selects everything in the drawing doc points to at that moment and reads it into lists. The
    // result is the reader's own count, not the number of rows: arcs and faces fill their lists
    // without raising it, so tests check both.
    int ReadAll() {
        auto set = doc->SelectionSets()->Add(host::kBuildingSelectionSet);
        set->Select(host::SelectMode::All, {}, {});
        return host::ReadSelectedEntities(*set, lists);
    }

    std::shared_ptr<cad::CadApplication> app;
    host::Ref<host::IDocument> doc;
    host::Ref<host::IBlock> ms;
    EntityLists lists;
};

TEST_F(AcquisitionTest, ArcsAloneCountNothingButAreRead) {
    ms->AddArc({0, 0, 0}, 1000, 0, std::acos(-1.0) / 2);
    // Angles go in as radians and are read back as degrees. This arc runs from pi to 0, so its
    // start of 180 is larger than its end, and the start must arrive unswapped.
    ms->AddArc({0, 0, 500}, 10, std::acos(-1.0), 0);
    EXPECT_EQ(ReadAll(), 0);
    ASSERT_EQ(lists.arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(lists.arcs[0].stdeg, 0);
    EXPECT_NEAR(lists.arcs[0].eddeg, 90, 1e-12);
    EXPECT_NEAR(lists.arcs[1].stdeg, 180, 1e-12);
    EXPECT_EQ(lists.arcs[1].center.z, 500);
    EXPECT_EQ(lists.arcs[0].hankei, 1000);
}

// A drawing's arc angles reach the building model as the drawing holds them, and its chords start
// and end where those angles put them: 1.2 and 100.3 degrees come back from radians a digit off.
TEST_F(AcquisitionTest, ArcAnglesArriveAsTheDrawingHoldsThem) {
    // The arc comes from DXF text because AddArc takes radians, and a round trip through them
    // would spoil the exact comparisons below.
    cad::Drawing d;
    cad::ParseDxf(
        "0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1000\n"
        "50\n1.2\n51\n100.3\n0\nENDSEC\n0\nEOF\n",
        "arc.dxf", d);
    app->OpenDrawing(std::move(d), "arc.dxf");
    // ReadAll works on doc, so it has to be fetched again after opening; the old reference would
    // still select from the empty drawing made in SetUp.
    doc = app->ActiveDocument();
    ReadAll();
    ASSERT_EQ(lists.arcs.size(), 1u);
    EXPECT_EQ(lists.arcs[0].stdeg, 1.2);
    EXPECT_EQ(lists.arcs[0].eddeg, 100.3);

    std::vector<TLineEnt> chain;
    ArcsToEdges(lists.arcs, 10, chain);
    ASSERT_FALSE(chain.empty());
    // The ends are compared exactly, so the expected angle is multiplied out first and narrowed to
    // double only once, just before PolarPoint.
    EXPECT_EQ(chain.front().st, PolarPoint({0, 0, 0}, static_cast<double>(1.2 * kDegreeLong), 1000));
    EXPECT_EQ(chain.back().ed, PolarPoint({0, 0, 0}, static_cast<double>(100.3 * kDegreeLong), 1000));
}

TEST_F(AcquisitionTest, ClosedPolylineWithElevationGivesOneHeaderAndItsVertices) {
    // Coordinates are flat x,y pairs, so eight numbers make four vertices; their z can only come
    // from the elevation set below.
    auto pl = ms->AddLightWeightPolyline({0, 0, 10000, 0, 10000, 6000, 0, 6000});
    pl->SetClosed(true);
    pl->SetElevation(3000);
    pl->SetThickness(9000);
    pl->SetBulge(1, 0.5);
    EXPECT_EQ(ReadAll(), 1);
    ASSERT_EQ(lists.polylines.size(), 1u);
    const TLwpEnt& head = lists.polylines[0];
    EXPECT_EQ(head.hand, pl->Handle());
    EXPECT_EQ(head.code70, 1);
    EXPECT_EQ(head.code38, 3000);
    EXPECT_EQ(head.code39, 9000);
    EXPECT_EQ(head.atumi, 9000);
    EXPECT_EQ(head.code210, (TAcadPoint{0, 0, 1}));
    ASSERT_EQ(lists.vertices.size(), 4u);
    for (const TLwpEle& v : lists.vertices) {
        EXPECT_EQ(v.hand, pl->Handle());
        EXPECT_EQ(v.code10.z, 3000);
    }
    EXPECT_EQ(lists.vertices[2].code10, (TAcadPoint{10000, 6000, 3000}));
    // The bulge stays with the vertex index it was set on, here 1.
    EXPECT_EQ(lists.vertices[1].code42, 0.5);
}

TEST_F(AcquisitionTest, ThreeDPolylineKeepsEachZAndHasNoThickness) {
    // Here the numbers are x,y,z triples: nine of them make three vertices, with heights 0, 50 and
    // 80.
    auto pl = ms->Add3DPoly({0, 0, 0, 100, 0, 50, 100, 100, 80});
    EXPECT_EQ(ReadAll(), 1);
    ASSERT_EQ(lists.polylines.size(), 1u);
    EXPECT_EQ(lists.polylines[0].code70, 0);
    EXPECT_EQ(lists.polylines[0].atumi, 0);
    EXPECT_EQ(lists.polylines[0].code210, (TAcadPoint{0, 0, 1}));
    ASSERT_EQ(lists.vertices.size(), 3u);
    EXPECT_EQ(lists.vertices[1].code10, (TAcadPoint{100, 0, 50}));
    EXPECT_EQ(lists.vertices[2].code10.z, 80);
    EXPECT_EQ(lists.vertices[2].code42, 0);
}

TEST_F(AcquisitionTest, VerticesOfLaterPolylinesFollowTheEarlierOnes) {
    auto a = ms->AddLightWeightPolyline({0, 0, 1, 0});
    auto b = ms->AddPolyline({0, 0, 7, 5, 0, 7, 5, 5, 7});
    EXPECT_EQ(ReadAll(), 2);
    // All polylines share one flat vertex list: a fills indices 0 and 1, b fills 2 to 4, and the
    // handle tells whose vertex each is.
    ASSERT_EQ(lists.vertices.size(), 5u);
    EXPECT_EQ(lists.vertices[1].hand, a->Handle());
    EXPECT_EQ(lists.vertices[2].hand, b->Handle());
    // The second polyline was given no elevation by a setter; the 7 comes from the z its points
    // share.
    EXPECT_EQ(lists.polylines[1].code38, 7);
    EXPECT_EQ(lists.vertices[4].code10, (TAcadPoint{5, 5, 7}));
}

TEST_F(AcquisitionTest, TextsBlocksAndOtherEntitiesAreIgnored) {
    auto block = doc->Database()->Blocks()->Add({}, "B");
    block->AddLine({}, {1, 0, 0});
    ms->InsertBlock({}, "B", 1, 1, 1, 0);
    ms->AddText("A", {}, 100);
    ms->AddPoint({});
    // The last two corners coincide, which makes a triangle; both must still be read, as p3 and
    // p4.
    ms->Add3DFace({}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0});
    auto line = ms->AddLine({0, 0, 0}, {5000, 0, 0});
    line->SetThickness(3000);
    ms->AddCircle({0, 0, 0}, 100);
    ms->AddEllipse({0, 0, 0}, {200, 0, 0}, 0.5);
    // Whatever the lists held before is gone.
    lists.texts.resize(3);
    lists.faces.resize(2);
    EXPECT_EQ(ReadAll(), 2);  // faces are read but, like arcs, not counted
    EXPECT_TRUE(lists.texts.empty());
    ASSERT_EQ(lists.faces.size(), 1u);  // the old two are gone, the drawing's one is read
    EXPECT_EQ(lists.faces[0].p3, (TAcadPoint{1, 1, 0}));
    EXPECT_EQ(lists.faces[0].p4, (TAcadPoint{1, 1, 0}));
    EXPECT_TRUE(lists.inserts.empty());
    // One line only: the line inside block B is not brought in through its insert.
    ASSERT_EQ(lists.lines.size(), 1u);
    EXPECT_EQ(lists.lines[0].atumi, 3000);
    EXPECT_EQ(lists.lines[0].ed, (TAcadPoint{5000, 0, 0}));
    ASSERT_EQ(lists.ellipses.size(), 1u);
    EXPECT_EQ(lists.ellipses[0].endpoint, (TAcadPoint{200, 0, 0}));
    EXPECT_EQ(lists.ellipses[0].henpei, 0.5);
    // An ellipse added without angles is a full one, so its end reads as 360 and not 0.
    EXPECT_NEAR(lists.ellipses[0].owari, 360, 1e-9);
}

}  // namespace
}  // namespace velsorn
