// Document, database, collections, selection sets and utility of the host interface over the
// embedded CAD's document.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/command_line.h"
#include "cad/host_objects.h"
#include "cad/linetype_file.h"
#include "cad/names.h"
#include "cad/selection.h"
#include "cad/system_variables.h"
#include "cad/transform.h"
#include "core/geometry.h"

namespace velsorn::cad {

namespace {

using host::HostError;
using host::Ref;

// Host objects share ownership of the document and can outlive its closing, so the pointer stays
// valid and this flag is what tells them to refuse work.
void CheckOpen(const CadDocument& doc) {
    if (doc.closed) throw HostError("図面が閉じられています.");
}

// Characters a table name may not hold.
void CheckTableName(const std::string& name, const char* what) {
    if (name.empty() || name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos)
        throw HostError(std::string(what) + "名 \"" + name + "\" は使えません.");
}

// Gives a null reference when the entity does not implement T, so the kind an entity is created
// with must match the interface asked for.
template <class T>
Ref<T> Cast(Ref<host::IEntity> e) {
    return std::dynamic_pointer_cast<T>(std::move(e));
}

// Looks only at direct references in this list, not at what the referenced blocks contain.
bool References(const std::vector<Entity>& list, std::string_view block) {
    return std::any_of(list.begin(), list.end(), [&](const Entity& e) {
        return e.kind == EntityKind::Insert && SameName(std::get<InsertGeom>(e.geom).block, block);
    });
}

// True when inserting `inner` into the block `outer` would make a block contain itself.
bool WouldNest(const Drawing& d, std::string_view outer, std::string_view inner, int depth = 0) {
    if (SameName(outer, inner)) return true;
    if (depth > 64) return true;
    const Block* b = FindBlock(d, inner);
    if (!b) return false;
    for (const Entity& e : b->entities)
        if (e.kind == EntityKind::Insert && WouldNest(d, outer, std::get<InsertGeom>(e.geom).block, depth + 1))
            return true;
    return false;
}

// Serves model space and named blocks through one interface, told apart by the owner handle. It
// stores the handle and looks the block up at every use, so adding or deleting other blocks cannot
// leave it with a stale pointer.
class BlockRef : public host::IBlock {
public:
    BlockRef(DocumentPtr doc, Handle owner) : doc_(std::move(doc)), owner_(owner) {}

    std::string Name() const override { return owner_ == kModelSpace ? "*Model_Space" : Get().name; }
    TAcadPoint Origin() const override { return owner_ == kModelSpace ? TAcadPoint{} : Get().base; }
    int Count() const override { return static_cast<int>(List().size()); }
    Ref<host::IEntity> Item(int i) const override {
        const auto& list = List();
        if (i < 0 || i >= static_cast<int>(list.size()))
            throw HostError("番号 " + std::to_string(i) + " の図形はありません.");
        // The reference carries the entity's handle, not its position, so the index matters only
        // for this call.
        return MakeEntityRef(doc_, owner_, list[i].handle);
    }

