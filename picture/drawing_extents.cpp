// Bounds of plan figures: an affine image of a circular arc reaches its extremes where the
// derivative of each coordinate vanishes, so those angles are tested besides the ends. Blocks
// that would expand into many entities are bounded once, in their own coordinates, and their
// box carried through each insert, so deep fan-outs cost as much as the file is long.
#include "picture/drawing_extents.h"

#include <cmath>
#include <map>
#include <utility>

#include "core/angles.h"
#include "picture/drawing_walk.h"

namespace velsorn::gui {
namespace {

bool WithinSweep(double angle, double start, double sweep) {
    double lo = sweep >= 0 ? start : start + sweep;
    double d = std::fmod(angle - lo, 2 * kPiDouble);
    if (d < 0) d += 2 * kPiDouble;
    return d <= std::fabs(sweep);
}

void AddArc(Bounds2& box, const PlanArc& arc) {
    const Affine2& m = arc.unit_to_plan;
    auto at = [&](double t) { return m.Apply({std::cos(t), std::sin(t)}); };
    box.Add(at(arc.start_rad));
    box.Add(at(arc.start_rad + arc.sweep_rad));
    // x = a cos t + c sin t + e is extreme at t = atan2(c, a) and opposite; y likewise with b, d.
    const double extremes[2] = {std::atan2(m.c, m.a), std::atan2(m.d, m.b)};
    for (double t : extremes) {
        for (double candidate : {t, t + kPiDouble}) {
            if (WithinSweep(candidate, arc.start_rad, arc.sweep_rad)) box.Add(at(candidate));
        }
    }
}

// Inserts that expand to fewer entities than this are followed exactly (a box of a turned box
// is larger than the turned contents), as long as the whole exact walk stays below kExactTotal.
constexpr std::uint64_t kExactBlock = 20000;
constexpr std::uint64_t kExactTotal = 2000000;
constexpr int kMaxBoxNesting = 32;

struct Box3 {
    Bounds2 xy;
    double min_z = std::numeric_limits<double>::infinity();
    double max_z = -std::numeric_limits<double>::infinity();
    bool Empty() const { return xy.Empty() || !(min_z <= max_z); }
};

// Maps z onto the plan's y, so a plan bound of the image is a bound of z.
Affine3 SideView() {
    Affine3 m;
    m.m[1][1] = 0;
    m.m[1][2] = 1;
    m.m[2][1] = 1;
    m.m[2][2] = 0;
    return m;
}

class ExtentsWalk {
public:
    ExtentsWalk(const cad::Drawing& d, const TextMeasure& measure) : drawing_(d), measure_(measure) {}

    Bounds2 Run() {
        Bounds2 box;
        WalkLimits limits;
        limits.shortcut = [&](const cad::Block& block, std::uint64_t size, const Affine3& to_world,
                              InheritedLayer layer) {
            ++exact_;
            if (size <= kExactBlock && exact_ < kExactTotal) return false;
            AddImage(box, BlockBox(block, layer), to_world);
            return true;
        };
        WalkModelSpace(
            drawing_,
            [&](const cad::Entity& e, const Affine3& to_world, const EntityStyle&) {
                ++exact_;
                box.Add(FigureBounds(FigureOf(e, to_world, measure_)));
            },
            limits);
        return box;
    }

private:
    // The plan image of a block-coordinate box under to_world: the box of its eight corners.
    static void AddImage(Bounds2& out, const Box3& box, const Affine3& to_world) {
        if (box.Empty()) return;
        for (double x : {box.xy.min_x, box.xy.max_x})
            for (double y : {box.xy.min_y, box.xy.max_y})
                for (double z : {box.min_z, box.max_z}) {
                    Vec3 p = to_world.Apply({x, y, z});
                    out.Add(Point2{p.x, p.y});
                }
    }

    static void AddImage(Box3& out, const Box3& box, const Affine3& to_world) {
        if (box.Empty()) return;
        for (double x : {box.xy.min_x, box.xy.max_x})
            for (double y : {box.xy.min_y, box.xy.max_y})
                for (double z : {box.min_z, box.max_z}) {
                    Vec3 p = to_world.Apply({x, y, z});
                    if (!std::isfinite(p.z)) continue;
                    out.xy.Add(Point2{p.x, p.y});
                    out.min_z = std::fmin(out.min_z, p.z);
                    out.max_z = std::fmax(out.max_z, p.z);
                }
    }

    // The box of what an insert on a layer in that state shows of the block, in block
    // coordinates; a block met again while it is being measured adds nothing.
    Box3 BlockBox(const cad::Block& block, InheritedLayer layer) {
        const auto key = std::make_pair(&block, layer);
        if (auto it = boxes_.find(key); it != boxes_.end()) return it->second;
        if (depth_ >= kMaxBoxNesting) return {};
        boxes_[key] = Box3{};
        ++depth_;
        Box3 box;
        const Affine3 side = SideView();
        WalkLimits limits;
        limits.shortcut = [&](const cad::Block& inner, std::uint64_t, const Affine3& to_block,
                              InheritedLayer inner_layer) {
            AddImage(box, BlockBox(inner, inner_layer), to_block);
            return true;
        };
        WalkBlock(
            drawing_, block, layer,
            [&](const cad::Entity& e, const Affine3& to_block, const EntityStyle&) {
                Bounds2 plan = FigureBounds(FigureOf(e, to_block, measure_));
                Bounds2 side_plan = FigureBounds(FigureOf(e, Compose(side, to_block), measure_));
                if (plan.Empty() || side_plan.Empty()) return;
                box.xy.Add(plan);
                box.min_z = std::fmin(box.min_z, side_plan.min_y);
                box.max_z = std::fmax(box.max_z, side_plan.max_y);
            },
            limits);
        --depth_;
        boxes_[key] = box;
        return box;
    }

    const cad::Drawing& drawing_;
    const TextMeasure& measure_;
    std::uint64_t exact_ = 0;
    int depth_ = 0;
    std::map<std::pair<const cad::Block*, InheritedLayer>, Box3> boxes_;
};

}  // namespace

void Bounds2::Add(Point2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    min_x = std::fmin(min_x, p.x);
    min_y = std::fmin(min_y, p.y);
    max_x = std::fmax(max_x, p.x);
    max_y = std::fmax(max_y, p.y);
}

void Bounds2::Add(const Bounds2& other) {
    if (other.Empty()) return;
    Add(Point2{other.min_x, other.min_y});
    Add(Point2{other.max_x, other.max_y});
}

Bounds2 FigureBounds(const EntityFigure& fig) {
    Bounds2 box;
    for (const auto& path : fig.paths) {
        box.Add(path.start);
        for (const auto& piece : path.pieces) {
            box.Add(piece.end);
            if (piece.arc) AddArc(box, *piece.arc);
        }
    }
    const auto add_text = [&box](const PlanText& text) {
        const TextRun& r = text.run;
        for (Point2 corner :
             {Point2{0, -r.descent}, Point2{r.advance, -r.descent}, Point2{0, r.ascent}, Point2{r.advance, r.ascent}}) {
            box.Add(text.run_to_plan.Apply(corner));
        }
    };
    if (fig.text) add_text(*fig.text);
    for (const PlanText& line : fig.more_lines) add_text(line);
    if (fig.dot) box.Add(*fig.dot);
    return box;
}

Bounds2 DrawingExtents(const cad::Drawing& drawing, const TextMeasure& measure) {
    return ExtentsWalk(drawing, measure).Run();
}

}  // namespace velsorn::gui
