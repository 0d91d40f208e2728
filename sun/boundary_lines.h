// The regulation boundary lines: closed polylines at 5 m and 10 m outside the selected site
// lines, drawn into the host's model space.
#pragma once

#include <vector>

#include "core/outline.h"
#include "host/host.h"

namespace velsorn {

inline constexpr long double kBoundaryDistances[] = {5000, 10000};
inline constexpr const char* kBoundaryFailedText = "\r\nみなし境界線の作成に失敗しました.\r\n";

// Every separate closed outline of ws.ChainLines, each counter-clockwise; ws.ChainLines is
// emptied. Empty when not even the first outline could be traced.
std::vector<std::vector<TLineEnt>> TraceSiteOutlines(OutlineWorkspace& ws);

enum class BoundaryResult { NothingToDo, Failed, Drawn };

// The lines around the site segments in ws.ChainLines, on the drawing's current layer, inside
// whatever undo group the caller opened. A failure is written on the command line.
BoundaryResult MakeKyoukaisen(OutlineWorkspace& ws, host::IDocument& doc);

}  // namespace velsorn
