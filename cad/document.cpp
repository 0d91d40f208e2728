// The open drawing's state: snapshot undo, entity lookup by handle, the command-line history.
#include "cad/document.h"

#include <algorithm>

#include "cad/names.h"
#include "cad/system_variables.h"

namespace velsorn::cad {

namespace {

// Answers every request as Escape does.
class NoUser : public host::Interaction {
public:
    void Message(std::string_view) override {}
    TAcadPoint GetPoint(std::string_view, const std::optional<TAcadPoint>&) override {
        throw host::HostError::Cancel();
    }
    double GetAngle(std::string_view, const std::optional<TAcadPoint>&) override { throw host::HostError::Cancel(); }
    host::EntityPick GetEntity(std::string_view) override { throw host::HostError::Cancel(); }
    std::vector<host::ScreenSelection> SelectObjects(std::string_view) override { throw host::HostError::Cancel(); }
    TAcadPoint GetInsertionPoint(std::string_view, const host::InsertionRequest&) override {
        throw host::HostError::Cancel();
    }
    std::string GetText(std::string_view, std::string_view) override { throw host::HostError::Cancel(); }
};

// Handle 0 means "none yet"; entities that have a handle keep it. The drawing's handle seed must
// already lie above every handle in use when this runs, or a new handle could repeat an old one.
void GiveHandles(Drawing& d, std::vector<Entity>& list) {
    for (Entity& e : list)
        if (e.handle == 0) e.handle = d.NewHandle();
}

}  // namespace

CadDocument::CadDocument(Drawing drawing, std::string name, std::shared_ptr<host::Interaction> interaction)
    : drawing_(std::move(drawing)), name_(std::move(name)), interaction_(std::move(interaction)) {
    // Files without handles (old exchange files) get them now: entities are addressed by them.
    Handle highest = 0;
    auto note = [&](Handle h) { highest = std::max(highest, h); };
    for (const Entity& e : drawing_.model_space) note(e.handle);
    for (const Block& b : drawing_.blocks) {
        note(b.handle);
        for (const Entity& e : b.entities) note(e.handle);
    }
    for (const Layer& l : drawing_.layers) note(l.handle);
    for (const Linetype& l : drawing_.linetypes) note(l.handle);
    for (const TextStyle& t : drawing_.text_styles) note(t.handle);
    if (drawing_.next_handle <= highest) drawing_.next_handle = highest + 1;
    GiveHandles(drawing_, drawing_.model_space);
    for (Block& b : drawing_.blocks) {
        if (b.handle == 0) b.handle = drawing_.NewHandle();
        GiveHandles(drawing_, b.entities);
    }
    if (drawing_.layers.empty() || drawing_.layers.front().name != "0") {
        Layer zero;
        zero.name = "0";
        zero.handle = drawing_.NewHandle();
        drawing_.layers.insert(drawing_.layers.begin(), zero);
    }
    for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) {
        bool found = false;
        for (const Linetype& l : drawing_.linetypes) found = found || SameName(l.name, name);
        if (!found) {
            Linetype lt;
            lt.name = name;
            lt.description = std::string(name) == "CONTINUOUS" ? "Solid line" : "";
            lt.handle = drawing_.NewHandle();
            drawing_.linetypes.push_back(lt);
        }
    }
}

// One NoUser without state serves all documents, so callers never have to test for a missing
// interaction. The reference returned does not share ownership of the interaction.
host::Interaction& CadDocument::interaction() {
    static NoUser no_user;
    return interaction_ ? *interaction_ : no_user;
}

void CadDocument::WillChange() {
    ++changes_;
    if (group_depth_ > 0 || loose_step_open_) return;
    loose_step_open_ = true;
    redo_.clear();
    if (max_undo_steps == 0) return;  // no copy of the drawing that nobody will undo to
    undo_.push_back(drawing_);
    if (undo_.size() > max_undo_steps) undo_.erase(undo_.begin());
}

