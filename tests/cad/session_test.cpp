// The embedded CAD as a host: undo groups, system variables, linetypes, the command line, the
// scripted user and the entity objects.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "cad/embedded_cad.h"
#include "cad/linetype_file.h"
#include "cad/scripted_interaction.h"
#include "host/host.h"

namespace velsorn::cad {
namespace {

using host::HostError;

// Each test drives the embedded CAD through its host interfaces, with a scripted user queueing
// answers in place of a person, and then checks the value handed back or the Drawing record
// underneath. Calls on doc and ms change the drawing held by the CadDocument, which gathers them
// into undo steps; state() reaches that document for undo and history, drawing() its data. Answers
// have to be queued before the call that asks for them, since a question that finds the queue
// empty counts as Escape. The application and its empty drawing are built anew for each test, so
// nothing carries over.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = std::make_shared<ScriptedInteraction>();
        app = std::make_shared<CadApplication>(user);
        app->NewDrawing();
        doc = app->ActiveDocument();
        ms = doc->ModelSpace();
    }
    // state() and drawing() ask the application on each call, while doc and ms stay as SetUp took
    // them. A test that opens another drawing has to fetch its document again, as the header
    // variable test does.
    CadDocument& state() { return *app->document(); }
    const Drawing& drawing() { return app->document()->drawing(); }

    std::shared_ptr<ScriptedInteraction> user;
    std::shared_ptr<CadApplication> app;
    host::Ref<host::IDocument> doc;
    host::Ref<host::IBlock> ms;
};

TEST_F(SessionTest, UndoingAGroupGivesBackTheDrawingExactly) {
    ms->AddLine({}, {1, 0, 0});
    doc->Database()->Layers()->Add("A")->SetColor(3);
    // A copy by value, so the edits below do not reach it. It already holds layer A in colour 3,
    // so undo has to put that colour back as well as take layer B away.
    const Drawing before = drawing();

    doc->StartUndoMark();
    doc->StartUndoMark();  // nested marks belong to the outer group
    doc->Database()->Layers()->Add("B");
    // Adding a layer name that is already there does not throw, unlike adding a block name twice.
    doc->Database()->Layers()->Add("A")->SetColor(5);
    auto block = doc->Database()->Blocks()->Add({}, "SORN_0");
    block->AddCircle({}, 5);
    ms->InsertBlock({10, 0, 0}, "SORN_0", 1, 1, 1, 0)->Explode();
    // Item 0 is the line drawn before the marks, so the group also removes something older than
    // itself and undo has to bring it back.
    ms->Item(0)->Delete();
    doc->SetVariable("DIMSCALE", 50.0);
    doc->EndUndoMark();
    // Only this second end closes the group. With one end missing, the text below would still
    // belong to the group and the first Undo would take both.
    doc->EndUndoMark();
    ms->AddText("after", {}, 1);  // a step of its own

    ASSERT_TRUE(state().Undo());  // the text
    ASSERT_TRUE(state().Undo());  // the group
    EXPECT_TRUE(drawing() == before);
    EXPECT_EQ(host::VariableReal(doc->GetVariable("DIMSCALE")), 1.0);
}

// Loose changes gather in one step, which the next command closes. One block, one insert and fifty
// lines are 52 changes, yet they make only three steps.
TEST_F(SessionTest, ChangesOutsideGroupsAreOneStepUntilTheNextCommand) {
    doc->Database()->Blocks()->Add({}, "B");
    user->AnswerInsertion({0, 0, 0});
    app->SendCommand("-INSERT B S 1 R 0 ");
    const Drawing after_insert = drawing();
    for (int i = 0; i < 50; ++i) ms->AddLine({}, {1.0 * i, 1, 0});
    EXPECT_EQ(state().undo_steps(), 3u);  // the block, the insert, the lines
    ASSERT_TRUE(state().Undo());
    EXPECT_TRUE(drawing() == after_insert);
}

