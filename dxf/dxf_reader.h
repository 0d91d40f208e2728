// Reads an ASCII DXF file in one pass into plain lists: layers, views, block definitions with their
// contents, and the drawing's lines, circles, arcs, polylines, texts, block references, faces, ellipses, points.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_records.h"

namespace velsorn::dxf {

// Everything one read collects. Each read empties the lists first.
struct DxfLists {
    std::vector<TLayer> DxfLayers;
    std::vector<TViewTbl> DxfViews;
    std::vector<TBlockBlk> DxfBlocks;

    // Contents of block definitions; bname names the block.
    std::vector<TAcadLineBlk> DxfBlockLines;
    std::vector<TCircleBlk> DxfBlockCircles;
    std::vector<TArcBlk> DxfBlockArcs;
    std::vector<TLwpBlk> DxfBlockPolylines;
    std::vector<TLwpEle> DxfBlockVertices;
    std::vector<TTextBlk> DxfBlockTexts;
    std::vector<TEllipseBlk> DxfBlockEllipses;

    // The ENTITIES section.
    std::vector<TAcadLineBlk> DxfLines;
    std::vector<TCircleBlk> DxfCircles;
    std::vector<TArcBlk> DxfArcs;
    std::vector<TLwpBlk> DxfPolylines;  // light-weight and old-style alike
    std::vector<TLwpEle> DxfVertices;
    std::vector<TTextBlk> DxfTexts;
    std::vector<TInsertBlk> DxfInserts;
    std::vector<TFaceBlk> DxfFaces;
    std::vector<TEllipseBlk> DxfEllipses;

    // Points of block definitions and of the ENTITIES section together.
    std::vector<TPointEnt> DxfPoints;

    void clear();

    // The colour of the named layer (exact name, first match). An unknown name is added as a layer of
    // colour 7, so that later entities on it find it.
    SmallInt DxfLayerColor(std::string_view layerName);
};

// Captions and texts of the failure messages.
inline constexpr std::string_view kDxfReportCaption = "DxfReport";
inline constexpr std::string_view kDxfReadCaption = "DxfRead";
inline constexpr std::string_view kDxfBusyMessage = "DXFファイルは使用中です．";
inline constexpr std::string_view kDxfBusyError = "busy";

// Where a read shows its progress and its messages; every part is optional.
struct DxfReadHooks {
    // The progress bar: called with (position, maximum) whenever either changes; maximum is 50.
    std::function<void(int position, int maximum)> progress;
    // Shows a message box (caption, text). A bad pair is always reported through it.
    std::function<void(std::string_view caption, std::string_view text)> message;
    // True when the caller has a window to own the boxes; only then is a busy file reported.
    bool hasOwnerWindow = false;
};

// Reads `path` into `lists`. `version` receives $ACADVER ("" when absent). `error` is "" on success,
// "busy" when the file cannot be opened or read or changes while it is read, and otherwise names the pair
// where reading stopped as "<code line no>:<code line>/<value line no>:<value line>"; what was read
// before that stays in the lists. A missing file gives empty lists with the layer "0".
// Returns error.empty().
bool ReadDxfFile(const std::filesystem::path& path, DxfLists& lists, std::string& version, std::string& error,
                 const DxfReadHooks& hooks = {});

}  // namespace velsorn::dxf
