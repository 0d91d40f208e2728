// The demo's building, drawn the way architects draw for shadow studies: plan outlines raised by
// thickness, a rounded part as a bulged span, a roof slope as a 3D face.
#include "app/cli/sample_building.h"

#include "cad/embedded_cad.h"

namespace velsorn {
namespace {

cad::Entity Polyline(const std::string& layer, std::vector<cad::PolyVertex> vertices, double thickness,
                     double elevation = 0) {
    cad::Entity e;
    e.kind = cad::EntityKind::LwPolyline;
    e.layer = layer;
    e.thickness = thickness;
    cad::PolylineGeom g;
    g.vertices = std::move(vertices);
    g.closed = true;
    g.elevation = elevation;
    e.geom = g;
    return e;
}

}  // namespace

cad::Drawing SampleBuilding() {
    cad::Drawing d = cad::EmptyDrawing();
    d.layers.push_back({"BUILDING", 1, "CONTINUOUS", false, 0});
    d.layers.push_back({"SITE", 3, "CONTINUOUS", false, 0});
    d.layers.push_back({"NOTES", 7, "CONTINUOUS", false, 0});

    // Main block: an L of 36 m by 24 m, 15 m high, its east end rounded (bulge 1 = half circle).
    d.model_space.push_back(Polyline("BUILDING",
                                     {{{0, 0, 0}, 0},
                                      {{30000, 0, 0}, 1.0},
                                      {{30000, 10000, 0}, 0},
                                      {{10000, 10000, 0}, 0},
                                      {{10000, 24000, 0}, 0},
                                      {{0, 24000, 0}, 0}},
                                     15000));
    // A low wing to the west, 6 m high.
    d.model_space.push_back(
        Polyline("BUILDING", {{{-12000, 4000, 0}, 0}, {{0, 4000, 0}, 0}, {{0, 16000, 0}, 0}, {{-12000, 16000, 0}, 0}},
                 6000));
    // The wing's roof rises to a ridge at 9 m.
    cad::Entity roof;
    roof.kind = cad::EntityKind::Face3D;
    roof.layer = "BUILDING";
    roof.geom = cad::FaceGeom{{{-12000, 4000, 6000}, {0, 4000, 6000}, {0, 10000, 9000}, {-12000, 10000, 9000}}};
    d.model_space.push_back(roof);

    // Site boundary and a title, on their own layers.
    d.model_space.push_back(Polyline(
        "SITE", {{{-20000, -8000, 0}, 0}, {{45000, -8000, 0}, 0}, {{45000, 32000, 0}, 0}, {{-20000, 32000, 0}, 0}}, 0));
    cad::Entity title;
    title.kind = cad::EntityKind::Text;
    title.layer = "NOTES";
    cad::TextGeom t;
    t.text = "サンプル建物（日影検討用）";
    t.insertion = {-20000, -12000, 0};
    t.height = 1500;
    title.geom = t;
    d.model_space.push_back(title);

    for (cad::Layer& l : d.layers)
        if (l.handle == 0) l.handle = d.NewHandle();
    for (cad::Entity& e : d.model_space) e.handle = d.NewHandle();
    return d;
}

}  // namespace velsorn
