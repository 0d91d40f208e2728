// The conditions a diagram was computed with, kept in the drawing as extended data on each of
// its entities, so that a sheet printed later (or from a reopened file) states them truly.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cad/drawing.h"
#include "host/host.h"
#include "regulation/shadow_check.h"

namespace velsorn {

class TForm1;

// The application name of the extended data; other CAD programs keep it and ignore it.
inline constexpr const char* kDiagramAppName = "VELSORN";

enum class DiagramKind { Hourly, EqualTime, Wall, Points };

// What one diagram records: its name, the condition rows as the sheet prints them, true north
// and the layers whose lines it drew with how the legend lists them.
struct DiagramRecord {
    std::string diagram;                                    // 時刻日影図 …
    std::vector<std::pair<std::string, std::string>> rows;  // label, value
    std::optional<double> north_deg;                        // drawing angle, 90 = up
    std::string frame_layer;                                // wall diagrams: the frame's layer
    friend bool operator==(const DiagramRecord&, const DiagramRecord&) = default;
};

// The record of a diagram of this kind run now with the window's settings.
DiagramRecord RecordOfForm(const TForm1& form, DiagramKind kind);

// The name the shadow regulation check's drawing is recorded (and listed in the legend) under.
inline constexpr const char* kShadowCheckDiagram = "日影規制チェック";
// The check's rows as the sheet prints them: its rule, plane, hours, roads, margins and verdict.
std::vector<std::pair<std::string, std::string>> ShadowCheckRows(const std::string& zone, const ShadowCheckInputs& in,
                                                                 const ShadowCheckResult& r);
// The record of a check just computed: the site's latitude and north as the window gave them,
// then the check's rows.
DiagramRecord RecordOfShadowCheck(const TForm1& form, const ShadowCheckInputs& in, const ShadowCheckResult& r);

// The name sky maps are recorded (and listed in the legend) under.
inline constexpr const char* kSkyMapDiagram = "天空図";
// The conditions of sky maps of type typ (0 A, 1 B) drawn now on the given plane heights
// (metres as typed): the site, the scale, the map and its radius, the area method, the planes.
DiagramRecord RecordOfSkyMaps(const TForm1& form, int typ, const std::vector<std::string>& planes);

// The plane heights the listed rows' maps are drawn on: a row's own, else the one before it
// (the window's for the first), as a row of maps takes them.
std::vector<std::string> SkyMapPlanes(const TForm1& form, const std::vector<int>& rows);

host::ExtendedData EncodeRecord(const DiagramRecord& record);
// The record in an entity's extended data; none when it carries no record of ours.
std::optional<DiagramRecord> DecodeRecord(const std::vector<std::pair<int, std::string>>& xdata);

// While it lives, every entity the document creates carries the record.
class RecordingDiagram {
public:
    RecordingDiagram(host::Ref<host::IDocument> doc, const DiagramRecord& record);
    ~RecordingDiagram();
    RecordingDiagram(const RecordingDiagram&) = delete;
    RecordingDiagram& operator=(const RecordingDiagram&) = delete;

private:
    host::Ref<host::IDocument> doc_;
};

}  // namespace velsorn
