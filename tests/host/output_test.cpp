// Drawing output to the host: numbered blocks, layers and linetypes, placement of result blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"
#include "cad/system_variables.h"
#include "host/output.h"

namespace velsorn {
namespace {

using host::HostError;

// Runs the host output functions against an in-process CAD application: a fixture test starts from
// a new drawing, reaches it through the document interface and checks the result on the stored
// drawing data. A scripted user supplies the insertion point, a typed angle or a cancel, and its
// answers have to be queued before the placement call that consumes them. The usual path is that a
// numbered block is created and filled, inserted and exploded, after which its definition is gone.
// Application, link and document are shared by the helpers and built anew for each fixture test.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = std::make_shared<cad::ScriptedInteraction>();
        app = std::make_shared<cad::CadApplication>(user);
        app->NewDrawing();
        link.application = app;
        // Taken after NewDrawing because the handle belongs to the drawing open at that moment;
        // once that drawing closes, adding entities through it throws HostError.
        doc = app->ActiveDocument();
    }
    // Returns a reference to the live data, so a test that needs an earlier state has to copy it.
    const cad::Drawing& drawing() { return app->document()->drawing(); }
    void AddBlocks(std::initializer_list<const char*> names) {
        for (const char* n : names) doc->Database()->Blocks()->Add({}, n);
    }
    // A result block holding one line from (0,0) to (10,0) and a circle at (5,5).
    host::Ref<host::IBlock> ResultBlock() {
        auto block = host::AddNumberedBlock(*app, "SORN_");
        // The line starts at the block's origin: after placement its start is the insertion point,
        // and its end shows the scale and the angle.
        block->AddLine({0, 0, 0}, {10, 0, 0});
        block->AddCircle({5, 5, 0}, 2);
        return block;
    }

    std::shared_ptr<cad::ScriptedInteraction> user;
    std::shared_ptr<cad::CadApplication> app;
    host::HostLink link;
    host::Ref<host::IDocument> doc;
};