    Ref<host::ILine> AddLine(TAcadPoint a, TAcadPoint b) override {
        LineGeom g{Rounded(a), Rounded(b)};
        return Add<host::ILine>(EntityKind::Line, g);
    }
    Ref<host::ICircle> AddCircle(TAcadPoint c, double r) override {
        // Written as a negated comparison so that NaN is refused too; the checks on ratio and
        // height below work the same way.
        if (!(r > 0)) throw HostError("半径は正の値にしてください.");
        return Add<host::ICircle>(EntityKind::Circle, CircleGeom{Rounded(c), r});
    }
    Ref<host::IArc> AddArc(TAcadPoint c, double r, double start, double end) override {
        if (!(r > 0)) throw HostError("半径は正の値にしてください.");
        // The host interface gives angles in radians while the drawing stores degrees, hence the
        // division: pi / 2 is stored as 90.
        return Add<host::IArc>(EntityKind::Arc, ArcGeom{Rounded(c), r, start / kDegree, end / kDegree});
    }
    Ref<host::IEllipse> AddEllipse(TAcadPoint c, TAcadPoint major, double ratio) override {
        if (!(ratio > 0 && ratio <= 1)) throw HostError("楕円の半径比は 0 より大きく 1 以下です.");
        if (major.x == 0 && major.y == 0 && major.z == 0) throw HostError("楕円の長軸が 0 です.");
        EllipseGeom g;
        g.center = Rounded(c);
        g.major_axis = Rounded(major);
        g.ratio = ratio;
        return Add<host::IEllipse>(EntityKind::Ellipse, g);
    }
    Ref<host::IPolyline> AddLightWeightPolyline(const std::vector<double>& xy) override {
        return AddPoly(EntityKind::LwPolyline, xy, 2);
    }
    Ref<host::IPolyline> AddPolyline(const std::vector<double>& xyz) override {
        return AddPoly(EntityKind::Polyline2D, xyz, 3);
    }
    Ref<host::IPolyline> Add3DPoly(const std::vector<double>& xyz) override {
        return AddPoly(EntityKind::Polyline3D, xyz, 3);
    }
    Ref<host::IText> AddText(const std::string& text, TAcadPoint at, double height) override {
        if (!(height > 0)) throw HostError("文字の高さは正の値にしてください.");
        TextGeom g;
        g.text = text;
        g.insertion = Rounded(at);
        g.height = height;
        return Add<host::IText>(EntityKind::Text, g);
    }
    Ref<host::IFace3D> Add3DFace(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint p4) override {
        // Takes all four corners as given; a triangle is passed by repeating a corner.
        FaceGeom g{{Rounded(p1), Rounded(p2), Rounded(p3), Rounded(p4)}};
        return Add<host::IFace3D>(EntityKind::Face3D, g);
    }
    Ref<host::IPointEntity> AddPoint(TAcadPoint p) override {
        return Add<host::IPointEntity>(EntityKind::Point, PointGeom{Rounded(p)});
    }
    Ref<host::IBlockReference> InsertBlock(TAcadPoint at, const std::string& name, double xs, double ys, double zs,
                                           double rotation) override {
        const Block* block = FindBlock(doc_->drawing(), name);
        if (!block) throw HostError("ブロック " + name + " がありません.");
        if (xs == 0 || ys == 0 || zs == 0) throw HostError("尺度に 0 は指定できません.");
        // Model space cannot be inserted anywhere, so only a named block can come to contain
        // itself. The check runs before anything is added, leaving the drawing as it was on
        // refusal.
        if (owner_ != kModelSpace && WouldNest(doc_->drawing(), Get().name, block->name))
            throw HostError("ブロック " + name + " は自分自身を含むことになります.");
        InsertGeom g;
        // Stores the name as the block table spells it, not as the caller typed it.
        g.block = block->name;
        g.insertion = Rounded(at);
        g.scale = {xs, ys, zs};
        g.rotation_deg = rotation / kDegree;
        return Add<host::IBlockReference>(EntityKind::Insert, g);
    }

    // Refuses while model space or another block still refers to this one, since those references
    // would lose their contents. References within the block itself do not count, because they go
    // away with it.
    void Delete() override {
        if (owner_ == kModelSpace) throw HostError("モデル空間は削除できません.");
        // A copy, because the name is still needed for the search and the message, independent of
        // the block it came from.
        const std::string name = Get().name;
        Drawing& d = doc_->drawing();
        bool used = References(d.model_space, name);
        for (const Block& b : d.blocks) used = used || (b.handle != owner_ && References(b.entities, name));
        if (used) throw HostError("ブロック " + name + " は参照されているので削除できません.");
        // Announced only after the checks have passed and before the list is touched, so a refused
        // deletion does not register a change.
        doc_->WillChange();
        auto& blocks = doc_->drawing().blocks;
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.handle == owner_; }),
                     blocks.end());
    }

