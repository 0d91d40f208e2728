// Plain records of what the exchange-file reader collects: table entries, block headers and entities.
// Their own namespace keeps TLwpEle and TPointEnt apart from the geometry core's records of that name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/point.h"

namespace velsorn::dxf {

using SmallInt = std::int16_t;
using TColor = std::int32_t;
using TPenStyle = std::uint8_t;

// Colour index meaning "the colour of the entity's layer".
inline constexpr SmallInt kColorByLayer = 256;

struct TLayer {
    std::string Name;
    SmallInt color = 7;
    SmallInt code70 = 0;
    std::string ltype = "CONTINUOUS";
    bool visible = true;
    std::string Comment;
};

struct TBlockBlk {
    std::string name;
    std::string layer;
    std::string ltype;
    TAcadPoint base;
    SmallInt layindex = 0;
};

struct TAcadLineBlk {
    std::string bname;  // the containing block, for block contents
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    SmallInt color = kColorByLayer;
    TAcadPoint st;
    TAcadPoint ed;
    TColor PenColor = 0;
    TPenStyle PenStyle = 0;
    SmallInt code67 = 0;
    TAcadPoint code210{0, 0, 1};
    SmallInt layindex = 0;
    double atsumi = 0;      // thickness
    SmallInt convtype = 0;  // set by the line conversions: 1 raised copy, 2 vertical edge
};

struct TCircleBlk {
    std::string bname;
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    SmallInt color = kColorByLayer;
    TAcadPoint center;
    double hankei = 0;  // radius
    TColor PenColor = 0;
    TPenStyle PenStyle = 0;
    SmallInt code67 = 0;
    TAcadPoint code210{0, 0, 1};
    SmallInt layindex = 0;
    double atsumi = 0;
};

struct TArcBlk {
    std::string bname;
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    SmallInt color = kColorByLayer;
    TAcadPoint center;
    double hankei = 0;
    double st = 0;  // start angle, degrees as written
    double ed = 0;  // end angle, degrees as written
    TColor PenColor = 0;
    TPenStyle PenStyle = 0;
    SmallInt code67 = 0;
    TAcadPoint code210{0, 0, 1};
    SmallInt layindex = 0;
    double atsumi = 0;
};

struct TInsertBlk {
    std::string name;  // the inserted block
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    TAcadPoint base;
    TAcadPoint scale{1, 1, 1};
    SmallInt color = kColorByLayer;
    double rotate = 0;    // degrees
    SmallInt code66 = 0;  // attributes follow
    TColor PenColor = 0;
    TPenStyle PenStyle = 0;
    SmallInt code67 = 0;
    TAcadPoint code210;  // never read for block references
    SmallInt layindex = 0;
};

// Header of a light-weight or old-style polyline; its vertices are TLwpEle records with the same ihand.
struct TLwpBlk {
    std::string bname;
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    std::int32_t ihand = 0;  // index in its own list
    SmallInt color = kColorByLayer;
    SmallInt code67 = 0;
    SmallInt code70 = 0;  // bit 1: closed
    SmallInt code71 = 0;
    SmallInt code72 = 0;
    SmallInt code73 = 0;
    SmallInt code74 = 0;
    TAcadPoint code210{0, 0, 1};
    TColor PenColor = 0;
    TPenStyle PenStyle = 0;
    SmallInt layindex = 0;
    double atsumi = 0;  // thickness
    double Koudo = 0;   // elevation
};

struct TLwpEle {
    std::int32_t ihand = 0;  // the polyline's ihand
    TAcadPoint code10;
    double code42 = 0;  // bulge
};

// TEXT, ATTRIB and MTEXT.
struct TTextBlk {
    std::string bname;
    std::string layer = "0";
    SmallInt color = kColorByLayer;
    TAcadPoint pt10;
    TAcadPoint pt11;
    double code40 = 0;  // height
    double code41 = 1;  // width factor
    double code50 = 0;  // rotation, degrees
    SmallInt code72 = 0;
    SmallInt code73 = 0;  // from group 73, or 74 for attributes
    SmallInt code70 = 0;
    SmallInt code71 = 0;
    std::string str;
    bool mtflag = false;  // MTEXT
    TColor PenColor = 0;
    SmallInt code67 = 0;
    TAcadPoint code210{0, 0, 1};
    SmallInt layindex = 0;
};

// 3DFACE.
struct TFaceBlk {
    std::string bname;
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    SmallInt color = kColorByLayer;
    std::array<TAcadPoint, 4> pt{};
    TColor PenColor = 0;
    TPenStyle PenStyle = 0;
    SmallInt code67 = 0;
    SmallInt code70 = 0;  // invisible edges
    SmallInt count = 3;   // 4 once the fourth corner is given
    SmallInt layindex = 0;
};

struct TEllipseBlk {
    std::string bname;
    std::string layer = "0";
    std::string ltype = "BYLAYER";
    SmallInt color = kColorByLayer;
    TAcadPoint center;
    TAcadPoint endpoint;  // end of the major axis, relative to the centre
    double henpei = 0;    // minor / major
    double kaisi = 0;     // start parameter, radians as written
    double owari = 0;     // end parameter, radians as written
    TAcadPoint code210{0, 0, 1};
    SmallInt layindex = 0;
};

struct TViewTbl {
    std::string name;
    TAcadPoint center;
    double height = 0;
    double width = 0;
    SmallInt code70 = 0;
};

struct TPointEnt {
    std::string layer = "0";
    TAcadPoint pt;
};

}  // namespace velsorn::dxf
