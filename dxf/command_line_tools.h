// The outline and line-conversion tools' side of the CAD's command line: the user's selection
// exported to the exchange file and read back, and results drawn by typed commands.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "dxf/dxf_reader.h"
#include "host/command_line_driver.h"

namespace velsorn::dxf {

// The user selects objects (or picks one); they are exported to `path` and read into `lists`.
// Returns the number of entities read, 0 when there is nothing to do.
int SelectObjectsToDxf(host::CommandChannel* cad, const std::string& path, DxfLists& lists,
                       const host::PollPause& pause = {});
int SelectSingleToDxf(host::CommandChannel* cad, const std::string& path, TAcadPoint& picked, DxfLists& lists,
                      const host::PollPause& pause = {});

// Every line of DxfLines drawn in red as one undo step; the colour and object snap are set
// back afterwards. Lines are typed in batches, so that a long list does not wait on each one.
void DrawLinesByCommandLine(host::CommandChannel* cad, const DxfLists& lists);
// Circles, arcs, ellipses and polylines into lines; then the wire frame of thick lines when
// extrude is set, and the drawing when draw is set.
void ConvertToLines(host::CommandChannel* cad, DxfLists& lists, int n, bool extrude, bool draw);

// The closed outline as a plan polyline typed point by point (object snap off meanwhile).
void DrawOutlineByCommandLine(host::CommandChannel* cad, const std::vector<TLineEnt>& outline);

}  // namespace velsorn::dxf