// Undo needs no EndUndoMark first: it takes back what the open group holds and leaves the group
// closed, so the next change does not fall into it.
TEST_F(SessionTest, UndoWhileAGroupIsOpenUndoesTheGroupSoFar) {
    const Drawing before = drawing();
    doc->StartUndoMark();
    ms->AddLine({}, {1, 0, 0});
    ASSERT_TRUE(state().Undo());
    EXPECT_TRUE(drawing() == before);
    EXPECT_FALSE(state().group_open());
}

// A document kept without undo (a one-shot job) changes as ever, groups open and close, and no
// step is kept to undo to.
TEST_F(SessionTest, WithoutUndoStepsChangesKeepNoCopy) {
    // The limit is set before the first change, so no earlier step is held that Undo could still
    // go back to.
    state().max_undo_steps = 0;
    ms->AddLine({}, {1, 0, 0});
    doc->StartUndoMark();
    ms->AddCircle({}, 5);
    doc->EndUndoMark();
    EXPECT_EQ(ms->Count(), 2);
    EXPECT_FALSE(state().group_open());
    EXPECT_EQ(state().undo_steps(), 0u);
    EXPECT_FALSE(state().Undo());
    EXPECT_EQ(ms->Count(), 2);
}

TEST_F(SessionTest, SystemVariables) {
    for (const char* name :
         {"CMDNAMES", "BLIPMODE", "DIMSCALE", "LASTPOINT", "CECOLOR", "OSMODE", "FILEDIA", "CLAYER", "ACADVER"})
        EXPECT_NO_THROW(doc->GetVariable(name)) << name;
    EXPECT_THROW(doc->GetVariable("NOSUCHVAR"), HostError);
    // A refused write throws, for a different reason each time: CMDNAMES takes no value at all,
    // CLAYER must name a layer of the drawing, and BLIPMODE accepts neither the number 2 nor its
    // value given as text.
    EXPECT_THROW(doc->SetVariable("CMDNAMES", std::string("LINE")), HostError);
    EXPECT_THROW(doc->SetVariable("CLAYER", std::string("MISSING")), HostError);
    EXPECT_THROW(doc->SetVariable("BLIPMODE", 2), HostError);
    EXPECT_THROW(doc->SetVariable("BLIPMODE", std::string("1")), HostError);

    doc->SetVariable("BLIPMODE", 1);
    EXPECT_EQ(host::VariableInt(doc->GetVariable("BLIPMODE")), 1);
    // New entities take the current layer and colour.
    doc->Database()->Layers()->Add("SORN_JIKOKU");
    // The layer is looked up ignoring case, but the entity gets the layer's own spelling:
    // "sorn_jikoku" goes in and the new line reports "SORN_JIKOKU".
    doc->SetVariable("CLAYER", std::string("sorn_jikoku"));
    doc->SetVariable("CECOLOR", 1);
    auto line = ms->AddLine({}, {1, 0, 0});
    EXPECT_EQ(line->Layer(), "SORN_JIKOKU");
    EXPECT_EQ(line->Color(), 1);
    EXPECT_EQ(host::VariableText(doc->GetVariable("CECOLOR")), "1");
}

// The header holds its values as text under names with a leading dollar sign; GetVariable takes
// the name without it and gives the value in the variable's own type. So "100.0" is read as the
// real 100, and colour 256 as the text BYLAYER, where an ordinary colour reads as its number.
TEST_F(SessionTest, HeaderVariablesComeFromTheDrawing) {
    Drawing d = EmptyDrawing();
    d.header["$DIMSCALE"] = "100.0";
    d.header["$CECOLOR"] = "256";
    app->OpenDrawing(d, "scaled.dxf");
    auto opened = app->ActiveDocument();
    EXPECT_EQ(host::VariableReal(opened->GetVariable("DIMSCALE")), 100.0);
    EXPECT_EQ(host::VariableText(opened->GetVariable("CECOLOR")), "BYLAYER");
    EXPECT_EQ(host::VariableText(opened->GetVariable("DWGNAME")), "scaled.dxf");
}

