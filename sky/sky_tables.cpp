/*
 * Draws the figures and tables that go with one placed sky map. InsertLineEnt drives the work: it
 * measures the cover with GetTenkuRitu, hatches the map, and then either measures the outline's
 * area or collects the triangle rows, draws them and hands the finished table blocks to the
 * placer. Geometry is worked out around the map centre in map coordinates, and PlacedMapPoint
 * carries it into the drawing as the last step. Two links hold the parts together: a position
 * row's `no` is a corner's index plus one, with 0 for unmarked, and the drawn triangles run
 * parallel to the rows of figures. Marks must therefore be set before DrawTateiti, which keeps
 * only marked rows.
 */
#include "sky/sky_tables.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "host/output.h"

namespace velsorn {
namespace {

// Map coordinates have their origin here, so directions and distances are taken from this point
// before any placement.
const TAcadPoint kCentre{0, 0, 0};
constexpr double kRimTolerance = 5e-6;   // of R: a hatch ray meeting the outline this near the rim misses
constexpr double kMarkTolerance = 1e-5;  // degrees: a row lies exactly in a corner's direction
constexpr double kSameRow = 0.001;       // rows this alike describe one vertex

double Radians(double degrees) { return degrees * static_cast<double>(kPi) / 180; }

// Sizes of one map type in drawing units.
struct MapSizes {
    // R, T and P already include the drawing scale, and dividing by scale gives figure millimetres
    // again. P is the table row pitch, twice the text height: a height of 2 at scale 100 gives T =
    // 200 and P = 400.
    double R, T, P, scale;
    explicit MapSizes(const SkyMapRequest& r)
        : R(static_cast<double>(r.in.R())),
          T(r.text_height * r.in.scale),
          P(2 * r.text_height * r.in.scale),
          scale(r.in.scale) {}
};

void DrawHatch(host::IBlock& space, const SkyCover& cover, const MapSizes& m, double step, double rotation,
               TAcadPoint placement, const std::string& layer, int& drawn) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones,
    // before the division below.
    if (!(step > 0)) return;
    const double t = m.R * kRimTolerance;
    // Dividing 359 and not 360 keeps the ray at 0 from being drawn twice: a step of 10 gives 35,
    // so the last ray lies at 350 degrees.
    const int rays = static_cast<int>(std::trunc(359 / step));
    for (int k = 0; k <= rays; ++k) {
        const double theta = Radians(k * step);
        int chord = -1;
        const TAcadPoint x = cover.Nearest(theta, &chord);
        const double d = static_cast<double>(Distance2D(kCentre, x));
        // The wider of the two margins decides. With R = 10000, t is only 0.05, so the outline
        // must lie more than 1 unit inside the rim; t takes over once R exceeds 200000. This keeps
        // out lines of almost no length.
        if (chord < 0 || !(d < m.R - t && d < m.R - 1)) continue;
        space
            .AddLine(PlacedMapPoint(x, rotation, placement),
                     PlacedMapPoint(PolarPoint(kCentre, theta, m.R), rotation, placement))
            ->SetLayer(layer);
        ++drawn;
    }
}

// Gives each position row the number of the nearest free corner lying exactly in its direction,
// then keeps one mark per building vertex and draws the marks. A row looks only at the corners
// near its direction (corners sorted by direction), in corner order as a scan of all would.
void MarkPositions(host::IBlock& space, std::vector<TTateiti>& positions, const std::vector<TAcadPoint>& corners,
                   const MapSizes& m, double north_degrees, double rotation, TAcadPoint placement,
                   const std::string& layer) {
    const std::size_t n = corners.size();
    std::vector<double> direction(n), distance(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Turns the map angle, counter-clockwise from east, into the base that houido uses;
        // ShownAzimuth is the way back. With north at 0, a corner at 30 degrees becomes -60 and
        // then 300, and ShownAzimuth(300, 0) gives 30 again.
        double a =
            static_cast<double>(Angle2D(kCentre, corners[j])) + Radians(north_degrees) - static_cast<double>(kPi) / 2;
        a = std::fmod(a, 2 * static_cast<double>(kPi));
        // fmod keeps the sign of its argument, so a negative angle still needs one turn added
        // before it can be compared with a row.
        if (a < 0) a += 2 * static_cast<double>(kPi);
        direction[j] = a * 180 / static_cast<double>(kPi);
        distance[j] = static_cast<double>(Distance2D(kCentre, corners[j]));
    }
    // Indices are sorted and not the corners themselves, because a corner's place in the list is
    // its mark number.
    std::vector<std::size_t> byDirection(n);
    for (std::size_t j = 0; j < n; ++j) byDirection[j] = j;
    std::sort(byDirection.begin(), byDirection.end(),
              [&](std::size_t a, std::size_t b) { return direction[a] < direction[b]; });
    // A corner serves one row at a time, so rows earlier in the list have first choice.
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> near;
    for (TTateiti& row : positions) {
        // Clears a number left from before; a row that finds no corner stays at 0 and gets neither
        // a mark nor a table line.
        row.no = 0;
        // Twice the tolerance wide, so that no corner the exact test would accept is left out.
        const auto first = std::lower_bound(byDirection.begin(), byDirection.end(), row.houido - 2 * kMarkTolerance,
                                            [&](std::size_t j, double v) { return direction[j] < v; });
        near.clear();
        for (auto it = first; it != byDirection.end() && direction[*it] <= row.houido + 2 * kMarkTolerance; ++it)
            near.push_back(*it);
        // Back in corner order, so that of two corners equally far from the centre the
        // lower-numbered one wins, since the test below asks for strictly nearer.
        std::sort(near.begin(), near.end());
        // Starting at the radius means that a corner on the rim or beyond it is not marked.
        double best = m.R;
        for (const std::size_t j : near) {
            if (taken[j]) continue;
            if (std::fabs(direction[j] - row.houido) < kMarkTolerance && distance[j] < best) {
                // A nearer corner replaces the one just chosen, which must be freed for later
                // rows. If index 4 at distance 80 is followed by index 7 at 60, the row goes from
                // 5 to 8 and corner 4 is free again.
                if (row.no > 0) taken[row.no - 1] = false;
                row.no = static_cast<int>(j) + 1;
                taken[j] = true;
                best = distance[j];
            }
        }
    }
    // Rows that describe one vertex (the end of one edge and the start of the next) keep the first
    // mark; only marked rows can lose theirs.
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (positions[i].no > 0) marked.push_back(i);
    for (std::size_t x = 0; x < marked.size(); ++x)
        for (std::size_t y = x + 1; y < marked.size(); ++y) {
            // These are references into positions, so a number cleared below is seen by later
            // comparisons. A cleared row removes no others: with kyori at 1000, 1000.0008 and
            // 1000.0016 and the rest equal, the first clears the second, and the third stays
            // because it differs from the first by 0.0016.
            const TTateiti &a = positions[marked[x]], &b = positions[marked[y]];
            if (a.no > 0 && b.no > 0 && std::fabs(a.kyori - b.kyori) < kSameRow &&
                std::fabs(a.takasa - b.takasa) < kSameRow && std::fabs(a.houido - b.houido) < kSameRow &&
                std::fabs(a.miagedo - b.miagedo) < kSameRow)
                positions[marked[y]].no = 0;
        }
    for (const TTateiti& row : positions) {
        if (row.no <= 0) continue;
        const TAcadPoint p = PlacedMapPoint(corners[row.no - 1], rotation, placement);
        space.AddCircle(p, 0.01 * m.R)->SetLayer(layer);
        // The offset is added after the placement turn, so the label stands to the right of its
        // circle whatever the map's rotation.
        auto text = space.AddText("[" + std::to_string(row.no) + "]", {p.x + 0.02 * m.R, p.y, 0}, 0.03 * m.R);
        text->SetScaleFactor(0.8);
        text->SetLayer(layer);
    }
}

// One triangle of a chord as drawn on the map: far end F, near end N, the height's foot on O-F.
struct DrawnTriangle {
    TAcadPoint F, N, foot;
};

// Returns false for a chord that TriangleRow gives no row for, which keeps the drawn triangles in
// step with the rows of figures. Only that verdict is used here; the row itself is dropped.
bool TriangleGeometry(TAcadPoint a, TAcadPoint b, DrawnTriangle& t) {
    TSansya row;
    if (!sky_steps::TriangleRow(a, b, row)) return false;
    t.F = a, t.N = b;
    // F must be the end farther from the centre, as the height is dropped from N onto O-F. At
    // equal distances a stays F.
    if (Distance2D(kCentre, b) > Distance2D(kCentre, a)) std::swap(t.F, t.N);
    // q only gives the direction of the height: it lies at a right angle to O-F as seen from N, so
    // the line N-q meets O-F in the foot.
    const TAcadPoint q = PolarPoint(t.N, static_cast<double>(Angle2D(kCentre, t.F) + kPi / 2), 100);
    return IntersectSegments(kCentre, t.F, t.N, q, false, t.foot);
}

// The chosen method's triangles of every part, in row order, as GetTenkuRitu formed them.
std::vector<DrawnTriangle> Triangles(const SkyFactors& f, const SkyCover& cover, const MapSizes& m, int method) {
    std::vector<DrawnTriangle> out;
    const long double t = m.R * kRimTolerance;
    for (const SkyPart& part : f.parts)
        for (std::size_t k = 0; k + 1 < part.path.size(); ++k) {
            TAcadPoint a = part.path[k], b = part.path[k + 1];
            // Works on local copies of the chord's ends, so the path in the factors stays as
            // measured and the next chord starts from the unpushed point.
            if (method == 2) sky_steps::PushOut(a, b, cover, t);
            DrawnTriangle d;
            if (TriangleGeometry(a, b, d)) out.push_back(d);
        }
    return out;
}

void DrawTriangles(host::IBlock& space, const std::vector<DrawnTriangle>& triangles, const std::vector<TSansya>& rows,
                   const MapSizes& m, double rotation, TAcadPoint placement, const std::string& layer) {
    const auto place = [&](TAcadPoint p) { return PlacedMapPoint(p, rotation, placement); };
    // Triangle i takes its number from row i, so both lists must have been built in the same part
    // and chord order.
    for (std::size_t i = 0; i < triangles.size() && i < rows.size(); ++i) {
        const DrawnTriangle& d = triangles[i];
        // The number sits the triangle's height towards the centre from the middle of the height line.
        const TAcadPoint M = ScalePoint(AddPoints(d.N, d.foot), 0.5L);
        // With F (100, 0), N (60, 40) and foot (60, 0), M is (60, 20) and the height 40, so the
        // label lies on the line from M to the centre, about 23 from the centre.
        const TAcadPoint L = place(PolarPoint(M, static_cast<double>(Angle2D(M, kCentre)), Distance2D(d.N, d.foot)));
        space.AddCircle(L, 0.02 * m.R)->SetLayer(layer);
        AlignedText(space, std::to_string(rows[i].no), L, 0.02 * m.R, 1, 2)->SetLayer(layer);
        const TAcadPoint lines[4][2] = {{d.N, d.foot}, {d.N, d.F}, {kCentre, d.F}, {kCentre, d.N}};
        for (const auto& l : lines) space.AddLine(place(l[0]), place(l[1]))->SetLayer(layer);
    }
}

// The area table block: one band per triangle under a header band, the total, and the sector,
// projected-area and sky-factor arithmetic below the grid.
std::string BuildAreaTable(host::IApplication& app, const SkyMapRequest& request, const SkyMapTexts& texts,
                           const SkyAnnotation& a, double C) {
    // The block's origin is the table's top left corner and rows run downwards in steps of P.
    // Lengths in the rows are in drawing units and are divided by the scale; areas are printed as
    // they come.
    const MapSizes m(request);
    const double P = m.P, T = m.T;
    const std::string& layer = request.layers.sky_triangles;
    auto block = host::AddNumberedBlock(app, kSkyMapBlockPrefix);
    const int n = static_cast<int>(a.rows.size()), h = n - 1;
    // One header band, n rows and the total make n + 2 bands, hence n + 3 lines: three triangles
    // give lines from 0 to -5P.
    for (int k = 0; k <= n + 2; ++k) block->AddLine({0, -k * P, 0}, {16 * P, -k * P, 0})->SetLayer(layer);
    for (int i = 0; i <= 4; ++i) {
        // The two inner dividers stop above the total band, so that its label can run across the
        // columns.
        const int bottom = i == 1 || i == 2 ? n + 1 : n + 2;
        block->AddLine({4 * i * P, 0, 0}, {4 * i * P, -bottom * P, 0})->SetLayer(layer);
    }
    // Positions are given in row pitches, so a y ending in .5 is the middle of a band.
    const auto put = [&](const std::string& text, double x, double y, int align) {
        AlignedText(*block, text, {x * P, y * P, 0}, T, align, 2)->SetLayer(layer);
    };
    // AutoCAD shows %%d as a degree sign. A positive y puts these lines above the grid.
    put("目盛間隔 " + texts.mark_step + "%%d", 1, 3.5, 0);
    put("正射影　測定面高さ = " + FormatFixed(texts.plane_metres, 3) + " m", 1, 2.5, 0);
    put("天空図半径(R) = " + FormatFixed(m.R / m.scale, 3) + "(図寸mm)", 1, 1.5, 0);
    put("三斜計算　最大分割角 = 10%%d", 1, 0.5, 0);
    put("三角形No.", 2, -0.5, 1);
    put("底辺(mm)", 7, -0.5, 2);
    put("高さ(mm)", 11, -0.5, 2);
    put("面積(mm2)", 15.5, -0.5, 2);
    for (int l = 0; l <= h; ++l) {
        const TSansya& r = a.rows[l];
        // Row 0 is centred at -1.5, just under the header band.
        const double y = -(l + 1.5);
        put(std::to_string(r.no), 2, y, 1);
        put(FormatFixed(r.teihen / m.scale, 5), 7.5, y, 2);
        put(FormatFixed(r.takasa / m.scale, 5), 11.5, y, 2);
        put(FormatFixed(r.menseki, 3), 15.5, y, 2);
    }
    put("三斜面積合計", 1, -(h + 2.5), 0);
    put(FormatFixed(a.sum, 3), 15.5, -(h + 2.5), 2);
    // The first line under the grid: for three triangles h is 2 and y is -5.5, while the grid ends
    // at -5.
    put("扇形面積 (扇形中心角 = " + FormatFixed(a.sector_deg, 3) + "%%d)", 0.5, -(h + 3.5), 0);
    put(FormatFixed(a.sector_area, 3), 15.5, -(h + 3.5), 2);
    put("扇形面積 - 三斜面積合計 = 水平円射影面積", 0.5, -(h + 4.5), 0);
    put(FormatFixed(a.sector_area - a.sum, 3), 15.5, -(h + 4.5), 2);
    put("天空図円面積", 0.5, -(h + 5.5), 0);
    put(FormatFixed(C, 3), 15.5, -(h + 5.5), 2);
    put("三斜計算　　天空率", 0.5, -(h + 6.5), 0);
    // Spells out the sum with the printed areas, but the result is the factor InsertLineEnt took
    // from the measurement; it is not computed again from the rounded figures.
    put("(" + FormatFixed(C, 3) + " - " + FormatFixed(a.sector_area - a.sum, 3) + " ) / " + FormatFixed(C, 3) +
            " * 100 = " + FormatFixed(a.factor, 3) + "%",
        0.5, -(h + 7.5), 0);
    return block->Name();
}

}  // namespace