private:
    // Finds the block by handle in the current table. It throws both for a closed drawing and for
    // a deleted block, so callers can use the result without a test, but should not keep it across
    // a change of the block table.
    const Block& Get() const {
        CheckOpen(*doc_);
        for (const Block& b : doc_->drawing().blocks)
            if (b.handle == owner_) return b;
        throw HostError("ブロックは削除されています.");
    }
    const std::vector<Entity>& List() const {
        CheckOpen(*doc_);
        if (owner_ == kModelSpace) return doc_->drawing().model_space;
        return Get().entities;
    }
    template <class I, class G>
    Ref<I> Add(EntityKind kind, const G& geom) {
        // Called only for its check: adding to a block that has been deleted must fail before an
        // entity is made.
        if (owner_ != kModelSpace) Get();
        CheckOpen(*doc_);
        Entity e;
        e.kind = kind;
        e.geom = geom;
        // The entity moves into the document, and the handle returned is the only link kept to it;
        // the host object is built from that handle.
        const Handle h = doc_->AddEntity(owner_, std::move(e));
        return Cast<I>(MakeEntityRef(doc_, owner_, h));
    }
    Ref<host::IPolyline> AddPoly(EntityKind kind, const std::vector<double>& values, int stride) {
        // Needs whole vertices and at least two of them: with three values per vertex, 6 or 9
        // numbers pass, while 7 or 3 are refused.
        if (values.size() % stride != 0 || values.size() < static_cast<std::size_t>(2 * stride))
            throw HostError("ポリラインの座標の数が正しくありません.");
        PolylineGeom g;
        for (std::size_t i = 0; i < values.size(); i += stride) {
            PolyVertex v;
            v.pt = {values[i], values[i + 1], stride == 3 ? values[i + 2] : 0.0};
            g.vertices.push_back(v);
        }
        // A 2D polyline lies at one height, so the Z of its first vertex becomes the elevation of
        // the whole. The size check above ensures that values[2] exists.
        if (kind == EntityKind::Polyline2D) g.elevation = values[2];
        return Add<host::IPolyline>(kind, g);
    }

    DocumentPtr doc_;
    Handle owner_;
};

class BlocksRef : public host::IBlocks {
public:
    explicit BlocksRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    int Count() const override {
        CheckOpen(*doc_);
        return static_cast<int>(doc_->drawing().blocks.size());
    }
    Ref<host::IBlock> Item(int i) const override {
        CheckOpen(*doc_);
        const auto& blocks = doc_->drawing().blocks;
        if (i < 0 || i >= static_cast<int>(blocks.size()))
            throw HostError("番号 " + std::to_string(i) + " のブロックはありません.");
        return MakeBlockRef(doc_, blocks[i].handle);
    }
    Ref<host::IBlock> Item(const std::string& name) const override {
        CheckOpen(*doc_);
        const Block* b = FindBlock(doc_->drawing(), name);
        if (!b) throw HostError("ブロック " + name + " がありません.");
        return MakeBlockRef(doc_, b->handle);
    }
    Ref<host::IBlock> Add(TAcadPoint base, const std::string& name) override {
        CheckOpen(*doc_);
        CheckTableName(name, "ブロック");
        // The checks come before WillChange, so a bad or duplicate name raises its error without a
        // change being registered.
        if (FindBlock(doc_->drawing(), name)) throw HostError("ブロック " + name + " は既にあります.");
        doc_->WillChange();
        Block b;
        b.name = name;
        b.base = Rounded(base);
        // The handle is drawn before the block is copied into the table, so the stored block and
        // the returned reference agree on it.
        b.handle = doc_->drawing().NewHandle();
        doc_->drawing().blocks.push_back(b);
        return MakeBlockRef(doc_, b.handle);
    }

private:
    DocumentPtr doc_;
};

