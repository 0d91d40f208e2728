// The in-memory drawing of the embedded CAD: plain entity records in flat containers,
// addressed by handle. Painting and file formats live elsewhere.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/angles.h"
#include "core/point.h"

namespace velsorn::cad {

using Handle = std::uint64_t;  // written as upper-case hex in files and scripts

struct LineGeom {
    TAcadPoint start, end;
    friend bool operator==(const LineGeom&, const LineGeom&) = default;
};
struct CircleGeom {
    TAcadPoint center;
    double radius = 0;
    friend bool operator==(const CircleGeom&, const CircleGeom&) = default;
};
struct ArcGeom {
    TAcadPoint center;
    double radius = 0;
    double start_deg = 0, end_deg = 0;  // counter-clockwise from start to end
    friend bool operator==(const ArcGeom&, const ArcGeom&) = default;
};
struct EllipseGeom {
    TAcadPoint center;
    TAcadPoint major_axis;  // end of the major axis relative to the centre
    double ratio = 1;
    double start_param = 0, end_param = kTwoPi;  // radians
    friend bool operator==(const EllipseGeom&, const EllipseGeom&) = default;
};
struct PolyVertex {
    TAcadPoint pt;  // for light-weight polylines z is unused (elevation holds it)
    double bulge = 0;
    double start_width = 0, end_width = 0;  // groups 40 and 41 of the vertex
    friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};
// LWPOLYLINE, 2D POLYLINE and 3D POLYLINE share one record; kind tells them apart.
struct PolylineGeom {
    std::vector<PolyVertex> vertices;
    bool closed = false;
    double elevation = 0;
    double constant_width = 0;  // group 43 of a light-weight polyline; 0 when the vertices give widths
    // Handles of a POLYLINE's VERTEX records (by position) and of its SEQEND as the file gave them,
    // so that saving does not renumber them; a vertex without one gets a new handle on save.
    std::vector<Handle> vertex_handles = {};
    Handle seqend_handle = 0;
    friend bool operator==(const PolylineGeom&, const PolylineGeom&) = default;
};
struct TextGeom {
    std::string text;  // UTF-8
    TAcadPoint insertion;
    TAcadPoint alignment;  // used when halign or valign is not 0
    double height = 2.5;
    double rotation_deg = 0;
    double width_factor = 1;
    int halign = 0;  // group 72
    int valign = 0;  // group 73
    std::string style = "Standard";
    double oblique_deg = 0;  // group 51: slant of the characters
    friend bool operator==(const TextGeom&, const TextGeom&) = default;
};
struct InsertGeom {
    std::string block;
    TAcadPoint insertion;
    TAcadPoint scale{1, 1, 1};
    double rotation_deg = 0;
    friend bool operator==(const InsertGeom&, const InsertGeom&) = default;
};
struct FaceGeom {
    TAcadPoint corners[4];
    int invisible_edges = 0;  // group 70: bit k hides the edge from corner k to the next
    friend bool operator==(const FaceGeom&, const FaceGeom&) = default;
};
struct PointGeom {
    TAcadPoint pt;
    friend bool operator==(const PointGeom&, const PointGeom&) = default;
};
// An entity kind the drawing does not model (HATCH, SPLINE, MTEXT ...): kept as read.
struct OtherGeom {
    std::string dxf_type;
    std::vector<std::pair<int, std::string>> groups;
    friend bool operator==(const OtherGeom&, const OtherGeom&) = default;
};

enum class EntityKind {
    Line,
    Circle,
    Arc,
    Ellipse,
    LwPolyline,
    Polyline2D,
    Polyline3D,
    Text,
    Insert,
    Face3D,
    Point,
    Other
};

struct Entity {
    EntityKind kind = EntityKind::Line;
    Handle handle = 0;
    std::string layer = "0";
    std::string linetype = "BYLAYER";
    int color = 256;  // ACI; 256 = by layer, 0 = by block
    bool highlight = false;
    double thickness = 0;
    TAcadPoint normal{0, 0, 1};
    double linetype_scale = 1;  // group 48
    int lineweight = -1;        // group 370 in hundredths of a millimetre; -1 by layer
    // Extended data (groups 1000 to 1071) in file order, each application's part led by its 1001.
    std::vector<std::pair<int, std::string>> xdata;
    std::variant<LineGeom, CircleGeom, ArcGeom, EllipseGeom, PolylineGeom, TextGeom, InsertGeom, FaceGeom, PointGeom,
                 OtherGeom>
        geom;
    friend bool operator==(const Entity&, const Entity&) = default;
};

struct Layer {
    std::string name;
    int color = 7;  // negative when the layer is off
    std::string linetype = "CONTINUOUS";
    bool frozen = false;
    bool locked = false;
    Handle handle = 0;
    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Linetype {
    std::string name;
    std::string description;
    std::vector<double> pattern;  // dash (+), gap (-), dot (0) lengths
    Handle handle = 0;
    friend bool operator==(const Linetype&, const Linetype&) = default;
};

struct TextStyle {
    std::string name;
    std::string font = "txt";  // font file of the style
    std::string bigfont;       // big-font file for Asian characters, if any
    double height = 0;         // 0: each text gives its own height
    double width_factor = 1;
    Handle handle = 0;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A registered application name that extended data refers to (the table's ACAD is implied).
struct AppId {
    std::string name;
    Handle handle = 0;
    friend bool operator==(const AppId&, const AppId&) = default;
};

struct Block {
    std::string name;
    TAcadPoint base;
    std::vector<Entity> entities;
    Handle handle = 0;                        // of the block's record in the block table
    Handle begin_handle = 0, end_handle = 0;  // of its BLOCK and ENDBLK, 0 when not yet saved
    friend bool operator==(const Block&, const Block&) = default;
};

// A named selection of model-space entities (a GROUP object of the file).
struct Group {
    std::string name;  // "*A1" ... for unnamed groups
    std::string description;
    bool unnamed = false;
    bool selectable = true;
    std::vector<Handle> members;  // entity handles in the group's order
    Handle handle = 0;
    friend bool operator==(const Group&, const Group&) = default;
};

// Handles of what every saved file holds besides the drawing's own records: the tables, the
// layout blocks and their records, the standard entries and the dictionaries of the objects.
// They come from the file read and are kept, so that saving an unchanged drawing again gives
// the same file; 0 where the file had none (a new handle is given on save).
struct FileStructure {
    Handle vport_table = 0, ltype_table = 0, layer_table = 0, style_table = 0, view_table = 0, ucs_table = 0,
           appid_table = 0, dimstyle_table = 0, block_table = 0;
    Handle active_vport = 0, acad_appid = 0, standard_dimstyle = 0;
    Handle model_record = 0, paper_record = 0;
    Handle model_begin = 0, model_end = 0, paper_begin = 0, paper_end = 0;  // BLOCK and ENDBLK
    Handle root_dictionary = 0, group_dictionary = 0, layout_dictionary = 0, mline_dictionary = 0, plot_dictionary = 0,
           normal_placeholder = 0, model_layout = 0, paper_layout = 0, standard_mline = 0;
    friend bool operator==(const FileStructure&, const FileStructure&) = default;
};

struct Drawing {
    std::vector<Layer> layers;           // "0" always first
    std::vector<Linetype> linetypes;     // BYBLOCK, BYLAYER, CONTINUOUS always present
    std::vector<TextStyle> text_styles;  // as read; saving adds "Standard" when it is missing
    std::vector<Block> blocks;           // user blocks only, model and paper space excluded
    std::vector<Entity> model_space;     // in drawing order
    std::vector<AppId> app_ids;          // besides ACAD, as read or added with extended data
    std::vector<Group> groups;           // in the order of the file's group dictionary
    FileStructure structure;
    std::map<std::string, std::string> header;  // other header variables kept as text
    std::string code_page = "ANSI_932";
    Handle next_handle = 0x100;

    Handle NewHandle() { return next_handle++; }

    // Equal drawings have equal tables, entities, header and handle seed.
    friend bool operator==(const Drawing&, const Drawing&) = default;
};

// Equal but for the handle seed and for layers and linetypes that `now` added and nothing uses:
// what the user sees differs only in handles of entities that were drawn and erased again (an
// animation, a temporary marker) and in the empty layer and loaded linetype such a run prepared.
bool SameContent(const Drawing& now, const Drawing& before);

}  // namespace velsorn::cad
