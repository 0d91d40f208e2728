#include "sky/sky_map.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "core/geometry.h"
#include "core/usable_cpus.h"
#include "sky/sky_factor.h"

namespace velsorn {
namespace {

constexpr TAcadPoint kOrigin{0, 0, 0};

// x, y pairs of a point list, for one light-weight polyline.
std::vector<double> PlanCoordinates(const std::vector<TAcadPoint>& points) {
    std::vector<double> xy;
    xy.reserve(points.size() * 2);
    for (const TAcadPoint& p : points) {
        xy.push_back(static_cast<double>(p.x));
        xy.push_back(static_cast<double>(p.y));
    }
    return xy;
}

}  // namespace

host::Ref<host::IText> AlignedText(host::IBlock& space, const std::string& text, TAcadPoint at, double height,
                                   int horizontal, int vertical) {
    auto t = space.AddText(text, at, height);
    t->SetScaleFactor(0.8);
    t->SetHorizontalAlignment(horizontal);
    t->SetVerticalAlignment(vertical);
    // `at` serves as insertion point and alignment point alike, so the text sits at `at` whichever
    // alignment was chosen.
    t->SetTextAlignmentPoint(at);
    return t;
}

namespace {

// T is the letter height in drawing units. Ticks reach 0.8 T beyond the circle and letters start
// at T, so with R = 100 and T = 3 they end at 102.4 and start at 103 and do not touch.
void DrawFrame(host::IBlock& block, double R, double T, const std::string& layer) {
    block.AddCircle(kOrigin, R)->SetLayer(layer);
    const double tick = 0.8 * T;
    const TAcadPoint ticks[4][2] = {{{0, R, 0}, {0, R + tick, 0}},
                                    {{0, -R, 0}, {0, -R - tick, 0}},
                                    {{R, 0, 0}, {R + tick, 0, 0}},
                                    {{-R, 0, 0}, {-R - tick, 0, 0}}};
    for (const auto& t : ticks) block.AddLine(t[0], t[1])->SetLayer(layer);
    struct Letter {
        const char* text;
        TAcadPoint at;
        double rotation;
    };
    // The rotations turn the top of each letter away from the centre. With bottom alignment, each
    // letter therefore grows outwards from its point and stays clear of the circle.
    const Letter letters[] = {{"N", {0, R + T, 0}, 0},
                              {"W", {-R - T, 0, 0}, static_cast<double>(kPi / 2)},
                              {"E", {R + T, 0, 0}, static_cast<double>(3 * kPi / 2)},
                              {"S", {0, -R - T, 0}, static_cast<double>(kPi)}};
    for (const Letter& l : letters) {
        auto t = AlignedText(block, l.text, l.at, 0.8 * T, 1, 1);
        t->SetRotation(l.rotation);
        t->SetLayer(layer);
    }
}

// Radial lines every v degrees and elevation circles every v degrees of elevation; every third
// one solid so the marks can be counted at a glance.
void DrawScaleMarks(host::IBlock& block, double R, double v, const std::string& layer) {
    // Written as a negation so that NaN is turned away too; a zero step would divide by zero
    // below.
    if (!(v > 0)) return;
    // 359 instead of 360 keeps a line at 360 degrees from being drawn over the one at 0: v = 10
    // gives c = 0 to 35, the last at 350 degrees.
    const int radials = static_cast<int>(std::trunc(359 / v));
    for (int c = 0; c <= radials; ++c) {
        auto line = block.AddLine(kOrigin, PolarPoint(kOrigin, c * v * kPi / 180, R));
        line->SetLayer(layer);
        if (c % 3 != 0) line->SetLinetype(host::kHiddenLinetype);
    }
    const int circles = static_cast<int>(std::trunc(89 / v)) - 1;
    for (int Y = 1; Y <= circles; ++Y) {
        // Y counts down from the zenith, and a point at elevation h lies R cos h from the centre.
        // With v = 10, Y = 1 is elevation 80 and radius 0.174 R.
        auto circle = block.AddCircle(kOrigin, R * std::cos((90 - Y * v) * kPi / 180));
        circle->SetLayer(layer);
        if (Y % 3 != 0) circle->SetLinetype(host::kHiddenLinetype);
    }
}

}  // namespace

SkyInput SkyInputFor(const SiteConditions& site, int typ, TAcadPoint point, long double plane) {
    SkyInput in;
    in.point = point;
    in.plane = plane;
    in.north = site.true_north_degrees;
    in.scale = site.scale;
    in.radius = (typ == 1 ? site.map_b : site.map_a).radius;
    return in;
}

SkyMapRequest SkyMapRequestFor(const SiteConditions& site, int typ, TAcadPoint point, long double plane) {
    const SkyMapStyle& style = typ == 1 ? site.map_b : site.map_a;
    SkyMapRequest r;
    r.in = SkyInputFor(site, typ, point, plane);
    r.text_height = style.text_height;
    r.mark_step = style.mark_step;
    r.layers = site.layers;
    return r;
}

namespace {

bool SameEdge(const TLineEnt& a, const TLineEnt& b) {
    return a.id == b.id && a.st == b.st && a.ed == b.ed && a.atumi == b.atumi && a.code210 == b.code210;
}

bool SameInput(const SkyInput& a, const SkyInput& b) {
    return a.point == b.point && a.plane == b.plane && a.north == b.north && a.scale == b.scale && a.radius == b.radius;
}

// A run of edges projected for drawing: each polyline's x, y pairs one after the other (`ends`
// tells where each stops), the position rows of the run numbered from its first segment, and
// how many segments the run has.
struct ProjectedRun {
    std::vector<double> xy;
    std::vector<std::size_t> ends;
    std::vector<TTateiti> rows;
    std::size_t segments = 0;
};

void ProjectRun(const std::vector<TLineEnt>& edges, std::size_t from, std::size_t to, const SkyInput& in,
                ProjectedRun& run) {
    std::vector<TLineEnt> segments;
    SkyProjection edge;
    for (std::size_t j = from; j < to; ++j) {
        const TLineEnt& e = edges[j];
        if (e.id < 0) continue;
        segments.clear();
        edge.edge_points.clear();
        edge.positions.clear();
        sky_steps::ProjectEdge(e, in, segments, &edge);
        for (TTateiti row : edge.positions) {
            row.no += static_cast<int>(run.segments);
            run.rows.push_back(row);
        }
        run.segments += segments.size();
        for (const std::vector<TAcadPoint>& points : edge.edge_points) {
            if (points.size() < 2) continue;
            for (const TAcadPoint& p : points) {
                run.xy.push_back(static_cast<double>(p.x));
                run.xy.push_back(static_cast<double>(p.y));
            }
            run.ends.push_back(run.xy.size());
        }
    }
}

std::size_t RunCount(std::size_t edges, unsigned threads) {
    return std::max<std::size_t>(1, std::min<std::size_t>(edges / 64, 4 * std::max(threads, 1u)));
}

// Every projected edge (above the plane) as one polyline of its subdivided points, turned north
// up, in the order of the edges; the position rows of their ends go to `positions`.
void DrawProjectedEdges(host::IBlock& block, std::vector<ProjectedRun>& runs, const std::string& layer,
                        std::vector<TTateiti>& positions) {
    std::size_t before = 0;  // the segments of the runs before: a row's number counts them
    std::vector<double> xy;
    for (ProjectedRun& run : runs) {
        for (TTateiti row : run.rows) {
            row.no += static_cast<int>(before);
            positions.push_back(row);
        }
        before += run.segments;
        std::size_t start = 0;
        for (const std::size_t end : run.ends) {
            xy.assign(run.xy.begin() + static_cast<std::ptrdiff_t>(start),
                      run.xy.begin() + static_cast<std::ptrdiff_t>(end));
            block.AddLightWeightPolyline(xy)->SetLayer(layer);
            start = end;
        }
        run = {};  // each run's values go once they are in the block
    }
}

}  // namespace

// The edges are projected in runs taken in turn by whichever thread is free (the points are
// independent); the covered region is found by the first thread to come to it. The block is
// then written from the runs, in edge order, on the calling thread.
struct SkyMapShare::Projection {
    SkyInput in;
    std::shared_ptr<const SkyEdges> edges;
    std::vector<ProjectedRun> runs;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> coverTaken{false};
    SkyProjection projection;  // the covered region
    std::mutex failedLock;
    std::exception_ptr failed;
    std::vector<std::thread> helpers;

