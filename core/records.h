// Entity records into which a selection of the drawing is read, and the lists that hold them.
#pragma once

#include <string>
#include <vector>

#include "core/point.h"

namespace velsorn {

struct TLineEnt {
    int id = 0;  // working mark of the outline operations: 0 keep, -1 remove, -2 dangling
    TAcadPoint st;
    TAcadPoint ed;
    double atumi = 0;  // thickness along code210
    TAcadPoint code210{0, 0, 1};
};

struct TCircleEnt {
    TAcadPoint center;
    double hankei = 0;
    double atumi = 0;
    TAcadPoint code210{0, 0, 1};
};

struct TEllipseEnt {
    TAcadPoint center;
    TAcadPoint endpoint;  // end of the major axis, relative to the centre
    double henpei = 1;    // minor / major
    double kaisi = 0;     // degrees
    double owari = 360;   // degrees
    TAcadPoint code210{0, 0, 1};
};

struct TArcEnt {
    TAcadPoint center;
    double hankei = 0;
    double stdeg = 0;
    double eddeg = 0;
    double atumi = 0;
    TAcadPoint code210{0, 0, 1};
};

struct TLwpEnt {
    std::string hand;
    int code70 = 0;  // bit 1: closed
    double code38 = 0;
    double code39 = 0;
    double atumi = 0;
    TAcadPoint code210{0, 0, 1};
};

struct TLwpEle {
    std::string hand;
    TAcadPoint code10;
    double code42 = 0;
};

struct TFaceEnt {
    std::string hand;
    TAcadPoint p1, p2, p3, p4;
    TAcadPoint code210{0, 0, 1};
};

struct TTextEnt {
    std::string id;
    std::string str;
    int no = 0;
    int code72 = 0;
    int code73 = 0;
    TAcadPoint pt10;
    TAcadPoint pt11;
    double code40 = 0;
    double code50 = 0;
};

struct TInsertEnt {
    TAcadPoint base;
};

struct TPointEnt {
    TAcadPoint pt;
};

struct TTempPoint {
    int id = 0;  // 0 keep, -1 drop; an acquisition may number the points from 1
    TAcadPoint pt;
    std::string Name;
};

// One growable list per record kind, filled by reading a selection of the drawing.
struct EntityLists {
    std::vector<TLineEnt> lines;
    std::vector<TCircleEnt> circles;
    std::vector<TEllipseEnt> ellipses;
    std::vector<TArcEnt> arcs;
    std::vector<TLwpEnt> polylines;
    std::vector<TLwpEle> vertices;
    std::vector<TFaceEnt> faces;
    std::vector<TTextEnt> texts;
    std::vector<TInsertEnt> inserts;
    std::vector<TPointEnt> points;
};

}  // namespace velsorn
