// The outline tool's tracing: the outer outline of exported segments, tried again at larger
// scales when the walk does not close.
#pragma once

#include <vector>

#include "core/outline.h"
#include "dxf/dxf_records.h"

namespace velsorn::dxf {

// The scale of attempt k (from 0): 10, 100, ... 10^6, and on by tens beyond the sixth.
long double AttemptScale(int attempt);

// Traces the outer outline of the lines into ws.ChainLines (collinear neighbours merged), in
// drawing units. Attempt k works at AttemptScale(k); `attempts` of them at most. False when
// none closed.
bool TraceOutlineOfLines(OutlineWorkspace& ws, const std::vector<TAcadLineBlk>& lines, int attempts);

}  // namespace velsorn::dxf