// The turn is about the map centre and must come before the move, or the map would swing around
// the drawing's origin. The height is dropped to 0.
TAcadPoint PlacedMapPoint(TAcadPoint p, double rotation_degrees, TAcadPoint placement) {
    // Without a rotation the trip through angle and distance is skipped, so the coordinates pick
    // up no rounding from it.
    if (rotation_degrees != 0)
        p = PolarPoint(kCentre, static_cast<double>(Angle2D(kCentre, p)) + Radians(rotation_degrees),
                       Distance2D(kCentre, p));
    return {p.x + placement.x, p.y + placement.y, 0};
}

double ShownAzimuth(double houido, double north_degrees) {
    double a = 90 - north_degrees + houido;
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
    // With north at 0, houido 200 gives 290 and is shown as -70, while 180 gives exactly 270 and
    // stays.
    if (a > 270) a -= 360;
    // Adding 0.0 turns a negative zero into a plain one, so it cannot be printed with a minus
    // sign.
    return a + 0.0;
}

// Leaves early when nothing is measured above the plane and for method 0; the remaining path
// serves the triangle methods. On each way out the position rows are emptied, so a caller that
// still needs them must keep a copy.
SkyAnnotation InsertLineEnt(host::IApplication& app, const SkyMapRequest& request, const SkyAnnotationOptions& o,
                            const SkyCover& cover, std::vector<TTateiti>& positions, TAcadPoint placement,
                            const SkyTablePlacer& place) {
    SkyAnnotation a;
    const MapSizes m(request);
    const OutputLayers& layers = request.layers;
    for (const std::string* layer : {&layers.sky_map, &layers.sky_hatch, &layers.sky_triangles, &layers.sky_positions})
        host::EnsureLayer(app, *layer);
    // A copy, because the placement has to be set for the measurement while the request stays
    // unchanged.
    SkyInput in = request.in;
    in.placement = placement;
    a.factors = GetTenkuRitu(cover, in);
    const double C = a.factors.circle_area;
    if (a.factors.failure != SkyFailure::kSkyMeasured) {
        // Nothing above the plane: the whole sky is open, and the map says so in its figures.
        a.factor = 100;
        // This case is settled before the method is looked at, so method 0 also gets the result
        // texts and 100 percent here.
        a.measured = true;
        DrawSkyResultTexts(app, request, placement, o.texts, C, 0, a.factor);
        positions.clear();
        return a;
    }
    auto space = app.ActiveDocument()->ModelSpace();
    const double rho = o.rotation_degrees;
    DrawHatch(*space, cover, m, o.hatch_step, rho, placement, layers.sky_hatch, a.hatch_lines);

    if (o.method == 0) {
        // Only the area is returned for this method: measured stays false and factor stays 0, and
        // no result texts or tables are made.
        a.menseki = MeasureOutlineArea(app, layers.sky_map, cover.Rings(), placement);
        positions.clear();
        return a;
    }

    // Needs the corners that GetTenkuRitu returned, and must run before DrawTateiti, which drops
    // rows without a number.
    if (o.tables && o.position_table)
        MarkPositions(*space, positions, a.factors.corners, m, request.in.north, rho, placement, layers.sky_positions);

    for (const SkyPart& part : a.factors.parts) {
        // Any method other than 2 takes the inscribed rows, matching Triangles, which pushes
        // chords out only for 2.
        const std::vector<TSansya>& rows = o.method == 2 ? part.gaisetu : part.naisetu;
        a.rows.insert(a.rows.end(), rows.begin(), rows.end());
        a.sector_deg += part.sector_deg;
        a.sector_area += part.sector_area;
    }
    // Numbered from 1 in drawing order, whatever numbers the other method took.
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        // Must be done before DrawTriangles and BuildAreaTable, since both print this number and
        // the reader matches map to table by it.
        a.rows[i].no = static_cast<int>(i) + 1;
        a.sum += a.rows[i].menseki;
    }
    if (o.tables && o.area_table)
        DrawTriangles(*space, Triangles(a.factors, cover, m, o.method), a.rows, m, rho, placement,
                      layers.sky_triangles);

    // The figure the list gives for this method.
    a.factor = o.method == 2 ? a.factors.gaisetu : a.factors.naisetu;
    a.measured = true;
    // The sectors less the triangles are the projected area, the same difference the area table
    // prints.
    DrawSkyResultTexts(app, request, placement, o.texts, C, a.sector_area - a.sum, a.factor);

    if (o.tables) {
        if (!o.area_table) {
            if (o.position_table && !positions.empty()) DrawTateiti(app, request, o.texts, positions, place);
        } else if (!a.rows.empty()) {
            // The area table is offered first. The placer's answer is not used, so the position
            // table follows even when this one was not placed. If an area table is wanted but
            // there are no triangle rows, neither table is built.
            place(BuildAreaTable(app, request, o.texts, a, C), "求積表");
            if (o.position_table) DrawTateiti(app, request, o.texts, positions, place);
        }
    }
    positions.clear();
    return a;
}