TEST(LinetypeFileTest, ShippedFileHasTheIsoPatterns) {
    const Linetype hidden2 = LoadLinetype("hidden2", "iso.lin");
    EXPECT_EQ(hidden2.name, "HIDDEN2");
    // In a linetype pattern a positive length is a dash, a negative one a gap and zero a dot.
    // HIDDEN2 is thus a dash of 3.175 and a gap of 1.5875, and ISO10W100 below is dash 12, gap 3,
    // dot, gap 3.
    EXPECT_EQ(hidden2.pattern, (std::vector<double>{3.175, -1.5875}));
    EXPECT_EQ(LoadLinetype("ISO10W100", "iso.lin").pattern, (std::vector<double>{12, -3, 0, -3}));
    EXPECT_THROW(LoadLinetype("NOSUCH", "iso.lin"), HostError);
    // The pattern is a plain list of lengths, which has no room for a shape in brackets.
    // ParseLinetype answers such a definition with an empty result, where LoadLinetype throws for
    // a name it does not find.
    EXPECT_FALSE(ParseLinetype("*BAD,shape\nA,1,[SHAPE,x.shx]\n", "BAD"));
}

TEST_F(SessionTest, LayersAndLinetypes) {
    EXPECT_THROW(ms->AddLine({}, {1, 0, 0})->SetLinetype("HIDDEN2"), HostError);  // not loaded
    doc->Database()->Linetypes()->Load("HIDDEN2", "iso.lin");
    // Loading a linetype twice throws, even when the name is written in another case, so a caller
    // that may run again on the same drawing has to expect this.
    EXPECT_THROW(doc->Database()->Linetypes()->Load("hidden2", "iso.lin"), HostError);
    auto line = ms->AddLine({}, {1, 0, 0});
    line->SetLinetype("hidden2");
    EXPECT_EQ(line->Linetype(), "HIDDEN2");
    EXPECT_THROW(line->SetLayer("NOLAYER"), HostError);
    EXPECT_THROW(doc->Database()->Layers()->Add("bad*name"), HostError);
}

// What counts as a change of the drawing for the question before it is closed.
TEST(SameContentTest, AnEmptyLayerOrUnusedLinetypeAddedIsNoChangeButAnythingUsedOrAlteredIs) {
    const Drawing saved = EmptyDrawing();
    Drawing now = saved;
    now.layers.push_back(Layer{"SORN_JIKOKU"});
    Linetype hidden;
    hidden.name = "HIDDEN";
    now.linetypes.push_back(hidden);
    // The handle counter is moved on too, to show that the comparison leaves it out.
    now.next_handle += 10;
    EXPECT_TRUE(SameContent(now, saved));

    Drawing on_layer = now;
    on_layer.model_space.push_back(Entity{});
    on_layer.model_space.back().layer = "sorn_jikoku";
    // Both sides now hold one entity, so a differing count cannot be what makes them unequal.
    Drawing saved_with_entity = saved;
    saved_with_entity.model_space.push_back(Entity{});
    EXPECT_FALSE(SameContent(on_layer, saved_with_entity)) << "the entity is on the new layer";

    Drawing layer_uses_type = now;
    // Use is followed from the entities: entity to layer, layer to linetype. A linetype named only
    // by an empty layer therefore still counts as unused.
    layer_uses_type.layers.back().linetype = "HIDDEN";
    EXPECT_TRUE(SameContent(layer_uses_type, saved)) << "still nothing drawn on the layer";
    layer_uses_type.model_space.push_back(Entity{});
    layer_uses_type.model_space.back().layer = "SORN_JIKOKU";
    // The entities now agree on their layer name, but the saved drawing has no layer record of
    // that name, so the difference must come from the added layer and linetype themselves.
    saved_with_entity.model_space.back().layer = "SORN_JIKOKU";
    EXPECT_FALSE(SameContent(layer_uses_type, saved_with_entity));

    Drawing recoloured = saved;
    recoloured.layers.front().color = 1;
    EXPECT_FALSE(SameContent(recoloured, saved)) << "a layer the saved drawing had was changed";
    Drawing removed = saved;
    removed.layers.push_back(Layer{"EXTRA"});
    // The arguments are the other way round here: the drawing with EXTRA is the saved one. An
    // empty layer that would be ignored as an addition counts when it has gone.
    EXPECT_FALSE(SameContent(saved, removed)) << "a layer was removed";
}