// Identifies its layer by name and searches the table at every call; once no layer has that name,
// each access raises an error.
class LayerRef : public host::ILayer {
public:
    LayerRef(DocumentPtr doc, std::string name) : doc_(std::move(doc)), name_(std::move(name)) {}
    std::string Name() const override { return Get().name; }
    int Color() const override { return Get().color; }
    void SetColor(int index) override {
        // Accepts -255 to 255 without 0, so negative numbers pass and are stored with their sign.
        if (index == 0 || index < -255 || index > 255)
            throw HostError("色番号 " + std::to_string(index) + " は画層に使えません.");
        // Makes sure the layer still exists before the change is announced. It is looked up again
        // afterwards, so no reference is held across WillChange.
        Get();
        doc_->WillChange();
        Get().color = index;
    }
    std::string Linetype() const override { return Get().linetype; }
    void SetLinetype(const std::string& name) override {
        for (const auto& l : doc_->drawing().linetypes)
            if (SameName(l.name, name)) {
                Get();
                doc_->WillChange();
                Get().linetype = l.name;
                return;
            }
        throw HostError("線種 " + name + " はロードされていません.");
    }

private:
    Layer& Get() const {
        CheckOpen(*doc_);
        for (Layer& l : doc_->drawing().layers)
            if (SameName(l.name, name_)) return l;
        throw HostError("画層 " + name_ + " は削除されています.");
    }
    DocumentPtr doc_;
    std::string name_;
};

class LayersRef : public host::ILayers {
public:
    explicit LayersRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    int Count() const override {
        CheckOpen(*doc_);
        return static_cast<int>(doc_->drawing().layers.size());
    }
    Ref<host::ILayer> Item(int i) const override {
        CheckOpen(*doc_);
        const auto& layers = doc_->drawing().layers;
        if (i < 0 || i >= static_cast<int>(layers.size()))
            throw HostError("番号 " + std::to_string(i) + " の画層はありません.");
        return std::make_shared<LayerRef>(doc_, layers[i].name);
    }
    // Asking for a layer that exists returns it instead of failing, unlike blocks and linetypes.
    // The name is checked for forbidden characters only when a new layer has to be made, so
    // existing layers remain reachable whatever they are called.
    Ref<host::ILayer> Add(const std::string& name) override {
        CheckOpen(*doc_);
        for (const Layer& l : doc_->drawing().layers)
            if (SameName(l.name, name)) return std::make_shared<LayerRef>(doc_, l.name);
        CheckTableName(name, "画層");
        doc_->WillChange();
        Layer l;
        l.name = name;
        l.handle = doc_->drawing().NewHandle();
        doc_->drawing().layers.push_back(l);
        return std::make_shared<LayerRef>(doc_, name);
    }

private:
    DocumentPtr doc_;
};

// Holds its own copy of the linetype, so it goes on answering after the table changes or the
// drawing is closed, unlike the layer and block references.
class LinetypeRef : public host::ILinetype {
public:
    explicit LinetypeRef(Linetype lt) : lt_(std::move(lt)) {}
    std::string Name() const override { return lt_.name; }
    std::string Description() const override { return lt_.description; }

private:
    Linetype lt_;
};

class LinetypesRef : public host::ILinetypes {
public:
    explicit LinetypesRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    int Count() const override {
        CheckOpen(*doc_);
        return static_cast<int>(doc_->drawing().linetypes.size());
    }
    Ref<host::ILinetype> Item(int i) const override {
        CheckOpen(*doc_);
        const auto& types = doc_->drawing().linetypes;
        if (i < 0 || i >= static_cast<int>(types.size()))
            throw HostError("番号 " + std::to_string(i) + " の線種はありません.");
        return std::make_shared<LinetypeRef>(types[i]);
    }
    void Load(const std::string& name, const std::string& file) override {
        CheckOpen(*doc_);
        for (const Linetype& l : doc_->drawing().linetypes)
            if (SameName(l.name, name)) throw HostError("線種 " + name + " は既にロードされています.");
        // The definition is read before the change is announced, so if reading throws, the drawing
        // and its linetype table are untouched.
        Linetype lt = LoadLinetype(name, file);
        doc_->WillChange();
        lt.handle = doc_->drawing().NewHandle();
        doc_->drawing().linetypes.push_back(lt);
    }

private:
    DocumentPtr doc_;
};