void CadDocument::StartUndoGroup() {
    if (group_depth_++ > 0) return;
    loose_step_open_ = false;
    group_start_changes_ = changes_;
    if (max_undo_steps == 0) return;
    undo_.push_back(drawing_);
    if (undo_.size() > max_undo_steps) undo_.erase(undo_.begin());
}

void CadDocument::EndUndoGroup() {
    // The depth is tested before it is lowered, so an end without a start does nothing and the
    // depth cannot fall below zero. Only the end that brings it to 0 settles the step.
    if (group_depth_ > 0 && --group_depth_ == 0) {
        loose_step_open_ = false;
        // An undo would otherwise spend itself on a step that changed nothing.
        if (changes_ == group_start_changes_ && !undo_.empty()) undo_.pop_back();
        else redo_.clear();
    }
}

// Setting the depth to 0 makes the EndUndoGroup of the abandoned group a no-op when it still
// comes. The whole drawing is replaced, handle seed included, so pointers to entities or
// containers taken before must be looked up again.
bool CadDocument::Undo() {
    group_depth_ = 0;
    loose_step_open_ = false;
    if (undo_.empty()) return false;
    redo_.push_back(std::move(drawing_));
    drawing_ = std::move(undo_.back());
    undo_.pop_back();
    // Undo counts as a change, too. Otherwise the index could pass for current when the entity
    // count happens to match, and a restored entity it lacks would be reported as missing.
    ++changes_;
    return true;
}

bool CadDocument::Redo() {
    if (group_depth_ > 0 || redo_.empty()) return false;
    loose_step_open_ = false;
    // The undo that filled the redo list took one step off this one, so the step put back here
    // needs no check against the limit.
    undo_.push_back(std::move(drawing_));
    drawing_ = std::move(redo_.back());
    redo_.pop_back();
    ++changes_;
    return true;
}

// The constructor gives each block a handle other than 0, so the value of kModelSpace cannot mean
// a block. The pointer is good until the block list changes or an undo or redo replaces the
// drawing.
std::vector<Entity>* CadDocument::Container(Handle owner) {
    if (owner == kModelSpace) return &drawing_.model_space;
    for (Block& b : drawing_.blocks)
        if (b.handle == owner) return &b.entities;
    return nullptr;
}

// Second sign of a stale index beside the change counter: it also shows entities added to or
// removed from a container without a call of WillChange.
std::size_t CadDocument::EntityCount() const {
    std::size_t n = drawing_.model_space.size();
    for (const Block& b : drawing_.blocks) n += b.entities.size();
    return n;
}

// A handle held twice (a damaged file) finds the later entity, as a search from the end did.
void CadDocument::RebuildIndex() {
    index_.clear();
    index_.reserve(drawing_.model_space.size());
    for (std::size_t i = 0; i < drawing_.model_space.size(); ++i)
        index_[drawing_.model_space[i].handle] = EntitySlot{kModelSpace, i};
    for (const Block& b : drawing_.blocks)
        for (std::size_t i = 0; i < b.entities.size(); ++i) index_[b.entities[i].handle] = EntitySlot{b.handle, i};
    // These two values tell Indexed later whether a handle missing from the index is really absent
    // or just not indexed yet.
    indexed_changes_ = changes_;
    indexed_count_ = EntityCount();
}

// The entity where the index puts it, after one rebuild if the index has gone stale.
Entity* CadDocument::Indexed(Handle handle, Handle* owner) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const auto it = index_.find(handle); it != index_.end()) {
            std::vector<Entity>* list = Container(it->second.owner);
            // An entry is only a guess: its container may be gone, shorter or shifted. When one of
            // the three tests fails, the first round goes on to the rebuild and the second looks
            // again.
            if (list && it->second.index < list->size() && (*list)[it->second.index].handle == handle) {
                if (owner) *owner = it->second.owner;
                return &(*list)[it->second.index];
            }
        } else if (attempt == 0 && indexed_changes_ == changes_ && indexed_count_ == EntityCount()) {
            return nullptr;  // nothing changed since the index was built without it
        }
        if (attempt == 0) RebuildIndex();
    }
    return nullptr;
}