    Projection(const SkyInput& i, std::shared_ptr<const SkyEdges> e, unsigned threads)
        : in(i), edges(std::move(e)), runs(RunCount(edges->edges.size(), threads)) {}
    ~Projection() { Stop(); }

    void Failed() {
        next = runs.size();
        const std::lock_guard<std::mutex> lock(failedLock);
        if (!failed) failed = std::current_exception();
    }
    void ProjectRuns() {
        try {
            const std::size_t n = edges->edges.size();
            for (std::size_t r = next++; r < runs.size(); r = next++)
                ProjectRun(edges->edges, n * r / runs.size(), n * (r + 1) / runs.size(), in, runs[r]);
        } catch (...) {
            Failed();
        }
    }
    void Cover(OutlineWorkspace& ws) {
        if (coverTaken.exchange(true)) return;
        try {
            GetTenkuLineOfEdges(*edges, in, ws, projection);
        } catch (...) {
            Failed();
        }
    }
    // Helpers that project runs and, with `cover`, then find the region if no one has begun to.
    void Start(unsigned count, bool cover) {
        for (unsigned t = 0; t < count; ++t)
            helpers.emplace_back([this, cover] {
                ProjectRuns();
                if (cover) {
                    OutlineWorkspace own;
                    Cover(own);
                }
            });
    }
    // Everything done, with this thread's help; what a helper threw is thrown here.
    void Finish(OutlineWorkspace& ws) {
        Cover(ws);
        ProjectRuns();
        for (std::thread& t : helpers) t.join();
        helpers.clear();
        if (failed) std::rethrow_exception(failed);
    }
    void Stop() {
        next = runs.size();
        for (std::thread& t : helpers) t.join();
        helpers.clear();
    }
};

SkyMapShare::SkyMapShare() = default;
SkyMapShare::~SkyMapShare() { StopAhead(); }

void SkyMapShare::Hold(const std::vector<TLineEnt>& building) {
    if (building.size() == building_.size() &&
        std::equal(building.begin(), building.end(), building_.begin(), SameEdge))
        return;
    // The map asked for next is drawn on whatever building comes then.
    std::optional<SkyMapRequest> next = std::move(next_);
    Clear();
    next_ = std::move(next);
    building_ = building;
}

std::shared_ptr<const SkyEdges> SkyMapShare::Edges(const std::vector<TLineEnt>& building, long double plane) {
    Hold(building);
    if (!edges_ || edges_->plane != plane) {
        edges_.reset();  // the old list goes before the new one is made (unless a map still uses it)
        edges_ = std::make_shared<const SkyEdges>(PrepareSkyEdges(building, plane));
    }
    return edges_;
}

void SkyMapShare::DrawNext(const SkyMapRequest& request) { next_ = request; }

void SkyMapShare::StopAhead() {
    next_.reset();
    ahead_.reset();  // its helpers are ended and joined
}

std::shared_ptr<SkyMapShare::Projection> SkyMapShare::TakeAhead(const std::vector<TLineEnt>& building,
                                                                const SkyInput& in) {
    Hold(building);
    std::shared_ptr<Projection> ahead = std::move(ahead_);
    if (ahead && SameInput(ahead->in, in)) return ahead;
    return nullptr;
}

void SkyMapShare::StartAhead(const std::vector<TLineEnt>& building, unsigned threads) {
    if (!next_) return;
    const SkyInput in = next_->in;
    next_.reset();
    // On one CPU the map being written would only wait for it.
    if (threads < 2 || building.empty()) return;
    std::shared_ptr<const SkyEdges> edges = Edges(building, in.plane);
    if (edges->projected_points > kMostSkyProjectionPoints) return;  // that map is refused
    ahead_ = std::make_shared<Projection>(in, std::move(edges), threads);
    ahead_->Start(threads - 1, true);
}

void SkyMapShare::Keep(const std::vector<TLineEnt>& building, const SkyInput& in, SkyPointResult measured) {
    Hold(building);
    for (auto& [input, result] : measured_)
        if (SameInput(input, in)) {
            result = std::move(measured);
            return;
        }
    measured_.emplace_back(in, std::move(measured));
}

std::optional<SkyPointResult> SkyMapShare::Take(const std::vector<TLineEnt>& building, const SkyInput& in) {
    Hold(building);
    for (auto it = measured_.begin(); it != measured_.end(); ++it)
        if (SameInput(it->first, in)) {
            SkyPointResult r = std::move(it->second);
            measured_.erase(it);
            return r;
        }
    return std::nullopt;
}

void SkyMapShare::Clear() {
    StopAhead();
    building_.clear();
    building_.shrink_to_fit();
    edges_.reset();
    measured_.clear();
}

SkyMap MakeTenkuzu(host::IApplication& app, const std::vector<TLineEnt>& BuildingEdges, const SkyMapRequest& request,
                   OutlineWorkspace& ws, SkyMapShare* share) {
    const OutputLayers& layers = request.layers;
    host::EnsureLinetype(app, host::kHiddenLinetype, host::kLinetypeFile);
    for (const std::string* layer :
         {&layers.sky_map, &layers.sky_marks, &layers.sky_hatch, &layers.sky_triangles, &layers.sky_positions})
        host::EnsureLayer(app, *layer);

    SkyMap map;
    ws.ChainLines.clear();
    if (BuildingEdges.empty()) return map;
    const unsigned threads = request.threads > 0 ? request.threads : UsableCpus();
    std::shared_ptr<SkyMapShare::Projection> p = share ? share->TakeAhead(BuildingEdges, request.in) : nullptr;
    const std::shared_ptr<const SkyEdges> edges =
        p       ? p->edges
        : share ? share->Edges(BuildingEdges, request.in.plane)
                : std::make_shared<const SkyEdges>(PrepareSkyEdges(BuildingEdges, request.in.plane));
    // Past the bound no map is drawn: its edges alone would not fit in memory.
    if (edges->projected_points > kMostSkyProjectionPoints) {
        map.projection.refused = TooManySkyPointsMessage(edges->projected_points);
        return map;
    }

    if (!p) {
        p = std::make_shared<SkyMapShare::Projection>(request.in, edges, threads);
        p->Start(threads - 1, false);
    }
    p->Finish(ws);
    ws.ChainLines.clear();
    // The next map is projected while this one goes into the drawing.
    if (share) share->StartAhead(BuildingEdges, threads);
    map.projection = std::move(p->projection);
    // A point whose outline would take too much work gets no map either, only the reason.
    if (!map.projection.refused.empty()) return map;

    auto block = host::AddNumberedBlock(app, kSkyMapBlockPrefix);
    map.block = block->Name();
    const double R = static_cast<double>(request.in.R());
    const double T = request.text_height * request.in.scale;
    DrawFrame(*block, R, T, layers.sky_map);
    DrawScaleMarks(*block, R, request.mark_step, layers.sky_marks);
    DrawProjectedEdges(*block, p->runs, layers.sky_map, map.projection.positions);
    for (const SkyCoverPart& part : map.projection.cover.parts)
        if (part.rim.size() >= 2) block->AddLightWeightPolyline(PlanCoordinates(part.rim))->SetLayer(layers.sky_map);
    return map;
}

// The projection was turned by 90 - north degrees to bring north up; this is the opposite turn. A
// north of 100 gives 10, and 90 gives 0.
double SkyMapRotation(double north_degrees, bool rotate_map) {
    if (!rotate_map || !std::isfinite(north_degrees)) return 0;
    // + 0.0 keeps a negative zero from printing as "-0.000000000000".
    return north_degrees - 90 + 0.0;
}

std::string SkyMapInsertTail(double rotation_degrees) { return " S 1.0 R " + FormatFixed(rotation_degrees, 12); }

host::Placement PlaceSkyMap(host::IApplication& app, const SkyMap& map, double rotation_degrees,
                            const host::WindowHooks& hooks) {
    if (map.block.empty()) return {};
    auto doc = app.ActiveDocument();
    auto block = doc->Database()->Blocks()->Item(map.block);
    return host::PlaceBlockInteractively(app, *doc, *block, "天空図", SkyMapInsertTail(rotation_degrees), hooks);
}

void DrawSkyResultTexts(host::IApplication& app, const SkyMapRequest& request, TAcadPoint placement,
                        const SkyMapTexts& texts, double circle, double projected, double factor) {
    const double R = static_cast<double>(request.in.R());
    const double T = request.text_height * request.in.scale;
    const std::string& layer = request.layers.sky_map;
    host::EnsureLayer(app, layer);  // the layer may have been purged since the map was drawn
    auto space = app.ActiveDocument()->ModelSpace();
    const auto put = [&](const std::string& text, TAcadPoint at, double height, int horizontal) {
        AlignedText(*space, text, at, height, horizontal, 2)->SetLayer(layer);
    };
    static const char* const kMethods[] = {"求積:AREA", "求積:計画", "求積:適合"};
    // An unknown method falls back to the AREA label instead of reading past the array.
    const int method = texts.method >= 0 && texts.method <= 2 ? texts.method : 0;
    // The lines below the map start 1.25 R under its centre and follow at 1.5 T intervals, from y0
    // - T to y0 - 8.5 T.
    const long double x = placement.x, y0 = placement.y - 1.25 * R;
    put(kMethods[method], {placement.x - R, placement.y + 1.25 * R, 0}, 0.75 * T, 0);
    put("目盛間隔 " + texts.mark_step + "%%d", {x, y0 - T, 0}, T, 1);
    // %%d is the CAD text code for the degree sign.
    put("緯度 = " + texts.latitude_degrees + "%%d" + texts.latitude_minutes + "'" + texts.latitude_seconds + "\"",
        {x, y0 - 2.5 * T, 0}, T, 1);
    put("正射影 測定面高さ = " + FormatFixed(texts.plane_metres, 3) + " m", {x, y0 - 4 * T, 0}, T, 1);
    put("水平円射影面積 " + FormatFixed(circle, 3) + " , " + FormatFixed(projected, 3), {x, y0 - 5.5 * T, 0}, T, 1);
    put("天空率 = " + FormatFixed(factor, 3) + "%", {x, y0 - 7 * T, 0}, T, 1);
    put("測定点 " + texts.point_name, {x, y0 - 8.5 * T, 0}, T, 1);
}

double DrawTenkuText(host::IApplication& app, double menseki, const SkyMapRequest& request, TAcadPoint placement,
                     const SkyMapTexts& texts) {
    // The figures of the list: the same rounding of the circle, the area and the factor.
    const double scale = request.in.scale;
    const double R = static_cast<double>(request.in.R());
    const double circle = RoundDecimals((R / scale) * (R / scale) * static_cast<double>(kPi), 3);
    const double projected = RoundDecimals(menseki / (scale * scale), 3);
    const double factor = AreaFactor(menseki, request.in, circle);
    DrawSkyResultTexts(app, request, placement, texts, circle, projected, factor);
    return factor;
}

}  // namespace velsorn
