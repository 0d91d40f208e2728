// Measurement of many points side by side. A shared counter hands out the points; every result
// lands in its own slot, so the order of the results never depends on the threads.
#include "sky/sky_points.h"

#include <atomic>
#include <thread>

namespace velsorn {

SkyPointResult MeasureSkyPoint(const std::vector<TLineEnt>& building, const SkyInput& in, OutlineWorkspace& ws) {
    SkyPointResult r;
    SkyProjection projection;
    r.traced = GetTenkuLine(building, in, ws, projection);
    if (!r.traced) return r;
    r.factors = GetTenkuRitu(projection.outline, in);
    r.outline = std::move(projection.outline);
    ws.ChainLines.clear();
    return r;
}

unsigned SkyThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

std::vector<SkyPointResult> MeasureSkyPoints(const std::vector<TLineEnt>& building,
                                             const std::vector<SkyInput>& inputs, unsigned threads,
                                             const std::function<void(std::size_t)>& progress) {
    std::vector<SkyPointResult> results(inputs.size());
    std::atomic<std::size_t> next{0}, done{0};
    const auto work = [&](bool caller) {
        OutlineWorkspace ws;
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            results[i] = MeasureSkyPoint(building, inputs[i], ws);
            const std::size_t finished = ++done;
            if (caller && progress) progress(finished);
        }
    };
    const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, inputs.size());
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work, false);
    work(true);
    for (std::thread& t : pool) t.join();
    if (progress) progress(done);
    return results;
}

}  // namespace velsorn