// Refers to a named set kept on the document, which holds entity handles of model space. Selecting
// adds to the set rather than replacing it; Clear empties it, and Delete removes the set but not
// the entities.
class SelectionSetRef : public host::ISelectionSet {
public:
    SelectionSetRef(DocumentPtr doc, std::string name) : doc_(std::move(doc)), name_(std::move(name)) {}
    std::string Name() const override { return Get().name; }
    int Count() const override { return static_cast<int>(Get().items.size()); }
    Ref<host::IEntity> Item(int i) const override {
        const auto& items = Get().items;
        if (i < 0 || i >= static_cast<int>(items.size()))
            throw HostError("番号 " + std::to_string(i) + " の図形は選択セットにありません.");
        return MakeEntityRef(doc_, kModelSpace, items[i]);
    }
    void Clear() override { Get().items.clear(); }
    void Select(host::SelectMode mode, TAcadPoint p1, TAcadPoint p2, const host::SelectionFilter& filter) override {
        SelectionSetState& s = Get();
        // An unusable filter is to be reported before any search starts and before the set is
        // altered.
        CheckFilter(filter);
        const Drawing& d = doc_->drawing();
        std::vector<Handle> found;
        switch (mode) {
            case host::SelectMode::Window:
            case host::SelectMode::Crossing:
                found = SelectByWindow(d, p1, p2, mode == host::SelectMode::Crossing, filter);
                break;
            case host::SelectMode::Last:
                // Only the final entity of model space is considered. If the filter rejects it,
                // nothing is found; the search does not go back to earlier ones.
                if (!d.model_space.empty() && FilterAdmits(d.model_space.back(), filter))
                    found.push_back(d.model_space.back().handle);
                break;
            case host::SelectMode::All: {
                // Uses the same resolver as answers from the screen, with a default answer, so the
                // filter is applied in one place.
                host::ScreenSelection all;
                found = ResolveScreenSelection(d, all, filter);
                break;
            }
            default: throw HostError("この選択モードは使えません.");
        }
        Append(s, found);
    }
    // Records the prompt, asks for any number of answers, resolves each with the filter and
    // appends the result. A cancel or host error is recorded and passed on, leaving the set as it
    // was.
    void SelectOnScreen(const host::SelectionFilter& filter) override {
        // Fails early when the drawing is closed or the set is gone, so that the user is not asked
        // in vain.
        Get();
        CheckFilter(filter);
        const std::string prompt = "オブジェクトを選択: ";
        doc_->Record(prompt);
        std::vector<host::ScreenSelection> answers;
        try {
            answers = doc_->interaction().SelectObjects(prompt);
        } catch (const HostError& e) {
            doc_->Record(std::string(e.cancelled() ? HostError::kCancelText : e.what()) + "\n");
            throw;
        }
        std::vector<Handle> found;
        for (const auto& a : answers) {
            const auto more = ResolveScreenSelection(doc_->drawing(), a, filter);
            found.insert(found.end(), more.begin(), more.end());
        }
        // Looked up only now, because the list of sets may have changed while the user was being
        // asked, and a reference taken earlier could dangle.
        SelectionSetState& s = Get();
        const std::size_t before = s.items.size();
        Append(s, found);
        // Reports the growth of the set, not the number of hits: if 5 entities are found and 2
        // were in the set already, the message says 3.
        doc_->Print(std::to_string(s.items.size() - before) + " 個を選択しました.\n");
    }
    void Delete() override {
        Get();
        auto& sets = doc_->selection_sets;
        sets.erase(std::remove_if(sets.begin(), sets.end(),
                                  [&](const SelectionSetState& s) { return s.name == name_; }),
                   sets.end());
    }

private:
    SelectionSetState& Get() const {
        CheckOpen(*doc_);
        SelectionSetState* s = doc_->FindSelectionSet(name_);
        if (!s) throw HostError("選択セット " + name_ + " は削除されています.");
        return *s;
    }
    static void Append(SelectionSetState& s, const std::vector<Handle>& found) {
        // Keeps each handle once, whether it was held before or occurs twice among the new ones,
        // and preserves the order in which entities were first selected. The hash set avoids
        // searching the list for every handle.
        std::unordered_set<Handle> held(s.items.begin(), s.items.end());
        for (Handle h : found)
            if (held.insert(h).second) s.items.push_back(h);
    }
    DocumentPtr doc_;
    std::string name_;
};

