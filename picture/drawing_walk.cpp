// Style resolution and block expansion for painting and extents. Table names are looked up
// without regard to case, as the CAD does.
#include "picture/drawing_walk.h"
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace velsorn::gui {
namespace {

// Deeper nesting than this is taken for a broken drawing rather than a real block tree.
constexpr int kMaxNesting = 32;
// Doubles as the ceiling for expanded sizes and, through the same numeric limit in WalkLimits, as
// the default budget.
constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// Stand-ins for an insert's layer when a block is walked on its own.
const cad::Layer kOffLayer{"", -7};
const cad::Layer kFrozenLayer{"", 7, "CONTINUOUS", true};

// Compares before adding, because a + b would wrap to a small number and a huge block tree would
// then look cheap to the shortcut. With a at kUnbounded - 1 and b at 5 the result is kUnbounded.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return a > kUnbounded - b ? kUnbounded : a + b; }

// What an insert hands down to the entities of its block.
struct Inherited {
    int color = 7;
    std::string linetype = "CONTINUOUS";
    // Null stands for a layer the drawing does not define; it counts as shown, with colour 7 and a
    // continuous line.
    const cad::Layer* layer = nullptr;  // the insert's layer, taken by entities on layer 0
    bool in_block = false;
    double linetype_scale = 1;
};

// Serves a single walk, since result_ is never reset. It keeps references to the drawing, visitor
// and limits and pointers into the drawing's tables, so these must outlive it and the tables must
// not change while it runs.
class Walker {
public:
    Walker(const cad::Drawing& d, const EntityVisitor& visit, const WalkLimits& limits)
        : drawing_(d), visit_(visit), limits_(limits) {
        // Keys are upper case, so each lookup has to fold its name the same way. emplace keeps the
        // first of several names that differ only in case.
        for (const auto& l : d.layers) layers_.emplace(UpperAscii(l.name), &l);
        for (const auto& t : d.linetypes) linetypes_.emplace(UpperAscii(t.name), &t);
        for (const auto& b : d.blocks) blocks_.emplace(UpperAscii(b.name), &b);
    }

    WalkResult Run() {
        Inherited top;
        for (const auto& e : drawing_.model_space) {
            if (!Visit(e, Affine3{}, top)) break;
        }
        return result_;
    }

    WalkResult RunBlock(const cad::Block& block, InheritedLayer state) {
        Inherited inner;
        inner.in_block = true;
        inner.layer = state == InheritedLayer::Off      ? &kOffLayer
                      : state == InheritedLayer::Frozen ? &kFrozenLayer
                                                        : nullptr;
        // Marked as open so that an insert of this block somewhere inside it is skipped. The block
        // itself is neither counted in visited nor offered to the shortcut.
        open_.push_back(&block);
        for (const auto& child : block.entities) {
            if (!Visit(child, Affine3{}, inner)) break;
        }
        open_.pop_back();
        return result_;
    }

private:
    const cad::Block* FindBlock(const std::string& name) const {
        auto it = blocks_.find(UpperAscii(name));
        return it == blocks_.end() ? nullptr : it->second;
    }

    // Entities visited by expanding the block, remembered per block: a block inserted many
    // times is counted once. A block inside itself counts nothing more, nor does nesting deeper
    // than the walk goes.
    std::uint64_t ExpandedSize(const cad::Block* block, int depth = 0) {
        if (auto it = sizes_.find(block); it != sizes_.end()) return it->second;
        if (depth >= kMaxNesting) return 0;
        // The zero is in place before the recursion, so a block that reaches itself finds it and
        // stops instead of recursing without end.
        sizes_[block] = 0;
        std::uint64_t n = 0;
        for (const auto& e : block->entities) {
            // An insert counts as one besides its contents: 3 lines and 2 inserts of a block of 10
            // entities give 3 + 2 + 20 = 25.
            n = SaturatingAdd(n, 1);
            if (const auto* g = std::get_if<cad::InsertGeom>(&e.geom)) {
                if (const cad::Block* inner = FindBlock(g->block)) n = SaturatingAdd(n, ExpandedSize(inner, depth + 1));
            }
        }
        sizes_[block] = n;
        return n;
    }

    static InheritedLayer StateOf(const cad::Layer* layer) {
        if (layer && layer->frozen) return InheritedLayer::Frozen;
        if (layer && layer->color < 0) return InheritedLayer::Off;
        return InheritedLayer::Shown;
    }

    const cad::Layer* FindLayer(const std::string& name) const {
        auto it = layers_.find(UpperAscii(name));
        return it == layers_.end() ? nullptr : it->second;
    }

    const cad::Layer* EffectiveLayer(const cad::Entity& e, const Inherited& in) const {
        // Only inside a block does layer 0 mean the insert's layer; directly in model space it is
        // looked up like any other name.
        if (in.in_block && e.layer == "0") return in.layer;
        return FindLayer(e.layer);
    }

    static int Color(const cad::Entity& e, const cad::Layer* layer, const Inherited& in) {
        int c = e.color;
        if (c == 0) return in.color;
        // Numbers outside 1..255, such as 256, take the layer's colour. The sign is dropped
        // because it only says the layer is off: 256 on a layer with -3 gives 3.
        if (c < 1 || c > 255) c = layer ? std::abs(layer->color) : 7;
        return c >= 1 && c <= 255 ? c : 7;
    }

    std::string LinetypeName(const cad::Entity& e, const cad::Layer* layer, const Inherited& in) const {
        std::string name = UpperAscii(e.linetype);
        if (name.empty() || name == "BYLAYER") return layer ? UpperAscii(layer->linetype) : "CONTINUOUS";
        if (name == "BYBLOCK") return in.linetype;
        return name;
    }

    const cad::Linetype* Dashes(const std::string& name) const {
        // Expects an upper-case name, as LinetypeName returns it. An unknown name gives null,
        // which is drawn continuous.
        auto it = linetypes_.find(name);
        if (it == linetypes_.end()) return nullptr;
        const auto& p = it->second->pattern;
        bool has_gap = std::any_of(p.begin(), p.end(), [](double v) { return v < 0; });
        return has_gap ? it->second : nullptr;
    }

    // False once the budget is spent: the walk ends there.
    bool Visit(const cad::Entity& e, const Affine3& to_world, const Inherited& in) {
        // Tested before counting, so a drawing with exactly max_entities entities still ends
        // complete; only one more entity clears the flag. Hidden entities use up the budget too.
        if (result_.visited >= limits_.max_entities) {
            result_.complete = false;
            return false;
        }
        ++result_.visited;
        const cad::Layer* layer = EffectiveLayer(e, in);
        bool frozen = layer && layer->frozen;
        bool off = layer && layer->color < 0;
        // Kinds kept only as their groups come through too: the figures know the ones they can draw.
        if (frozen) return true;
        // Has to stand between the two layer tests: a frozen layer hides the insert with
        // everything in it, while an insert on an off layer is still expanded because contents on
        // other layers may show.
        if (e.kind == cad::EntityKind::Insert) return VisitInsert(e, to_world, layer, in);
        if (off) return true;
        EntityStyle style;
        style.aci = Color(e, layer, in);
        style.linetype = Dashes(LinetypeName(e, layer, in));
        style.linetype_scale = in.linetype_scale;
        visit_(e, to_world, style);
        return true;
    }

    bool VisitInsert(const cad::Entity& e, const Affine3& to_world, const cad::Layer* layer, const Inherited& in) {
        const auto* g = std::get_if<cad::InsertGeom>(&e.geom);
        if (!g) return true;
        const cad::Block* block = FindBlock(g->block);
        if (!block) return true;
        // open_ holds the blocks being expanded at this moment, not all those seen, so the same
        // block may be inserted again side by side but not within itself.
        if (open_.size() >= kMaxNesting || std::find(open_.begin(), open_.end(), block) != open_.end()) {
            return true;
        }
        Inherited inner;
        inner.in_block = true;
        inner.layer = layer;
        inner.color = Color(e, layer, in);
        inner.linetype = LinetypeName(e, layer, in);
        // The geometric mean of the two plan scales, multiplied through nested inserts: scales 2
        // and 8 stretch dashes by 4, and mirroring has no effect on them.
        inner.linetype_scale = in.linetype_scale * std::sqrt(std::fabs(static_cast<double>(g->scale.x * g->scale.y)));
        // Written as a negated comparison so that NaN is caught as well as zero; the outer scale
        // then carries on.
        if (!(inner.linetype_scale > 0)) inner.linetype_scale = in.linetype_scale;
        Affine3 inner_to_world = Compose(to_world, InsertTransform(*g, e.normal, block->base));
        // ExpandedSize runs only when a shortcut is set. When the shortcut takes the insert, its
        // contents are not added to visited.
        if (limits_.shortcut && limits_.shortcut(*block, ExpandedSize(block), inner_to_world, StateOf(layer))) {
            return true;
        }
        open_.push_back(block);
        bool go_on = true;
        for (const auto& child : block->entities) {
            // A false result travels up through every open insert and ends the whole walk, yet
            // open_ is still popped on the way.
            if (!(go_on = Visit(child, inner_to_world, inner))) break;
        }
        open_.pop_back();
        return go_on;
    }

    const cad::Drawing& drawing_;
    const EntityVisitor& visit_;
    const WalkLimits& limits_;
    WalkResult result_;
    std::unordered_map<const cad::Block*, std::uint64_t> sizes_;
    std::unordered_map<std::string, const cad::Layer*> layers_;
    std::unordered_map<std::string, const cad::Linetype*> linetypes_;
    std::unordered_map<std::string, const cad::Block*> blocks_;
    std::vector<const cad::Block*> open_;
};

}  // namespace

WalkResult WalkModelSpace(const cad::Drawing& drawing, const EntityVisitor& visit, const WalkLimits& limits) {
    return Walker(drawing, visit, limits).Run();
}

WalkResult WalkBlock(const cad::Drawing& drawing, const cad::Block& block, InheritedLayer layer,
                     const EntityVisitor& visit, const WalkLimits& limits) {
    return Walker(drawing, visit, limits).RunBlock(block, layer);
}

}  // namespace velsorn::gui