Entity* CadDocument::FindEntity(Handle owner, Handle handle, std::size_t* hint) {
    std::vector<Entity>* list = Container(owner);
    if (!list) return nullptr;
    // The hint is the place where the caller last found the entity. It is checked for range and
    // handle before use, so an outdated one costs only the look-up through the index.
    if (hint && *hint < list->size() && (*list)[*hint].handle == handle) return &(*list)[*hint];
    Handle found_owner = kModelSpace;
    Entity* e = Indexed(handle, &found_owner);
    if (!e || found_owner != owner) return nullptr;
    // Both owners are equal here, so the entity lies in this very list and the pointer difference
    // is its position.
    if (hint) *hint = static_cast<std::size_t>(e - list->data());
    return e;
}

Entity* CadDocument::FindAnywhere(Handle handle, Handle* owner) { return Indexed(handle, owner); }

Handle CadDocument::AddEntity(Handle owner, Entity entity) {
    entity.layer = CurrentLayer(*this);
    entity.color = CurrentColor(*this);
    entity.linetype = CurrentLinetype(*this);
    if (!new_entity_xdata.empty())
        entity.xdata.insert(entity.xdata.end(), new_entity_xdata.begin(), new_entity_xdata.end());
    return AddEntityAsIs(owner, std::move(entity));
}

Handle CadDocument::AddEntityAsIs(Handle owner, Entity entity) {
    // The index takes the new entity in, so that adding entities one by one and setting each
    // one's layer does not rebuild it every time (a row of sky maps adds tens of thousands). Its
    // entries are checked when used, so one more right entry never harms a stale index; a current
    // one stays current.
    const bool current = indexed_changes_ == changes_ && indexed_count_ == EntityCount();
    WillChange();
    std::vector<Entity>* list = Container(owner);
    if (!list) throw host::HostError("ブロックが削除されています.");
    entity.handle = drawing_.NewHandle();
    if (auto* g = std::get_if<PolylineGeom>(&entity.geom)) {  // a new entity has no vertex records yet
        g->vertex_handles.clear();
        g->seqend_handle = 0;
    }
    list->push_back(std::move(entity));
    index_[list->back().handle] = EntitySlot{owner, list->size() - 1};
    if (current) {
        indexed_changes_ = changes_;
        ++indexed_count_;
    }
    return list->back().handle;
}

bool CadDocument::EraseEntity(Handle owner, Handle handle) {
    std::vector<Entity>* list = Container(owner);
    if (!list) return false;
    const auto it =
        std::find_if(list->rbegin(), list->rend(), [handle](const Entity& e) { return e.handle == handle; });
    if (it == list->rend()) return false;
    WillChange();
    const std::size_t position = static_cast<std::size_t>(list->rend() - it) - 1;
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(position));
    // The entities after it move down one place: their entries follow, so that a deletion does
    // not cost a rebuild at the next look-up (the last entity, a temporary one, moves none). The
    // index is no longer current, so a handle it lacks (a damaged file's second copy of this one)
    // is still looked for.
    index_.erase(handle);
    for (std::size_t k = position; k < list->size(); ++k)
        if (const auto e = index_.find((*list)[k].handle); e != index_.end() && e->second.owner == owner)
            e->second.index = k;
    return true;
}

// Names are compared exactly, case included. The pointer is good only until a selection set is
// added or removed.
SelectionSetState* CadDocument::FindSelectionSet(const std::string& name) {
    for (SelectionSetState& s : selection_sets)
        if (s.name == name) return &s;
    return nullptr;
}

// Recorded first, so the history has the text even if showing it throws.
void CadDocument::Print(const std::string& text) {
    Record(text);
    interaction().Message(text);
}

// Cutting starts at twice the limit and goes back to the limit or less, so the costly erase at the
// front is rare: with 1,048,576 characters allowed, nothing is cut before 2,097,152 are exceeded.
void CadDocument::Record(const std::string& text) {
    history += text;
    if (history.size() <= 2 * max_history) return;
    // Cut at a line start, so that no line is left half.
    std::size_t cut = history.size() - max_history;
    const std::size_t nl = history.find('\n', cut);
    if (nl != std::string::npos) cut = nl + 1;
    history.erase(0, cut);
    // This is an offset into the history, so it moves down with the text; where its place was cut
    // away it becomes 0.
    pending_history = pending_history > cut ? pending_history - cut : 0;
}