class SelectionSetsRef : public host::ISelectionSets {
public:
    explicit SelectionSetsRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    int Count() const override {
        CheckOpen(*doc_);
        return static_cast<int>(doc_->selection_sets.size());
    }
    Ref<host::ISelectionSet> Item(int i) const override {
        CheckOpen(*doc_);
        if (i < 0 || i >= Count()) throw HostError("番号 " + std::to_string(i) + " の選択セットはありません.");
        return std::make_shared<SelectionSetRef>(doc_, doc_->selection_sets[i].name);
    }
    Ref<host::ISelectionSet> Add(const std::string& name) override {
        CheckOpen(*doc_);
        if (name.empty()) throw HostError("選択セットの名前が空です.");
        if (doc_->FindSelectionSet(name)) throw HostError("選択セット " + name + " は既にあります.");
        // Sets are kept on the document beside the drawing, so no change to the drawing is
        // announced. References work by name because this insertion may move the stored sets.
        doc_->selection_sets.push_back({name, {}});
        return std::make_shared<SelectionSetRef>(doc_, name);
    }

private:
    DocumentPtr doc_;
};

class UtilityRef : public host::IUtility {
public:
    explicit UtilityRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    void Prompt(const std::string& text) override {
        CheckOpen(*doc_);
        doc_->Print(text);
    }
    TAcadPoint GetPoint(const std::optional<TAcadPoint>& base, const std::string& prompt) override {
        CheckOpen(*doc_);
        // The answer is rounded first, so the value stored in LASTPOINT, the recorded text and the
        // returned point are the same.
        const TAcadPoint p = Rounded(Asking(prompt, [&] { return doc_->interaction().GetPoint(prompt, base); }));
        doc_->runtime_variables["LASTPOINT"] = p;
        doc_->Record(FormatVariable(p) + "\n");
        return p;
    }
    double GetAngle(const std::optional<TAcadPoint>& base, const std::string& prompt) override {
        CheckOpen(*doc_);
        const double a = Asking(prompt, [&] { return doc_->interaction().GetAngle(prompt, base); });
        // The record shows degrees while the caller gets radians: an answer of pi / 2 is recorded
        // as 90 and returned unchanged.
        doc_->Record(FormatVariable(a / kDegree) + "\n");
        return a;
    }
    // The interaction may name an entity by handle or give a place to search. A handle must belong
    // to model space. In both cases the caller gets an entity reference and a point, and an error
    // when nothing is found.
    host::PickedEntity GetEntity(const std::string& prompt) override {
        CheckOpen(*doc_);
        const host::EntityPick pick = Asking(prompt, [&] { return doc_->interaction().GetEntity(prompt); });
        doc_->Record("\n");
        const Drawing& d = doc_->drawing();
        Handle h = 0;
        TAcadPoint at = Rounded(pick.point);
        if (!pick.handle.empty()) {
            h = host::ParseHandle(pick.handle);
            const Entity* e = h ? doc_->FindEntity(kModelSpace, h) : nullptr;
            if (!e) throw HostError("図形 " + pick.handle + " はモデル空間にありません.");
            const auto pieces = PlanPieces(d, *e);
            // An entity named by handle comes without a real pick position, so the start of its
            // first piece stands in for it, in plan with Z 0. An entity without pieces keeps the
            // answered point.
            if (!pieces.empty()) at = {pieces.front().a.x, pieces.front().a.y, 0};
        } else {
            // The search uses the point as picked, not the rounded one, so rounding cannot push it
            // out of the tolerance.
            const auto found = EntityAtPoint(d, pick.point, pick.tolerance);
            if (!found) throw HostError("図形が選択されませんでした.");
            h = *found;
        }
        return {MakeEntityRef(doc_, kModelSpace, h), at};
    }

private:
    // Records the prompt, asks, and records a cancel before passing it on.
    template <class F>
    auto Asking(const std::string& prompt, F&& ask) -> decltype(ask()) {
        // Recorded before asking, so the prompt stands ahead of the answer, or of the cancel text,
        // in the record.
        doc_->Record(prompt);
        try {
            return ask();
        } catch (const HostError& e) {
            doc_->Record(std::string(e.cancelled() ? HostError::kCancelText : e.what()) + "\n");
            throw;
        }
    }

