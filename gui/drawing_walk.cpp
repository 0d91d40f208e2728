// Style resolution and block expansion for painting and extents. Table names are looked up
// without regard to case, as the CAD does.
#include "gui/drawing_walk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace velsorn::gui {
namespace {

// Deeper nesting than this is taken for a broken drawing rather than a real block tree.
constexpr int kMaxNesting = 32;

std::string Upper(const std::string& s) {
    std::string u = s;
    // The unsigned char parameter matters: toupper() is undefined for negative values, which the
    // bytes of non-ASCII names can be where char is signed.
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
}

// What an insert hands down to the entities of its block.
struct Inherited {
    // These defaults serve model space, where no insert hands anything down: a BYBLOCK entity
    // there gets colour 7 and CONTINUOUS.
    int color = 7;
    std::string linetype = "CONTINUOUS";
    const cad::Layer* layer = nullptr;  // the insert's layer, taken by entities on layer 0
    bool in_block = false;
    double linetype_scale = 1;
};

// Holds references and pointers into the drawing, so the drawing must stay unchanged until the
// walk ends.
class Walker {
public:
    Walker(const cad::Drawing& d, const EntityVisitor& visit) : drawing_(d), visit_(visit) {
        // emplace() keeps the first entry when two names differ only in case.
        for (const auto& l : d.layers) layers_.emplace(Upper(l.name), &l);
        for (const auto& t : d.linetypes) linetypes_.emplace(Upper(t.name), &t);
        for (const auto& b : d.blocks) blocks_.emplace(Upper(b.name), &b);
    }

    void Run() {
        Inherited top;
        for (const auto& e : drawing_.model_space) Visit(e, Affine3{}, top);
    }

private:
    const cad::Layer* FindLayer(const std::string& name) const {
        auto it = layers_.find(Upper(name));
        return it == layers_.end() ? nullptr : it->second;
    }

    // Nested inserts pass the layer on: an insert on layer 0 inside a block takes the outer
    // insert's layer and hands that to its own layer 0 children. Null means the layer is not in
    // the table.
    const cad::Layer* EffectiveLayer(const cad::Entity& e, const Inherited& in) const {
        if (in.in_block && e.layer == "0") return in.layer;
        return FindLayer(e.layer);
    }

    // 0 takes the insert's colour, 1 to 255 stand as they are, and other values take the layer's.
    // The layer's sign only marks it as off, so -3 gives 3.
    static int Color(const cad::Entity& e, const cad::Layer* layer, const Inherited& in) {
        int c = e.color;
        if (c == 0) return in.color;
        if (c < 1 || c > 255) c = layer ? std::abs(layer->color) : 7;
        return c >= 1 && c <= 255 ? c : 7;
    }

    // The result is upper case on each path, which lets Dashes() look it up directly.
    std::string LinetypeName(const cad::Entity& e, const cad::Layer* layer, const Inherited& in) const {
        std::string name = Upper(e.linetype);
        if (name.empty() || name == "BYLAYER") return layer ? Upper(layer->linetype) : "CONTINUOUS";
        if (name == "BYBLOCK") return in.linetype;
        return name;
    }

    // Negative lengths are gaps: {0.5, -0.25} is dashed. A pattern without one, or an unknown
    // name, gives null.
    const cad::Linetype* Dashes(const std::string& name) const {
        auto it = linetypes_.find(name);
        if (it == linetypes_.end()) return nullptr;
        const auto& p = it->second->pattern;
        bool has_gap = std::any_of(p.begin(), p.end(), [](double v) { return v < 0; });
        return has_gap ? it->second : nullptr;
    }

    void Visit(const cad::Entity& e, const Affine3& to_world, const Inherited& in) {
        const cad::Layer* layer = EffectiveLayer(e, in);
        bool frozen = layer && layer->frozen;
        bool off = layer && layer->color < 0;
        if (e.kind == cad::EntityKind::Other || frozen) return;
        // Inserts come before the off test: an off layer does not hide the block's children on
        // other visible layers, while those on layer 0 inherit the off layer and are skipped. A
        // frozen layer has already dropped the whole insert above.
        if (e.kind == cad::EntityKind::Insert) {
            VisitInsert(e, to_world, layer, in);
            return;
        }
        if (off) return;
        EntityStyle style;
        style.aci = Color(e, layer, in);
        style.linetype = Dashes(LinetypeName(e, layer, in));
        style.linetype_scale = in.linetype_scale;
        visit_(e, to_world, style);
    }

    void VisitInsert(const cad::Entity& e, const Affine3& to_world, const cad::Layer* layer,
                     const Inherited& in) {
        const auto* g = std::get_if<cad::InsertGeom>(&e.geom);
        if (!g) return;
        auto it = blocks_.find(Upper(g->block));
        if (it == blocks_.end()) return;
        const cad::Block* block = it->second;
        // open_ holds only the blocks being expanded now. A block that contains itself, directly
        // or through another, stops here, yet the same block may be inserted many times side by
        // side.
        if (open_.size() >= kMaxNesting ||
            std::find(open_.begin(), open_.end(), block) != open_.end()) {
            return;
        }
        Inherited inner;
        inner.in_block = true;
        inner.layer = layer;
        // Resolved against the outer insert, so BYBLOCK passes through several levels.
        inner.color = Color(e, layer, in);
        inner.linetype = LinetypeName(e, layer, in);
        // The geometric mean of the X and Y scales: 2 and 8 give 4, and fabs() lets a mirrored -2
        // and 2 give 2.
        inner.linetype_scale =
            in.linetype_scale * std::sqrt(std::fabs(static_cast<double>(g->scale.x * g->scale.y)));
        // Written as a negated test so that NaN is caught along with zero; both keep the outer
        // scale.
        if (!(inner.linetype_scale > 0)) inner.linetype_scale = in.linetype_scale;
        Affine3 inner_to_world = Compose(to_world, InsertTransform(*g, e.normal, block->base));
        open_.push_back(block);
        for (const auto& child : block->entities) Visit(child, inner_to_world, inner);
        open_.pop_back();
    }

    const cad::Drawing& drawing_;
    const EntityVisitor& visit_;
    std::unordered_map<std::string, const cad::Layer*> layers_;
    std::unordered_map<std::string, const cad::Linetype*> linetypes_;
    std::unordered_map<std::string, const cad::Block*> blocks_;
    std::vector<const cad::Block*> open_;
};

}  // namespace

// The lookup tables are built anew for each call, and visit runs before this returns.
void WalkModelSpace(const cad::Drawing& drawing, const EntityVisitor& visit) {
    Walker(drawing, visit).Run();
}

}  // namespace velsorn::gui