std::string DxfTypeName(const Entity& e) {
    switch (e.kind) {
        case EntityKind::Line: return "LINE";
        case EntityKind::Circle: return "CIRCLE";
        case EntityKind::Arc: return "ARC";
        case EntityKind::Ellipse: return "ELLIPSE";
        case EntityKind::LwPolyline: return "LWPOLYLINE";
        case EntityKind::Polyline2D:
        case EntityKind::Polyline3D: return "POLYLINE";
        case EntityKind::Text: return "TEXT";
        case EntityKind::Insert: return "INSERT";
        case EntityKind::Face3D: return "3DFACE";
        case EntityKind::Point: return "POINT";
        // Kind and geometry must agree: std::get throws when an entity marked Other holds another
        // record.
        case EntityKind::Other: return std::get<OtherGeom>(e.geom).dxf_type;
    }
    return "";
}

std::string EntityClassName(const Entity& e) {
    switch (e.kind) {
        case EntityKind::Line: return "AcDbLine";
        case EntityKind::Circle: return "AcDbCircle";
        case EntityKind::Arc: return "AcDbArc";
        case EntityKind::Ellipse: return "AcDbEllipse";
        case EntityKind::LwPolyline: return "AcDbPolyline";
        case EntityKind::Polyline2D: return "AcDb2dPolyline";
        case EntityKind::Polyline3D: return "AcDb3dPolyline";
        case EntityKind::Text: return "AcDbText";
        case EntityKind::Insert: return "AcDbBlockReference";
        case EntityKind::Face3D: return "AcDbFace";
        case EntityKind::Point: return "AcDbPoint";
        case EntityKind::Other: {
            // AcDb + the type in its usual spelling ("HATCH" -> "AcDbHatch").
            std::string t = std::get<OtherGeom>(e.geom).dxf_type;
            // Starts at 1 to leave the first letter upper case; characters other than A to Z pass
            // unchanged.
            for (std::size_t i = 1; i < t.size(); ++i)
                if (t[i] >= 'A' && t[i] <= 'Z') t[i] = static_cast<char>(t[i] - 'A' + 'a');
            return "AcDb" + t;
        }
    }
    return "";
}

bool SameContent(const Drawing& now, const Drawing& before) {
    if (!(now.model_space == before.model_space && now.text_styles == before.text_styles &&
          now.blocks == before.blocks && now.header == before.header && now.code_page == before.code_page &&
          now.app_ids == before.app_ids && now.groups == before.groups))
        return false;
    const auto used_by_entity = [&](auto member, const std::string& name) {
        const auto uses = [&](const std::vector<Entity>& list) {
            for (const Entity& e : list)
                if (SameName(e.*member, name)) return true;
            return false;
        };
        if (uses(now.model_space)) return true;
        for (const Block& b : now.blocks)
            if (uses(b.entities)) return true;
        return false;
    };
    const auto kept = [](const auto& list, const auto& earlier, auto unused) {
        std::decay_t<decltype(list)> out;
        for (const auto& item : list) {
            const bool known =
                std::any_of(earlier.begin(), earlier.end(), [&](const auto& e) { return SameName(e.name, item.name); });
            if (known || !unused(item)) out.push_back(item);
        }
        return out;
    };
    const auto layers =
        kept(now.layers, before.layers, [&](const Layer& l) { return !used_by_entity(&Entity::layer, l.name); });
    if (!(layers == before.layers)) return false;
    const auto linetypes = kept(now.linetypes, before.linetypes, [&](const Linetype& t) {
        return !used_by_entity(&Entity::linetype, t.name) &&
               std::none_of(layers.begin(), layers.end(), [&](const Layer& l) { return SameName(l.linetype, t.name); });
    });
    return linetypes == before.linetypes;
}

}  // namespace velsorn::cad
