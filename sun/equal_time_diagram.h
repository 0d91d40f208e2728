// The equal-time shadow diagram: the extent pass, the run that counts, traces and draws one closed
// line per region and ticked duration, the mesh-size preview, and the decisions of the start button.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/run_feedback.h"
#include "core/site_parameters.h"
#include "host/host.h"
#include "sun/equal_time_grid.h"
#include "sun/sun.h"

namespace velsorn {

inline constexpr std::array<const char*, 14> kDurationTexts = {
    "1.5Hr", "2.0Hr", "2.5Hr", "3.0Hr", "3.5Hr", "4.0Hr", "4.5Hr",
    "5.0Hr", "5.5Hr", "6.0Hr", "6.5Hr", "7.0Hr", "7.5Hr", "8.0Hr"};

inline constexpr const char* kNoBuildingMessage = "基準データが作成されていません．";
inline constexpr const char* kNoHostMessage = "有効な BricsCAD が見つかりません．";
// Buttons that Button6Click disables for a run and RunEsc enables again (Button7 does the reverse).
inline constexpr std::array<const char*, 8> kEqualTimeLockedButtons = {
    "Button2", "Button3", "Button17", "Button5", "Button6", "Button8", "Button9", "Button11"};

// Step (seconds) and mesh count for a RadioGroup5 index; no selection (-1 or out of range) uses
// 120 s on 640 cells.
int EqualTimeStepSeconds(int radio_index);
int EqualTimeMeshCount(int radio_index);
// Colour index of the line and label of duration item j: 2 yellow ... 6 magenta, repeating.
inline int DurationColor(int item) { return item % 5 + 2; }
// The duration in hours of an item text ("2.5Hr" -> 2.5); false when it does not start with a number.
bool DurationOfItem(const std::string& text, double& hours);
// Hours, minutes and seconds of an elapsed time, "0:01:05".
std::string FormatElapsed(double seconds);

// What Button6Click shows instead of starting a run, or "" when it may start.
std::string EqualTimeStartMessage(bool has_building, bool host_running);

// Why the window's fields cannot start a run or a preview, or "": a field that is no number is
// named; hours beyond one day are refused because the sampling loops would never end.
std::string CheckEqualTimeInput(const SiteParameters& site, const SiteInputs& inputs);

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
ToujiHani GetToujiHani(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges,
                       const SiteParameters& site, SunValues& sun, SunReadings& readings,
                       RunFeedback& feedback, int threads = 0);
// The same with the shortest duration d0 (hours) given.
ToujiHani GetToujiHani(EqualTimeGrid& grid, const std::vector<TLineEnt>& BuildingEdges,
                       const SiteParameters& site, double d0, SunValues& sun, SunReadings& readings,
                       RunFeedback& feedback, int threads = 0);

// Everything one run reads. Ticks and item texts are read when the run reaches the item.
struct EqualTimeRun {
    const std::vector<TLineEnt>* BuildingEdges = nullptr;
    SiteParameters site;  // layers[1] is Edit28, the equal-time layer
    std::function<bool(int item)> ticked;         // default: site.durations
    std::function<std::string(int item)> text;    // default: kDurationTexts
    std::function<void()> RunEsc;                 // the window's RunEsc; DrawingActive is cleared anyway
    int threads = 0;                              // counting threads, 0: both cores
};

struct EqualTimeResult {
    int outlines = 0;        // closed lines drawn
    double mesh_size = 0;    // s
    int samples = 0;         // n
    bool stopped = false;    // the stop button ended the run
};

// DrawToujikan5A: one undo group holding every line, label and the mesh note. A failing output
// call closes the undo group, clears DrawingActive and passes the HostError on.
EqualTimeResult DrawToujikan5A(EqualTimeOutput& out, EqualTimeGrid& grid, const EqualTimeRun& run,
                               SunValues& sun, SunReadings& readings, std::atomic<bool>& DrawingActive,
                               RunFeedback& feedback);

// The preview's memory: the first ticked item (-2 none) and the step index it last showed.
struct MeshPreviewState {
    int GB_toujiidx = -1;
    int GB_hyoukaidx = -1;
};
// CheckListBox1Click while Button6 is enabled: recomputes the mesh size when the first ticked
// item or the step changed, sets Label22 and empties Label2; returns the mesh size it showed.
std::optional<double> MeshSizePreview(MeshPreviewState& state, EqualTimeGrid& grid,
                                      const std::vector<TLineEnt>& BuildingEdges, const SiteParameters& site,
                                      SunValues& sun, SunReadings& readings, RunFeedback& feedback);

}  // namespace velsorn
