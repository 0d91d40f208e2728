// Measurement of many points side by side. A shared counter hands out the points; every result
// lands in its own slot, so the order of the results never depends on the threads.
#include "sky/sky_points.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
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
    if (!projection.refused.empty()) {
        r.refused = std::move(projection.refused);
        return r;
    }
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
                                             unsigned threads, const std::function<void(std::size_t)>& progress,
                                             const std::function<void(std::size_t, SkyPointResult&)>& finished) {
    const std::size_t n = inputs.size();
    std::vector<SkyPointResult> results(n);
    // The edge list depends on the plane only: built once for each plane the points lie on.
    std::vector<long double> planes;
    std::vector<SkyEdges> edges;
    std::vector<std::size_t> edgesOf(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto known = std::find(planes.begin(), planes.end(), inputs[i].plane);
        edgesOf[i] = static_cast<std::size_t>(known - planes.begin());
        if (known != planes.end()) continue;
        planes.push_back(inputs[i].plane);
        edges.push_back(PrepareSkyEdges(building, inputs[i].plane));
    }
    const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, n);
    // Points handed out but not yet given to `finished`: a few per thread keep every thread busy.
    const std::size_t window = finished ? 4 * (helpers + 1) : n;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0, done = 0, handed = 0;
    std::vector<char> ready(n, 0);
    // What a point throws (memory running out) ends every thread's work and reaches the caller,
    // instead of ending the program from a helper thread.
    std::exception_ptr failed;
    const auto fail = [&] {
        const std::lock_guard<std::mutex> hold(lock);
        if (!failed) failed = std::current_exception();
        next = n;
        changed.notify_all();
    };
    // Returns how many points are done so far.
    const auto measure = [&](std::size_t i, OutlineWorkspace& ws) {
        SkyPointResult r = MeasureOnEdges(edges[edgesOf[i]], inputs[i], ws);
        const std::lock_guard<std::mutex> hold(lock);
        results[i] = std::move(r);
        ready[i] = 1;
        changed.notify_all();
        return ++done;
    };
    const auto helper = [&] {
        try {
            OutlineWorkspace ws;
            for (;;) {
                std::size_t i;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    changed.wait(hold, [&] { return next >= n || next < handed + window; });
                    if (next >= n) return;
                    i = next++;
                }
                measure(i, ws);
            }
        } catch (...) {
            fail();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(helper);
    // The calling thread measures too, and between its points gives the finished ones on in order.
    try {
        OutlineWorkspace ws;
        for (;;) {
            std::size_t mine = n;
            {
                std::unique_lock<std::mutex> hold(lock);
                if (failed) break;
                if (finished && handed < n && ready[handed]) {
                    const std::size_t i = handed;
                    hold.unlock();
                    finished(i, results[i]);
                    hold.lock();
                    ++handed;
                    changed.notify_all();
                    continue;
                }
                if (next < n && next < handed + window) {
                    mine = next++;
                } else if (finished && handed < n) {
                    // Waiting for a helper's point: the user interface is kept alive meanwhile.
                    if (!changed.wait_for(hold, std::chrono::milliseconds(50),
                                          [&] { return failed || ready[handed]; }) &&
                        progress) {
                        const std::size_t so_far = done;
                        hold.unlock();
                        progress(so_far);
                    }
                    continue;
                } else {
                    break;
                }
            }
            const std::size_t so_far = measure(mine, ws);
            if (progress) progress(so_far);
        }
    } catch (...) {
        fail();
    }
    for (std::thread& t : pool) t.join();
    if (failed) std::rethrow_exception(failed);
    if (progress) progress(done);
    return results;
}

}  // namespace velsorn