TEST_F(SessionTest, BlocksAddItemCountAndDelete) {
    auto blocks = doc->Database()->Blocks();
    auto b = blocks->Add({1, 2, 0}, "PART");
    b->AddLine({}, {1, 0, 0});
    // Model space is reached through the same block interface, but it is not counted among the
    // blocks.
    EXPECT_EQ(blocks->Count(), 1);
    EXPECT_EQ(blocks->Item("part")->Count(), 1);
    EXPECT_EQ(blocks->Item(0)->Origin(), (TAcadPoint{1, 2, 0}));
    EXPECT_THROW(blocks->Add({}, "Part"), HostError);
    EXPECT_THROW(ms->InsertBlock({}, "NOPE", 1, 1, 1, 0), HostError);
    EXPECT_THROW(b->InsertBlock({}, "PART", 1, 1, 1, 0), HostError);  // would contain itself
    auto ref = ms->InsertBlock({}, "PART", 1, 1, 1, 0);
    // A block cannot be deleted while an insert of it stands, so the reference has to go before
    // the definition.
    EXPECT_THROW(b->Delete(), HostError);
    ref->Delete();
    b->Delete();
    EXPECT_EQ(blocks->Count(), 0);
    EXPECT_THROW(ms->Delete(), HostError);
}

TEST_F(SessionTest, SelectionSetsByName) {
    auto sets = doc->SelectionSets();
    auto set = sets->Add("S");
    EXPECT_THROW(sets->Add("S"), HostError);
    ms->AddLine({}, {1, 0, 0});
    auto circle = ms->AddCircle({50, 50, 0}, 1);
    set->Select(host::SelectMode::Last, {}, {});
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Item(0)->Handle(), circle->Handle());
    // The filter tests the last entity; it does not search back for the last one that matches.
    // Select adds to what the set holds, so the circle from the call before stays.
    set->Select(host::SelectMode::Last, {}, {}, {{0, "LINE"}});
    EXPECT_EQ(set->Count(), 1);  // the last entity is no line; nothing added twice
    set->Clear();
    // The line from 0,0 to 1,0 lies in this window and the circle at 50,50 does not. Without the
    // Clear above, the circle would still be counted.
    user->AddAnswer("select crossing -1,-1 2,2");
    set->SelectOnScreen({{0, "LINE,TEXT"}});
    EXPECT_EQ(set->Count(), 1);
    set->Delete();
    EXPECT_EQ(sets->Count(), 0);
    EXPECT_THROW(set->Count(), HostError);
}