std::string DrawTateiti(host::IApplication& app, const SkyMapRequest& request, const SkyMapTexts& texts,
                        std::vector<TTateiti>& positions, const SkyTablePlacer& place) {
    std::vector<TTateiti> rows;
    // The marked rows are copied out before the caller's list is emptied, which happens even when
    // none is marked.
    for (const TTateiti& r : positions)
        if (r.no > 0) rows.push_back(r);
    positions.clear();
    if (rows.empty()) return "";
    // Mark numbers are corner numbers, so the sorted list may have gaps, such as 2, 5, 9.
    std::stable_sort(rows.begin(), rows.end(), [](const TTateiti& a, const TTateiti& b) { return a.no < b.no; });

    const MapSizes m(request);
    const double P = m.P, T = m.T;
    const std::string& layer = request.layers.sky_positions;
    host::EnsureLayer(app, layer);
    auto block = host::AddNumberedBlock(app, kSkyMapBlockPrefix);
    const int K = static_cast<int>(rows.size());
    for (int k = 0; k <= K + 3; ++k)
        if (k != 2) block->AddLine({k == 1 ? 3 * P : 0, -k * P, 0}, {18 * P, -k * P, 0})->SetLayer(layer);
    for (int i = 0; i <= 6; ++i) {
        // These dividers start below the first band, so that its two group headings span the
        // columns from 3P to 9P and from 9P to 18P.
        const double top = i == 2 || i == 4 || i == 5 ? -P : 0;
        block->AddLine({3 * i * P, top, 0}, {3 * i * P, -(K + 3) * P, 0})->SetLayer(layer);
    }
    // A width of 0.8 means the text is left as AlignedText made it; only another value is set, to
    // narrow longer entries.
    const auto put = [&](const std::string& text, double x, double y, int align, double width = 0.8) {
        auto t = AlignedText(*block, text, {x * P, y * P, 0}, T, align, 2);
        if (width != 0.8) t->SetScaleFactor(width);
        t->SetLayer(layer);
    };
    put("目盛間隔 " + texts.mark_step + "%%d", 4, 3.5, 0);
    put("正射影　測定面高さ = " + FormatFixed(texts.plane_metres, 3) + " m", 4, 2.5, 0);
    put("天空図半径(R) = " + FormatFixed(m.R / m.scale, 3) + " (図寸mm)", 4, 1.5, 0);
    put("建物位置確認表", 4, 0.5, 0);
    put("位置", 1.5, -1.0, 1);
    put("No.", 1.5, -2.0, 1);
    put("配置図", 6, -0.5, 1);
    put("距離", 4.5, -1.5, 1);
    put("高さ", 7.5, -1.5, 1);
    put("(実寸m)", 4.5, -2.5, 1);
    put("(実寸m)", 7.5, -2.5, 1);
    put("天空図", 13.5, -0.5, 1);
    put("方位角", 10.5, -1.5, 1);
    put("仰角:h", 13.5, -1.5, 1);
    put("R*cos(h)", 16.5, -1.5, 1, 0.75);
    put("(%%d)", 10.5, -2.5, 1);
    put("(%%d)", 13.5, -2.5, 1);
    put("(図寸mm)", 16.5, -2.5, 1);
    for (int l = 0; l < K; ++l) {
        const TTateiti& r = rows[l];
        const double y = -(l + 3.5);
        put("[" + std::to_string(r.no) + "]", 1.5, y, 1);
        // kyori and takasa are real millimetres shown in metres, 12345 as 12.345, whereas rcosh is
        // a length on the map and is divided by the scale.
        put(FormatFixed(r.kyori / 1000, 3), 5.75, y, 2);
        put(FormatFixed(r.takasa / 1000, 3), 8.75, y, 2);
        put(FormatFixed(ShownAzimuth(r.houido, request.in.north), 3), 11.75, y, 2, 0.75);
        put(FormatFixed(r.miagedo, 3), 14.75, y, 2);
        put(FormatFixed(r.rcosh / m.scale, 3), 17.75, y, 2);
    }
    const std::string name = block->Name();
    place(name, "位置表");
    // The name is returned whether or not the placer put the block into the drawing.
    return name;
}

}  // namespace velsorn
