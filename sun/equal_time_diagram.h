// The equal-time shadow diagram: the extent pass, the run that counts, traces and draws one closed
// line per region and ticked duration, the mesh-size preview, and the decisions of the start button.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/records.h"
#include "core/site_conditions.h"
#include "core/site_parameters.h"
#include "host/host.h"
#include "sun/equal_time_grid.h"
#include "sun/sun.h"

namespace velsorn {

inline constexpr std::array<const char*, 14> kDurationTexts = {"1.5Hr", "2.0Hr", "2.5Hr", "3.0Hr", "3.5Hr",
                                                               "4.0Hr", "4.5Hr", "5.0Hr", "5.5Hr", "6.0Hr",
                                                               "6.5Hr", "7.0Hr", "7.5Hr", "8.0Hr"};

inline constexpr const char* kNoBuildingMessage = "基準データが作成されていません．";
inline constexpr const char* kNoHostMessage = "有効な BricsCAD が見つかりません．";
// Step (seconds) and mesh count for a step index; no choice (-1 or out of range) uses 120 s on
// 640 cells.
int EqualTimeStepSeconds(int step_index);
int EqualTimeMeshCount(int step_index);
// Colour index of the line and label of duration item j: 2 yellow ... 6 magenta, repeating.
inline int DurationColor(int item) { return item % 5 + 2; }
// The duration in hours of an item text ("2.5Hr" -> 2.5); false when it does not start with a number.
bool DurationOfItem(const std::string& text, double& hours);
// Hours, minutes and seconds of an elapsed time, "0:01:05".
std::string FormatElapsed(double seconds);

// What the start of a run shows instead of starting, or "" when it may start.
std::string EqualTimeStartMessage(bool has_building, bool host_running);

// Why the conditions cannot start a run or a preview, or "": hours beyond one day are refused
// because the sampling loops would never end, a start after the end, and a window with an end
// whose sun is at or below the horizon because its samples would have no shadow to count.
std::string CheckEqualTimeConditions(const SiteConditions& site);

// Where the run delivers its drawing; one implementation drives the host, tests record.
class EqualTimeOutput {
public:
    virtual ~EqualTimeOutput() = default;
    virtual void StartUndoMark() = 0;
    virtual void EndUndoMark() = 0;
    virtual void BringToFront() = 0;
    virtual void EnsureLayer(const std::string& name) = 0;
    // A closed light-weight polyline through the x, y pairs at elevation 0.
    virtual void AddClosedPolyline(const std::vector<double>& xy, int color, const std::string& layer) = 0;
    // A text with width factor 0.8; no colour leaves the default.
    virtual void AddText(const std::string& text, TAcadPoint at, double height, std::optional<int> color,
                         const std::string& layer) = 0;
};

// The run's output into the active drawing's model space of a running host.
class HostEqualTimeOutput : public EqualTimeOutput {
public:
    explicit HostEqualTimeOutput(host::IApplication& app);
    void StartUndoMark() override;
    void EndUndoMark() override;
    void BringToFront() override;
    void EnsureLayer(const std::string& name) override;
    void AddClosedPolyline(const std::vector<double>& xy, int color, const std::string& layer) override;
    void AddText(const std::string& text, TAcadPoint at, double height, std::optional<int> color,
                 const std::string& layer) override;

private:
    host::IApplication& app_;
    host::Ref<host::IDocument> doc_;
    host::Ref<host::IBlock> model_;
};

// The extent of the raster: the region of the shortest ticked duration (1.5 h when none), counted
// on 480 cells at 2 minutes, widened by 10 cells. Inverted when no cell reaches that duration.
struct ToujiHani {
    double txmin = 0, tymin = 0, txmax = 0, tymax = 0;
};
ToujiHani GetToujiHani(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site,
                       SunValues& sun, Feedback& feedback, int threads = 0);
// The box of the cells of an extent pass (480 cells of size s0 from xmin, ymin) whose count
// reaches T0, widened by 10 cells; inverted when no cell reaches it.
ToujiHani CountedExtent(const ShadowCounts& counts, double T0, double xmin, double ymin, double s0);
// The same with the shortest duration d0 (hours) given.
ToujiHani GetToujiHani(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site,
                       double d0, SunValues& sun, Feedback& feedback, int threads = 0);

// Everything one run reads. Ticks and item texts are read when the run reaches the item.
struct EqualTimeRun {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    SiteConditions site;
    std::function<bool(int item)> ticked;       // default: site.durations
    std::function<std::string(int item)> text;  // default: kDurationTexts
    std::function<void()> RunEsc;               // the caller's side of a stop; DrawingActive is cleared anyway
    int threads = 0;                            // counting threads, 0: two (one on a single usable CPU)
    // Sees the counts each ticked duration's regions are taken from, with its threshold (checks).
    std::function<void(int item, double T, const RasterFrame& frame, const ShadowCounts& counts)> before_regions;
};

struct EqualTimeResult {
    int outlines = 0;              // closed lines drawn
    double mesh_size = 0;          // s
    int samples = 0;               // n
    bool stopped = false;          // the stop button ended the run
    bool nothing_to_draw = false;  // no place is shaded that long; the user was told why
};

// Why no equal-time line can be drawn: no place is in shadow for `hours` within the window.
std::string NoPlaceShadedMessage(double hours, const SiteConditions& site);

// DrawToujikan5A: one undo group holding every line, label and the mesh note. A failing output
// call closes the undo group, clears DrawingActive and passes the HostError on.
EqualTimeResult DrawToujikan5A(EqualTimeOutput& out, EqualTimeGrid& grid, const EqualTimeRun& run, SunValues& sun,
                               std::atomic<bool>& DrawingActive, Feedback& feedback);

// The first ticked duration item, or -2 when none is ticked.
int FirstTickedItem(const SiteConditions& site);
// The mesh size a run would use, from the extent pass: empties both status lines, then shows the
// size as the result and returns it.
double MeshSizePreview(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site,
                       SunValues& sun, Feedback& feedback);

}  // namespace velsorn
