// The insert transform: scale about the block's base point, turn about z, move to the insertion
// point; and the explode that places a block's parts this way.
#include "cad/transform.h"

#include <cmath>

#include "cad/names.h"
#include "core/angles.h"
#include "host/host_error.h"

namespace velsorn::cad {

namespace {

using host::HostError;

// Places block entities the way a reference to the block shows them. InsertTransform::Of gathers
// base, insertion, scale and rotation; Apply carries points through them and MapVector directions,
// both scaling before turning. TransformEntity does this to a copy of an entity, by kind, and
// throws where it will not represent the result. ExplodeInsert runs it over a block's entities,
// one level deep.
double NormalizeDeg(double a) {
    // fmod keeps the sign of a: 750 gives 30, while -30 stays -30 and is then lifted to 330.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// The angle a plan direction at `angle` radians takes under scale and rotation.
double MapAngle(double angle, const InsertTransform& t) {
    // The scales bend the direction before the turn is added: 30 degrees under scale (-1, 1) gives
    // 150. The sum may pass a full turn, so callers normalise it.
    return std::atan2(static_cast<double>(t.scale.y) * std::sin(angle),
                      static_cast<double>(t.scale.x) * std::cos(angle)) +
           t.rotation;
}

// For directions such as an ellipse's axis, so neither base nor insertion enters. It uses the
// stored cosine and sine, not rotation, so code that changes rotation must update them too.
TAcadPoint MapVector(TAcadPoint v, const InsertTransform& t) {
    const long double c = t.cos_rotation, s = t.sin_rotation;
    const long double x = v.x * t.scale.x, y = v.y * t.scale.y;
    return {x * c - y * s, x * s + y * c, v.z * t.scale.z};
}

[[noreturn]] void Unsupported(const char* what) {
    throw HostError(std::string("この尺度・回転では分解できません: ") + what);
}

}  // namespace

// With base (10, 0), insertion (100, 50), scale 2 and a quarter turn, the point (11, 0) becomes
// the offset (1, 0), then (2, 0), then (0, 2), and lands at (100, 52).
TAcadPoint InsertTransform::Apply(TAcadPoint p) const {
    const TAcadPoint v = MapVector({p.x - base.x, p.y - base.y, p.z - base.z}, *this);
    return {insertion.x + v.x, insertion.y + v.y, insertion.z + v.z};
}

InsertTransform InsertTransform::Of(const Drawing& drawing, const InsertGeom& insert) {
    InsertTransform t;
    if (const Block* b = FindBlock(drawing, insert.block)) t.base = b->base;
    t.insertion = insert.insertion;
    t.scale = insert.scale;
    t.rotation = insert.rotation_deg * kDegree;
    t.cos_rotation = std::cos(static_cast<long double>(t.rotation));
    t.sin_rotation = std::sin(static_cast<long double>(t.rotation));
    return t;
}

Entity TransformEntity(const Entity& entity, const InsertTransform& t) {
    Entity e = entity;
    const long double sx = t.scale.x, sy = t.scale.y, sz = t.scale.z;
    // The tolerance is relative, so scales that differ only by rounding count as equal. Signs are
    // left to mirrored, which is true when exactly one of x and y is negative; two negatives
    // amount to a half turn.
    const bool equal_xy = std::fabs(std::fabs(sx) - std::fabs(sy)) <= 1e-12L * std::fabs(sx);
    const bool mirrored = (sx < 0) != (sy < 0);
    const bool identity_shape = sx == 1 && sy == 1 && sz == 1 && t.rotation == 0;
    const bool plan = e.normal.x == 0 && e.normal.y == 0 && e.normal.z == 1;
    e.thickness = static_cast<double>(e.thickness * sz);

    if (!plan && e.kind != EntityKind::Line && e.kind != EntityKind::Polyline3D && e.kind != EntityKind::Face3D &&
        e.kind != EntityKind::Point) {
        // Tilted entities are only moved.
        if (!identity_shape) Unsupported("傾いた図形");
    }

    switch (e.kind) {
        case EntityKind::Line: {
            auto& g = std::get<LineGeom>(e.geom);
            g.start = t.Apply(g.start);
            g.end = t.Apply(g.end);
            // The normal is copied unchanged, so a tilted line is accepted only under a pure move.
            if (!plan && !identity_shape) Unsupported("傾いた線分");
            break;
        }
        case EntityKind::Circle: {
            auto& g = std::get<CircleGeom>(e.geom);
            const TAcadPoint c = t.Apply(g.center);
            if (equal_xy) {
                g.center = c;
                g.radius = static_cast<double>(g.radius * std::fabs(sx));
                break;
            }
            // Unequal scales turn a circle into an ellipse.
            EllipseGeom el;
            el.center = c;
            // The major axis follows the larger scale, which keeps the ratio at 1 or below: radius
            // 5 under scale (2, 1) gives an axis of length 10 and ratio 0.5.
            const bool x_major = std::fabs(sx) >= std::fabs(sy);
            el.major_axis = MapVector(x_major ? TAcadPoint{g.radius, 0, 0} : TAcadPoint{0, g.radius, 0}, t);
            el.ratio = static_cast<double>(x_major ? std::fabs(sy / sx) : std::fabs(sx / sy));
            e.kind = EntityKind::Ellipse;
            // This assignment destroys the circle that g refers to, so its radius has to be read
            // before it.
            e.geom = el;
            break;
        }
        case EntityKind::Arc: {
            auto& g = std::get<ArcGeom>(e.geom);
            if (!equal_xy) Unsupported("円弧");
            g.center = t.Apply(g.center);
            g.radius = static_cast<double>(g.radius * std::fabs(sx));
            const double a = MapAngle(g.start_deg * kDegree, t) / kDegree;
            const double b = MapAngle(g.end_deg * kDegree, t) / kDegree;
            // Arcs run counterclockwise from start to end and a mirror reverses that, so the ends
            // swap: 0 to 90 under scale (-1, 1) maps to 180 and 90, and is stored as 90 to 180.
            g.start_deg = NormalizeDeg(mirrored ? b : a);
            g.end_deg = NormalizeDeg(mirrored ? a : b);
            break;
        }
        case EntityKind::Ellipse: {
            auto& g = std::get<EllipseGeom>(e.geom);
            if (!equal_xy) Unsupported("楕円");
            g.center = t.Apply(g.center);
            g.major_axis = MapVector(g.major_axis, t);
            // Mirroring reverses the direction of the parameter: 0 to pi/2 becomes 3pi/2 to 2pi.
            // The end is the new start plus the old sweep, so a full ellipse keeps its full turn.
            if (mirrored) {
                const double s0 = g.start_param, s1 = g.end_param;
                g.start_param = std::fmod(kTwoPi - s1, kTwoPi);
                g.end_param = g.start_param + (s1 - s0);
            }
            break;
        }
        case EntityKind::LwPolyline:
        case EntityKind::Polyline2D: {
            auto& g = std::get<PolylineGeom>(e.geom);
            bool bulged = false;
            for (auto& v : g.vertices) {
                const TAcadPoint p = t.Apply({v.pt.x, v.pt.y, g.elevation});
                v.pt.x = p.x;
                v.pt.y = p.y;
                if (e.kind == EntityKind::Polyline2D) v.pt.z = p.z;
                if (v.bulge != 0) bulged = true;
                if (mirrored) v.bulge = -v.bulge;
            }
            if (bulged && !equal_xy) Unsupported("ふくらみのあるポリライン");
            // Set after the loop, which needs the old elevation for each vertex.
            g.elevation = static_cast<double>(t.insertion.z + (g.elevation - t.base.z) * sz);
            break;
        }
        case EntityKind::Polyline3D: {
            auto& g = std::get<PolylineGeom>(e.geom);
            for (auto& v : g.vertices) v.pt = t.Apply(v.pt);
            break;
        }
        case EntityKind::Text: {
            auto& g = std::get<TextGeom>(e.geom);
            g.insertion = t.Apply(g.insertion);
            g.alignment = t.Apply(g.alignment);
            g.height = static_cast<double>(g.height * std::fabs(sy));
            // Text width follows height times this factor, so dividing by the y scale leaves the
            // width scaled by x alone.
            g.width_factor = static_cast<double>(g.width_factor * std::fabs(sx / sy));
            g.rotation_deg = NormalizeDeg(MapAngle(g.rotation_deg * kDegree, t) / kDegree);
            break;
        }
        case EntityKind::Insert: {
            auto& g = std::get<InsertGeom>(e.geom);
            // Angles simply add only under equal, unmirrored scales; for an unrotated reference
            // the scales multiply axis by axis, signs included.
            if ((!equal_xy || mirrored) && g.rotation_deg != 0) Unsupported("回転したブロック参照");
            g.insertion = t.Apply(g.insertion);
            g.scale = {g.scale.x * sx, g.scale.y * sy, g.scale.z * sz};
            g.rotation_deg = NormalizeDeg(g.rotation_deg + t.rotation / kDegree);
            break;
        }
        case EntityKind::Face3D: {
            auto& g = std::get<FaceGeom>(e.geom);
            for (auto& c : g.corners) c = t.Apply(c);
            break;
        }
        case EntityKind::Point: {
            auto& g = std::get<PointGeom>(e.geom);
            g.pt = t.Apply(g.pt);
            break;
        }
        case EntityKind::Other: Unsupported(std::get<OtherGeom>(e.geom).dxf_type.c_str());
    }
    return e;
}

// The entity must hold an InsertGeom. One part that cannot be placed makes the whole call throw,
// and nested references come back as references.
std::vector<Entity> ExplodeInsert(const Drawing& drawing, const Entity& insert) {
    const auto& g = std::get<InsertGeom>(insert.geom);
    const Block* block = FindBlock(drawing, g.block);
    if (!block) throw HostError("ブロックが見つかりません: " + g.block);
    const InsertTransform t = InsertTransform::Of(drawing, g);
    std::vector<Entity> parts;
    parts.reserve(block->entities.size());
    for (const Entity& e : block->entities) {
        Entity placed = TransformEntity(e, t);
        // The copy would otherwise carry the handle of the entity inside the block.
        placed.handle = 0;
        placed.highlight = false;
        parts.push_back(std::move(placed));
    }
    return parts;
}

const Block* FindBlock(const Drawing& drawing, std::string_view name) {
    for (const Block& b : drawing.blocks)
        if (SameName(b.name, name)) return &b;
    return nullptr;
}

Block* FindBlock(Drawing& drawing, std::string_view name) {
    // The cast to const picks the other overload; without it this one would call itself without
    // end.
    return const_cast<Block*>(FindBlock(static_cast<const Drawing&>(drawing), name));
}

}  // namespace velsorn::cad