TEST_F(SessionTest, EntitiesAreFoundByHandleThroughDeletesUndoAndNewOnes) {
    // Entities are found through an index; each change below moves entities under it.
    std::vector<host::Ref<host::IEntity>> lines;
    // Each line's x is its number in the loop, so reading x through a handle tells which entity
    // the handle found.
    for (int i = 0; i < 50; ++i) lines.push_back(ms->AddLine({double(i), 0, 0}, {double(i), 1, 0}));
    auto y_of = [](const host::Ref<host::IEntity>& e) { return double(host::As<host::ILine>(*e).EndPoint().y); };
    auto x_of = [](const host::Ref<host::IEntity>& e) { return double(host::As<host::ILine>(*e).StartPoint().x); };
    EXPECT_EQ(x_of(lines[40]), 40);
    // Closes the step of the fifty lines. Without it the deletion would join them, and undoing it
    // would take the lines away too.
    state().EndStep();
    lines[10]->Delete();  // every later entity moves down one place
    EXPECT_THROW(lines[10]->Update(), HostError);
    for (int i : {9, 11, 40, 49}) EXPECT_EQ(x_of(lines[i]), i);
    state().EndStep();
    auto late = ms->AddLine({100, 0, 0}, {100, 1, 0});
    EXPECT_EQ(x_of(late), 100);
    ASSERT_TRUE(state().Undo());  // the new line goes
    EXPECT_THROW(late->Update(), HostError);
    ASSERT_TRUE(state().Undo());  // the deleted one comes back
    EXPECT_EQ(x_of(lines[10]), 10);
    EXPECT_EQ(y_of(lines[49]), 1);
    // A whole selection of them reads back in drawing order.
    auto set = doc->SelectionSets()->Add("ALL");
    set->Select(host::SelectMode::All, {}, {});
    ASSERT_EQ(set->Count(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(set->Item(i)->Handle(), lines[i]->Handle());
    user->AnswerSelectHandles({lines[3]->Handle(), lines[3]->Handle(), lines[2]->Handle()});
    auto picked = doc->SelectionSets()->Add("PICKED");
    picked->SelectOnScreen({});
    ASSERT_EQ(picked->Count(), 2);  // named twice, held once
    // The set keeps the order in which the handles were named, 3 before 2, not the order of the
    // drawing.
    EXPECT_EQ(picked->Item(1)->Handle(), lines[2]->Handle());
}

// Adding entities one by one with a property change between them (as the drawing of a row of
// maps does), deleting from the middle and from the end, then undoing: every handle still finds
// its own entity.
TEST_F(SessionTest, EntitiesAreFoundAfterPropertyChangesBetweenAddsAndDeletes) {
    doc->Database()->Layers()->Add("MAP");
    std::vector<host::Ref<host::IEntity>> lines;
    for (int i = 0; i < 30; ++i) {
        lines.push_back(ms->AddLine({double(i), 0, 0}, {double(i), 1, 0}));
        lines.back()->SetLayer("MAP");
    }
    state().EndStep();
    auto x_of = [](const host::Ref<host::IEntity>& e) { return double(host::As<host::ILine>(*e).StartPoint().x); };
    lines[5]->Delete();
    lines[29]->Delete();
    auto extra = ms->AddLine({100, 0, 0}, {100, 1, 0});
    extra->SetLayer("MAP");
    for (int i : {0, 4, 6, 17, 28}) EXPECT_EQ(x_of(lines[i]), i);
    EXPECT_EQ(x_of(extra), 100);
    EXPECT_EQ(lines[28]->Layer(), "MAP");
    EXPECT_THROW(lines[5]->Update(), HostError);
    EXPECT_THROW(lines[29]->Update(), HostError);
    state().EndStep();
    // Both deletions, the new line and its layer change came after the last EndStep, so one Undo
    // takes them all back.
    ASSERT_TRUE(state().Undo());
    EXPECT_THROW(extra->Update(), HostError);
    for (int i : {5, 29}) EXPECT_EQ(x_of(lines[i]), i);
}

TEST_F(SessionTest, UtilityAsksTheUser) {
    auto line = ms->AddLine({0, 0, 0}, {100, 0, 0});
    auto util = doc->Utility();
    // Each question takes the next answer in the queue, so these lines must stand in the order of
    // the calls below. The angle runs from 0,0 up to 0,10 and comes back in radians, half of pi.
    // The pick at 50,0.5 is half a unit off the line and finds it; the one at 50,40 finds nothing
    // and throws without taking another answer.
    user->AddAnswer("point 1.5,2");
    user->AddAnswer("angle 0,0 0,10");
    user->AddAnswer("entity-at 50,0.5");
    user->AddAnswer("entity " + line->Handle());
    user->AddAnswer("entity-at 50,40");
    user->AddAnswer("enter");
    EXPECT_EQ(util->GetPoint(std::nullopt, "点: "), (TAcadPoint{1.5, 2, 0}));
    EXPECT_EQ(host::VariablePoint(doc->GetVariable("LASTPOINT")), (TAcadPoint{1.5, 2, 0}));
    EXPECT_NEAR(util->GetAngle(std::nullopt, "角度: "), std::acos(-1.0) / 2, 1e-15);
    EXPECT_EQ(util->GetEntity("図形: ").entity->Handle(), line->Handle());
    EXPECT_EQ(util->GetEntity("図形: ").entity->EntityName(), "AcDbLine");
    EXPECT_THROW(util->GetEntity("図形: "), HostError);  // nothing there
    try {
        util->GetPoint(std::nullopt, "点: ");  // Enter where a point is asked
        FAIL();
    } catch (const HostError& e) {
        EXPECT_TRUE(e.cancelled());
    }
    // Nothing left: Escape.
    EXPECT_THROW(util->GetPoint(std::nullopt, "点: "), HostError);
    util->Prompt("座標が指示されました.\r\n");
    EXPECT_NE(user->transcript().find("座標が指示されました."), std::string::npos);
}

TEST(ScriptedInteractionTest, ScriptLinesAndTheirMistakes) {
    ScriptedInteraction user;
    // A line is parsed when it is added, so a mistake shows at AddAnswer and not later at the
    // question. There is no drawing here, so a handle such as 1A cannot be looked up yet.
    for (const char* ok : {"point 1,2", "point 1,2,3", "angle 90", "angle 0,0 1,1", "entity 1A", "entity-at 3,4",
                           "select all", "select layers A,B", "select handles 1A,2B", "select crossing 0,0 1,1",
                           "select window 0,0 1,1", "insert 5,5", "text 12.5", "enter", "cancel"})
        EXPECT_NO_THROW(user.AddAnswer(ok)) << ok;
    EXPECT_EQ(user.pending(), 15u);
    for (const char* bad : {"", "point", "point x,y", "select some", "jump 1,2", "angle 1,2 3"})
        EXPECT_THROW(user.AddAnswer(bad), HostError) << bad;
    ScriptedInteraction misfit;
    misfit.AddAnswer("select all");
    try {
        misfit.GetPoint("点: ", std::nullopt);
        FAIL();
    } catch (const HostError& e) {
        // An answer of the wrong kind is a mistake in the script and must not look like a cancel,
        // or code that ends quietly on a cancel would hide it.
        EXPECT_FALSE(e.cancelled());
    }
}

TEST_F(SessionTest, InsertCommandTakesScaleRotationAndTheUsersPoint) {
    doc->Database()->Blocks()->Add({}, "B")->AddLine({0, 0, 0}, {10, 0, 0});
    user->AnswerInsertion({5, 5, 0});
    // The spaces act as Enter. S and R preset scale and rotation, which leaves only the insertion
    // point to ask for. One scale number serves all three axes, and the rotation is in degrees,
    // unlike the radians of GetAngle.
    app->SendCommand("-INSERT B S 2 R 90 ");
    ASSERT_EQ(drawing().model_space.size(), 1u);
    const auto& g = std::get<InsertGeom>(drawing().model_space[0].geom);
    EXPECT_EQ(g.insertion, (TAcadPoint{5, 5, 0}));
    EXPECT_EQ(g.scale, (TAcadPoint{2, 2, 2}));
    EXPECT_EQ(g.rotation_deg, 90);
    EXPECT_EQ(host::VariablePoint(doc->GetVariable("LASTPOINT")), (TAcadPoint{5, 5, 0}));
    // The point may also stand in the text; then nothing is asked.
    app->SendCommand("-INSERT B S 1 R 0 7,8 ");
    EXPECT_EQ(std::get<InsertGeom>(drawing().model_space[1].geom).insertion, (TAcadPoint{7, 8, 0}));
}

TEST_F(SessionTest, InsertCommandWithoutPresetsAsksScaleAndRotation) {
    doc->Database()->Blocks()->Add({}, "B")->AddLine({0, 0, 0}, {10, 0, 0});
    user->AnswerInsertion({1, 1, 0});
    // The queue answers point, scale and rotation in that order. Enter at the scale takes the
    // default of 1; a further question would find the queue empty and cancel the insert.
    user->AnswerEnter();
    user->AnswerText("45");
    app->SendCommand("-INSERT B ");
    ASSERT_EQ(drawing().model_space.size(), 1u);
    const auto& g = std::get<InsertGeom>(drawing().model_space[0].geom);
    EXPECT_EQ(g.scale.x, 1);
    EXPECT_EQ(g.rotation_deg, 45);
}

TEST_F(SessionTest, InsertCommandCancelAndUnknownBlock) {
    app->SendCommand("-INSERT NOBLOCK S 1 R 0 ");
    // An unknown block does not make SendCommand throw; the complaint is written to the command
    // history.
    EXPECT_NE(state().history.find("NOBLOCK"), std::string::npos);
    doc->Database()->Blocks()->Add({}, "B");
    user->AnswerCancel();
    app->SendCommand("-INSERT B S 1.0 R 0.0 ");
    EXPECT_TRUE(drawing().model_space.empty());
    EXPECT_EQ(host::VariableText(doc->GetVariable("CMDNAMES")), "");
    // The cancel character ends a command; what follows runs as a new one.
    app->SendCommand(std::string("\x03\x03") + "LASTPOINT 123,456,789 ");
    EXPECT_EQ(host::VariablePoint(doc->GetVariable("LASTPOINT")), (TAcadPoint{123, 456, 789}));
}

TEST_F(SessionTest, EntityObjectsReadAndWriteTheirRecords) {
    auto pl = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10, 0, 10});
    pl->SetClosed(true);
    // A bulge of 1 turns the first side, 10 long, into a half circle of radius 5. The outline runs
    // counter-clockwise, so the half circle lies outside the square and adds 25 pi / 2 = 12.5 pi
    // to the area of 100.
    pl->SetBulge(0, 1);
    EXPECT_NEAR(pl->Area(), 100 + 12.5 * std::acos(-1.0), 1e-9);
    EXPECT_EQ(pl->Coordinates().size(), 8u);
    EXPECT_THROW(pl->GetBulge(4), HostError);
    auto p3 = ms->Add3DPoly({0, 0, 0, 1, 0, 1});
    EXPECT_EQ(p3->EntityName(), "AcDb3dPolyline");
    EXPECT_THROW(p3->Elevation(), HostError);
    auto text = ms->AddText("N", {1, 2, 0}, 5);
    text->SetHorizontalAlignment(1);
    text->SetVerticalAlignment(1);
    EXPECT_EQ(text->TextAlignmentPoint(), (TAcadPoint{1, 2, 0}));  // anchored where it stood
    text->SetTextAlignmentPoint({3, 4, 0});
    // The host interface takes radians while the record keeps degrees, so pi is stored as 180,
    // give or take the rounding of the conversion.
    text->SetRotation(std::acos(-1.0));
    EXPECT_NEAR(std::get<TextGeom>(drawing().model_space.back().geom).rotation_deg, 180, 1e-12);
    text->Highlight(true);
    EXPECT_TRUE(drawing().model_space.back().highlight);
    text->Delete();
    EXPECT_THROW(text->TextString(), HostError);
    EXPECT_THROW(host::As<host::ICircle>(*pl), HostError);
    EXPECT_EQ(pl->ObjectID(), static_cast<long long>(host::ParseHandle(pl->Handle())));
}

}  // namespace
}  // namespace velsorn::cad
