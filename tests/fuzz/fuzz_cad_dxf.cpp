// The CAD's DXF loader on any bytes: it reads them or refuses them with DxfFileError, and what it
// reads is written and read back to the same drawing text, handles aside (a save that the loader
// refuses, or that changes on a second round, is a fault). Then the building is acquired from
// what was read as a user's "select all" would, and one hourly moment and one sky point are
// computed on it: a run beyond the work budget is a finding like a crash.
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "core/building_model.h"
#include "core/limits.h"
#include "core/outline.h"
#include "host/acquisition.h"
#include "sky/sky_points.h"
#include "sun/shadow.h"
#include "sun/sun.h"
#include "tests/dxf_without_handles.h"

using namespace velsorn;
using namespace velsorn::cad;

namespace {

// Small inputs make small buildings; the budget is far beyond what one of them should need (the
// largest sample, 30 KB, takes a quarter of it under the sanitizers). It is counted in processor
// time so that a busy machine does not turn an ordinary input into a finding.
constexpr std::size_t kMostEdges = 2000;
constexpr double kBudgetSeconds = 2.0;
// Five times the edge length of the largest sample.
constexpr long double kMostSkyEdgeLength = 2e7;

double ProcessorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool Finite(const std::vector<TLineEnt>& edges) {
    for (const TLineEnt& e : edges)
        for (const TAcadPoint& p : {e.st, e.ed})
            for (const long double v : {p.x, p.y, p.z})
                if (!(std::fabs(v) <= kMaxBuildingCoordinate)) return false;
    return true;
}

void MomentAndSkyPoint(const std::vector<TLineEnt>& edges) {
    SiteConditions site;
    SunValues sun;
    PrepareSun(site, sun);
    OutlineWorkspace ws;
    std::atomic<bool> active{true};
    BuildShadowSegments(ws, edges, sun, 12.0, site.plane_height, active, SilentFeedback());
    TraceShadowOutlines(ws, 12.0, active, SilentFeedback(), [] {});
    // A sky point projects one point every 250 drawing units along each edge: buildings with tens of
    // kilometres of edges are refused by its bounds (tests/sky/data/vertex_*_out.dxf), but reaching
    // the refusal takes over a second under the sanitizers, so they get the moment only.
    long double length = 0;
    for (const TLineEnt& e : edges) length += std::hypot(e.ed.x - e.st.x, e.ed.y - e.st.y, e.ed.z - e.st.z);
    if (length <= kMostSkyEdgeLength) {
        SkyInput in;
        in.point = {edges[0].st.x + 1000, edges[0].st.y - 1000, 0};
        OutlineWorkspace sky;
        MeasureSkyPoint(edges, in, sky);
    }
}

void ComputeOnBuilding(Drawing drawing) {
    auto app = std::make_shared<CadApplication>();
    app->OpenDrawing(std::move(drawing), "fuzz.dxf");
    auto doc = app->ActiveDocument();
    auto set = doc->SelectionSets()->Add(host::kBuildingSelectionSet);
    EntityLists lists;
    std::vector<TLineEnt> edges;
    try {
        set->Select(host::SelectMode::All, {}, {});
        host::ReadSelectedEntities(*set, lists);
    } catch (const host::HostError&) {
        return;
    }
    // Making the edges counts too: curves of a drawing become chords, as many as their angles say.
    const double start = ProcessorSeconds();
    edges = lists.lines;
    BuildBuildingModel(lists, edges);
    // The window refuses these before any computation.
    if (!edges.empty() && edges.size() <= kMostEdges && Finite(edges)) MomentAndSkyPoint(edges);
    if (ProcessorSeconds() - start > kBudgetSeconds) {
        std::fprintf(stderr, "the building model, one moment and one sky point of %zu edges took more than %.0f s\n",
                     edges.size(), kBudgetSeconds);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Drawing drawing;
    try {
        ParseDxf(text, "fuzz.dxf", drawing);
    } catch (const DxfFileError&) {
        return 0;
    }
    const std::string first = FormatDxf(drawing);
    Drawing again;
    try {
        ParseDxf(first, "saved.dxf", again);
    } catch (const DxfFileError&) {
        std::abort();  // we wrote a file we cannot read
    }
    if (WithoutHandles(FormatDxf(again)) != WithoutHandles(first)) std::abort();  // a second round changed it
    ComputeOnBuilding(std::move(drawing));
    return 0;
}