    DocumentPtr doc_;
};

// Hands out the tables without testing whether the drawing is open; the objects returned make that
// test when they are used.
class DatabaseRef : public host::IDatabase {
public:
    explicit DatabaseRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    Ref<host::IBlocks> Blocks() override { return std::make_shared<BlocksRef>(doc_); }
    Ref<host::ILayers> Layers() override { return std::make_shared<LayersRef>(doc_); }
    Ref<host::ILinetypes> Linetypes() override { return std::make_shared<LinetypesRef>(doc_); }
    Ref<host::IBlock> ModelSpace() override { return MakeBlockRef(doc_, kModelSpace); }

private:
    DocumentPtr doc_;
};

// The entry point for host code. Each call makes a fresh small object that shares ownership of the
// document, so two objects for the same table see the same data and the document lives as long as
// any of them.
class DocumentRef : public host::IDocument {
public:
    explicit DocumentRef(DocumentPtr doc) : doc_(std::move(doc)) {}
    std::string Name() const override { return doc_->name(); }
    Ref<host::IBlock> ModelSpace() override { return MakeBlockRef(doc_, kModelSpace); }
    Ref<host::IDatabase> Database() override { return std::make_shared<DatabaseRef>(doc_); }
    Ref<host::ISelectionSets> SelectionSets() override { return std::make_shared<SelectionSetsRef>(doc_); }
    Ref<host::IUtility> Utility() override { return std::make_shared<UtilityRef>(doc_); }
    host::VariableValue GetVariable(const std::string& name) override {
        CheckOpen(*doc_);
        return GetSystemVariable(*doc_, name);
    }
    void SetVariable(const std::string& name, const host::VariableValue& value) override {
        CheckOpen(*doc_);
        SetSystemVariable(*doc_, name, value);
    }
    // Ignores its argument and changes nothing; a closed drawing still raises the error.
    void Regen(int) override { CheckOpen(*doc_); }
    void SetNewEntityData(host::ExtendedData data) override { doc_->new_entity_xdata = std::move(data); }
    void StartUndoMark() override {
        CheckOpen(*doc_);
        doc_->StartUndoGroup();
    }
    void EndUndoMark() override {
        CheckOpen(*doc_);
        doc_->EndUndoGroup();
    }

private:
    DocumentPtr doc_;
};

}  // namespace

// Does not check that the owner exists; a handle without a block shows up as an error on the first
// access to its contents.
Ref<host::IBlock> MakeBlockRef(const DocumentPtr& doc, Handle owner) { return std::make_shared<BlockRef>(doc, owner); }

Ref<host::IDocument> MakeDocumentRef(const DocumentPtr& doc) { return std::make_shared<DocumentRef>(doc); }

}  // namespace velsorn::cad