// The prefix has to match including its case and needs something behind it, otherwise the result
// is -1. A remainder that is not wholly a number gives 0, and so does 99999999999, which exceeds
// 32 bits. Leading zeros do no harm: SORN_0012 is 12.
TEST(BlockNumberTest, ReadsTheNumberAfterThePrefix) {
    struct Case {
        const char* name;
        long long number;
    } cases[] = {{"SORN_0", 0},   {"SORN_7", 7},  {"SORN_X", 0},     {"SORN_", -1},   {"SORNX1", -1},
                 {"SORN_12A", 0}, {"sorn_5", -1}, {"SORN_0012", 12}, {"TENKU_3", -1}, {"SORN_99999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(host::BlockNumber(c.name, "SORN_"), c.number) << c.name;
}

TEST_F(OutputTest, NumberedBlockFollowsTheLargestNumber) {
    EXPECT_EQ(host::AddNumberedBlock(*app, "SORN_")->Name(), "SORN_0");
    // SORN_0 exists already and SORN_X counts as 0, so the largest is 7 and the next name SORN_8.
    // TENKU_20 has another prefix and must not raise it to 21.
    AddBlocks({"SORN_7", "SORN_X", "TENKU_20"});
    EXPECT_EQ(host::AddNumberedBlock(*app, "SORN_")->Name(), "SORN_8");
    EXPECT_EQ(host::AddNumberedBlock(*app, "TENKU_")->Name(), "TENKU_21");
}

TEST_F(OutputTest, NamesThatAreNoNumberCountAsZeroOrNotAtAll) {
    // Both names read as -1, so the drawing counts as having no numbered block and numbering
    // starts at 0.
    AddBlocks({"SORN_", "SORNX1"});
    EXPECT_EQ(host::AddNumberedBlock(*app, "SORN_")->Name(), "SORN_0");
    AddBlocks({"SORN_12A"});
    // SORN_0 (just made) and SORN_12A both count as 0.
    EXPECT_EQ(host::AddNumberedBlock(*app, "SORN_")->Name(), "SORN_1");
}

TEST_F(OutputTest, HostRunsOnlyWithAnOpenDrawing) {
    EXPECT_TRUE(host::IsHostRunning(link));
    // The very application held by the link comes back, not a second one.
    EXPECT_EQ(host::ConnectToHost(link), app);
    app->CloseDrawing();
    // The application object is still alive here; closing its drawing is enough to make the host
    // count as not running.
    EXPECT_FALSE(host::IsHostRunning(link));
    EXPECT_THROW(host::ConnectToHost(link), HostError);
    EXPECT_FALSE(host::IsHostRunning(host::HostLink{}));
    // Objects taken before the drawing closed refuse to work instead of dangling.
    EXPECT_THROW(doc->ModelSpace()->AddLine({}, {1, 1, 0}), HostError);
}

TEST_F(OutputTest, BringToFrontCallsTheHook) {
    int raised = 0;
    app->SetBringToFrontHook([&] { ++raised; });
    host::BringHostToFront(*app);
    EXPECT_EQ(raised, 1);
}

TEST_F(OutputTest, LastEntityIdIsZeroForAnEmptyDrawingAndLeavesNoSelectionSet) {
    EXPECT_EQ(host::LastEntityId(*doc), 0);
    auto line = doc->ModelSpace()->AddLine({}, {1, 0, 0});
    auto circle = doc->ModelSpace()->AddCircle({}, 1);
    EXPECT_EQ(host::LastEntityId(*doc), circle->ObjectID());
    // Were both ids equal, the check above would pass without showing that the newest entity was
    // found.
    EXPECT_NE(circle->ObjectID(), line->ObjectID());
    EXPECT_EQ(doc->SelectionSets()->Count(), 0);
}

TEST_F(OutputTest, TempSelectionSetIsReusedEmpty) {
    doc->ModelSpace()->AddLine({}, {1, 0, 0});
    auto set = host::GetTempSelectionSet(*doc);
    set->Select(host::SelectMode::All, {}, {});
    ASSERT_EQ(set->Count(), 1);
    // The set already holds the line, so this second request has to empty it; the count of one
    // below shows that no second set was made.
    auto again = host::GetTempSelectionSet(*doc);
    EXPECT_EQ(again->Count(), 0);
    EXPECT_EQ(doc->SelectionSets()->Count(), 1);
}

TEST_F(OutputTest, EnsureLayerKeepsAnExistingLayersProperties) {
    host::EnsureLinetype(*app, "HIDDEN2", "iso.lin");
    host::EnsureLayer(*app, "SORN_JIKOKU");
    auto layer = doc->Database()->Layers()->Add("SORN_JIKOKU");
    layer->SetColor(3);
    layer->SetLinetype("HIDDEN2");
    // Counted once the layer exists, so that the two calls below may not add anything.
    const int count = doc->Database()->Layers()->Count();
    host::EnsureLayer(*app, "SORN_JIKOKU");
    // Layer names match whatever their case, so this has to find the existing layer.
    host::EnsureLayer(*app, "sorn_jikoku");
    EXPECT_EQ(doc->Database()->Layers()->Count(), count);
    EXPECT_EQ(layer->Color(), 3);
    EXPECT_EQ(layer->Linetype(), "HIDDEN2");
}

TEST_F(OutputTest, EnsureLinetypeLoadsOnceWhateverTheCase) {
    const int before = doc->Database()->Linetypes()->Count();
    host::EnsureLinetype(*app, "HIDDEN2", "iso.lin");
    host::EnsureLinetype(*app, "hidden2", "iso.lin");
    EXPECT_EQ(doc->Database()->Linetypes()->Count(), before + 1);
    EXPECT_THROW(host::EnsureLinetype(*app, "NOSUCHTYPE", "iso.lin"), HostError);
    // HIDDEN is not the HIDDEN2 loaded above, so the file really is needed here.
    EXPECT_THROW(host::EnsureLinetype(*app, "HIDDEN", "missing-file.lin"), HostError);
}

TEST_F(OutputTest, PlacedBlockBecomesPlainEntitiesAndItsDefinitionGoes) {
    // Opened before the block is created, so that the single undo at the end takes back the
    // definition along with the placed entities.
    doc->StartUndoMark();
    auto block = ResultBlock();
    std::string seen_while_waiting;
    // The command is still running (CMDNAMES) while the user is asked for the point.
    struct Watching : cad::ScriptedInteraction {
        // Borrowed pointers; document and string both outlive the placement call.
        host::IDocument* doc = nullptr;
        std::string* seen = nullptr;
        TAcadPoint GetInsertionPoint(std::string_view prompt, const host::InsertionRequest& r) override {
            *seen = host::VariableText(doc->GetVariable("CMDNAMES"));
            // Hands over to the scripted answer, so watching does not change the outcome.
            return ScriptedInteraction::GetInsertionPoint(prompt, r);
        }
    };
    auto watching = std::make_shared<Watching>();
    watching->doc = doc.get();
    watching->seen = &seen_while_waiting;
    // Queued on this object, since SetInteraction puts it in the place of the fixture's user.
    watching->AnswerInsertion({100, 200, 0});
    app->SetInteraction(watching);

    int minimised = 0, restored = 0;
    host::WindowHooks hooks{[&] { ++minimised; }, [&] { ++restored; }, {}};
    const host::Placement placed = host::PlaceBlockInteractively(*app, *doc, *block, "", " S 1.0 R 0.0 ", hooks);
    doc->EndUndoMark();

    EXPECT_EQ(seen_while_waiting, "-INSERT");
    // The command has to be over by the time the placement returns, not just after the drawing
    // changes.
    EXPECT_EQ(host::VariableText(doc->GetVariable("CMDNAMES")), "");
    EXPECT_TRUE(placed.placed);
    EXPECT_EQ(placed.insertion, (TAcadPoint{100, 200, 0}));
    EXPECT_EQ(minimised, 1);
    EXPECT_EQ(restored, 1);
    // Two plain entities and no reference. With scale 1 and rotation 0 the block is only moved:
    // the line's end is 10 + 100 = 110, the circle's centre (5 + 100, 5 + 200).
    ASSERT_EQ(drawing().model_space.size(), 2u);
    const auto& line = std::get<cad::LineGeom>(drawing().model_space[0].geom);
    EXPECT_EQ(line.start, (TAcadPoint{100, 200, 0}));
    EXPECT_EQ(line.end, (TAcadPoint{110, 200, 0}));
    EXPECT_EQ(std::get<cad::CircleGeom>(drawing().model_space[1].geom).center, (TAcadPoint{105, 205, 0}));
    EXPECT_TRUE(drawing().blocks.empty());
    EXPECT_EQ(doc->SelectionSets()->Count(), 0);

    // The whole output was one undo step.
    ASSERT_TRUE(app->document()->Undo());
    // Had the undo covered only the last operation, the definition or the reference would be back.
    EXPECT_TRUE(drawing().model_space.empty());
    EXPECT_TRUE(drawing().blocks.empty());
}

TEST_F(OutputTest, EscapeKeepsTheDefinitionAndTheNextNumberMovesOn) {
    auto block = ResultBlock();  // SORN_0
    // An unrelated last entity: a cancelled placement that still exploded or erased the last one
    // would change the drawing.
    doc->ModelSpace()->AddLine({}, {1, 1, 0});
    // A full copy; a reference would compare the drawing with itself.
    const cad::Drawing before = drawing();
    user->AnswerCancel();
    const host::Placement placed = host::PlaceBlockInteractively(*app, *doc, *block, "", " S 1.0 R 0.0 ");
    EXPECT_FALSE(placed.placed);
    EXPECT_TRUE(drawing() == before);
    EXPECT_EQ(host::VariableText(doc->GetVariable("CMDNAMES")), "");
    // SORN_0 survived the cancel, so the next number is 0 + 1.
    EXPECT_EQ(host::AddNumberedBlock(*app, "SORN_")->Name(), "SORN_1");
}

TEST_F(OutputTest, AnEmptyAnswerQueueIsEscape) {
    auto block = ResultBlock();
    EXPECT_FALSE(host::PlaceBlockInteractively(*app, *doc, *block, "", " S 1.0 R 0.0 ").placed);
    EXPECT_EQ(drawing().blocks.size(), 1u);
    // The cancel word has to reach the history, as the screen shows no other trace of how the
    // command ended.
    EXPECT_NE(app->document()->history.find("キャンセル"), std::string::npos);
}

TEST_F(OutputTest, RotationLeftOnTheCommandLineIsTakenWhenTheUserPlaces) {
    auto block = ResultBlock();
    char tail[64];
    // Scale and angle are given ahead of the point. No text is queued, so the angle offered, shown
    // as 90 without its zeros, is accepted.
    std::snprintf(tail, sizeof tail, " S 1.0 R %.12f", 90.0);
    user->AnswerInsertion({10, 20, 0});
    ASSERT_TRUE(host::PlaceBlockInteractively(*app, *doc, *block, "天空図", tail).placed);
    const auto& line = std::get<cad::LineGeom>(drawing().model_space[0].geom);
    // A quarter turn takes (10,0) to (0,10); moved by (10,20) this is (10,30).
    EXPECT_NEAR(static_cast<double>(line.end.x), 10, 1e-9);
    EXPECT_NEAR(static_cast<double>(line.end.y), 30, 1e-9);
    // The user is told what is placed, shows the position first and then confirms the angle.
    const std::string& h = app->document()->history;
    const auto named = h.find("天空図の挿入位置を指定");
    const auto point = h.find("挿入位置を指定 または");
    const auto angle = h.find("回転角度を指定 <90>: 90");
    ASSERT_NE(named, std::string::npos);
    ASSERT_NE(point, std::string::npos);
    ASSERT_NE(angle, std::string::npos) << h;
    EXPECT_LT(named, point);
    EXPECT_LT(point, angle);
}

// The angle shown after the position may be changed by the user.
TEST_F(OutputTest, RotationConfirmedAfterThePositionMayBeChanged) {
    auto block = ResultBlock();
    user->AnswerInsertion({10, 20, 0});
    // Answers the angle prompt after the point and overrides the tail: (10,0) turns to (-10,0),
    // which ends at (0,20).
    user->AnswerText("180");
    ASSERT_TRUE(host::PlaceBlockInteractively(*app, *doc, *block, "求積表", host::kInsertTail).placed);
    const auto& line = std::get<cad::LineGeom>(drawing().model_space[0].geom);
    EXPECT_NEAR(static_cast<double>(line.end.x), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(line.end.y), 20, 1e-9);
}

TEST_F(OutputTest, PlaceAtExplodesTurnedAndDeletesTheDefinition) {
    auto block = ResultBlock();
    // The angle is in radians here, unlike the degrees of the command line. Half of pi takes
    // (10,0) to (0,10), so the line ends at (5,15).
    host::PlaceBlockAt(*doc, block->Name(), {5, 5, 0}, std::acos(-1.0) / 2);
    ASSERT_EQ(drawing().model_space.size(), 2u);
    const auto& line = std::get<cad::LineGeom>(drawing().model_space[0].geom);
    EXPECT_NEAR(static_cast<double>(line.end.x), 5, 1e-9);
    EXPECT_NEAR(static_cast<double>(line.end.y), 15, 1e-9);
    EXPECT_TRUE(drawing().blocks.empty());
}

TEST_F(OutputTest, ExplodeLastInsertOnlyTakesAReferenceToThatBlock) {
    auto block = ResultBlock();
    doc->ModelSpace()->InsertBlock({1, 2, 0}, block->Name(), 1, 1, 1, 0);
    TAcadPoint at;
    EXPECT_FALSE(host::ExplodeLastInsert(*doc, "SORN_9", at));
    doc->ModelSpace()->AddLine({}, {1, 0, 0});
    // The line is now the last entity, and the reference before it must not be searched for.
    EXPECT_FALSE(host::ExplodeLastInsert(*doc, block->Name(), at));
    // The reference and the line; an explode would have left three entities.
    EXPECT_EQ(drawing().model_space.size(), 2u);
    EXPECT_EQ(doc->SelectionSets()->Count(), 0);
}

TEST_F(OutputTest, DeletingAReferencedDefinitionEndsQuietly) {
    auto block = ResultBlock();
    doc->ModelSpace()->InsertBlock({}, block->Name(), 1, 1, 1, 0);
    try {
        host::DeleteBlockDefinition(*doc, "SORN_0");
        FAIL() << "a referenced block was deleted";
    } catch (const HostError& e) {
        // The kind of error counts too: a HostError that is not quiet fails the test.
        EXPECT_TRUE(e.quiet());
    }
    EXPECT_EQ(drawing().blocks.size(), 1u);
    // An unknown name is no failure.
    EXPECT_NO_THROW(host::DeleteBlockDefinition(*doc, "SORN_5"));
}

}  // namespace
}  // namespace velsorn
