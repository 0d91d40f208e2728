// Measurement of many points side by side. A shared counter hands out the points; every result
// lands in its own slot, so the order of the results never depends on the threads.
#include "sky/sky_points.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "core/usable_cpus.h"

namespace velsorn {

namespace {

// The measurement of one point from the edge list of its plane.
SkyPointResult MeasureOnEdges(const SkyEdges& skyEdges, const SkyInput& in, OutlineWorkspace& ws) {
    SkyPointResult r;
    SkyProjection projection;
    GetTenkuLineOfEdges(skyEdges, in, ws, projection);
    r.factors = GetTenkuRitu(projection.cover, in);
    // Only the rings outlive the point: the chords and stretches go with the projection.
    r.outline = projection.cover.Rings();
    ws.ChainLines.clear();
    ws.ChainLines.shrink_to_fit();
    return r;
}

}  // namespace

SkyPointResult MeasureSkyPoint(const std::vector<TLineEnt>& building, const SkyInput& in, OutlineWorkspace& ws) {
    return MeasureOnEdges(PrepareSkyEdges(building, in.plane), in, ws);
}

unsigned SkyThreads() { return UsableCpus(); }

std::vector<SkyPointResult> MeasureSkyPoints(const std::vector<TLineEnt>& building, const std::vector<SkyInput>& inputs,
                                             unsigned threads, const std::function<void(std::size_t)>& progress) {
    std::vector<SkyPointResult> results(inputs.size());
    // The edge list depends on the plane only: built once for each plane the points lie on.
    std::vector<long double> planes;
    std::vector<SkyEdges> edges;
    std::vector<std::size_t> edgesOf(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto known = std::find(planes.begin(), planes.end(), inputs[i].plane);
        edgesOf[i] = static_cast<std::size_t>(known - planes.begin());
        if (known != planes.end()) continue;
        planes.push_back(inputs[i].plane);
        edges.push_back(PrepareSkyEdges(building, inputs[i].plane));
    }
    std::atomic<std::size_t> next{0}, done{0};
    // What a point throws (memory running out) ends every thread's work and reaches the caller,
    // instead of ending the program from a helper thread.
    std::mutex failedLock;
    std::exception_ptr failed;
    const auto work = [&](bool caller) {
        try {
            OutlineWorkspace ws;
            for (std::size_t i = next++; i < inputs.size(); i = next++) {
                results[i] = MeasureOnEdges(edges[edgesOf[i]], inputs[i], ws);
                const std::size_t finished = ++done;
                if (caller && progress) progress(finished);
            }
        } catch (...) {
            next = inputs.size();
            const std::lock_guard<std::mutex> lock(failedLock);
            if (!failed) failed = std::current_exception();
        }
    };
    const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, inputs.size());
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work, false);
    work(true);
    for (std::thread& t : pool) t.join();
    if (failed) std::rethrow_exception(failed);
    if (progress) progress(done);
    return results;
}

}  // namespace velsorn
