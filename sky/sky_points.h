// Sky factors of many measurement points. The points are independent, so they are measured on
// several threads, each with its own outline workspace; the results are those of one thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/outline.h"
#include "sky/sky_factor.h"
#include "sky/sky_projection.h"

namespace velsorn {

struct SkyPointResult {
    SkyFactors factors;            // failure says when there was nothing to measure
    std::vector<SkyRing> outline;  // the covered region's rings, for the AREA method (the host's)
    std::string refused;           // why the point was not measured at all (a bound of the work)
    bool ok() const { return factors.ok(); }
};

// GetTenkuLine, then GetTenkuRitu.
SkyPointResult MeasureSkyPoint(const std::vector<TLineEnt>& building, const SkyInput& in, OutlineWorkspace& ws);

// Every input measured, on up to `threads` threads (the calling one included). After each point
// the calling thread measured, `progress(points done so far)` runs on it; it may pump the user
// interface. Progress of the outline operations is not shown from worker threads.
// `finished(i, result)` runs on the calling thread for every point in input order, as soon as that
// point and all before it are done; it may use the outline and clear it, so that the outlines of
// all points are never held at once (the threads run at most a few points ahead of it).
std::vector<SkyPointResult> MeasureSkyPoints(const std::vector<TLineEnt>& building, const std::vector<SkyInput>& inputs,
                                             unsigned threads, const std::function<void(std::size_t)>& progress = {},
                                             const std::function<void(std::size_t, SkyPointResult&)>& finished = {});

// The threads worth using here: the CPUs the process may run on (affinity and quota), at least one.
unsigned SkyThreads();

}  // namespace velsorn
