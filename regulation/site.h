// The site of a regulation check: its closed outline as drawn, each edge's kind (neighbour, road,
// waterway, railway) with the width across it and the building's setback, read from a layer of
// the drawing and kept with it so a reopened drawing remembers what the user said of each edge.
#pragma once

#include <string>
#include <vector>

#include "core/point.h"
#include "host/host.h"

namespace velsorn {

enum class SiteEdgeKind { Neighbour, Road, Waterway, Railway };

struct SiteEdge {
    SiteEdgeKind kind = SiteEdgeKind::Neighbour;
    double width_m = 0;    // across the road, waterway or railway
    double setback_m = 0;  // the building's distance back from this edge
    friend bool operator==(const SiteEdge&, const SiteEdge&) = default;
};

// Edge k (1-based) runs from vertex k to vertex k + 1, the last back to the first; plan
// coordinates in drawing units, the outline in the order it was drawn.
struct Site {
    std::vector<TAcadPoint> vertices;
    std::vector<SiteEdge> edges;
    std::string layer;  // where the outline was read from

    int EdgeCount() const { return static_cast<int>(vertices.size()); }
    TAcadPoint EdgeStart(int k) const { return vertices[k - 1]; }
    TAcadPoint EdgeEnd(int k) const { return vertices[k % vertices.size()]; }
    long double EdgeLength(int k) const;     // drawing units
    long double EdgeDirection(int k) const;  // radians, counter-clockwise from +x
    // The drawing angle the edge faces, away from the site.
    long double EdgeOutward(int k) const;
    bool CounterClockwise() const;
};

// Japanese name of a kind ("隣地", "道路", "水路", "線路").
const char* SiteEdgeKindName(SiteEdgeKind kind);
// "北", "北東" ... for a drawing angle, given true north as a drawing angle (radians).
std::string CompassName(long double angle, long double true_north);
// One line per edge: number, length in metres, the side it faces, its kind and width.
std::string SiteEdgeListing(const Site& site, long double true_north);

// The one closed outline on the layer: a closed polyline, or lines that join end to start into
// one loop (numbered from the first line drawn, in its direction). "" or what is wrong.
std::string ReadSiteFromLayer(host::IDocument& doc, const std::string& layer, Site& site);

// --road EDGE:WIDTH[:SETBACK], --waterway and --railway alike: sets that edge of the site.
// "" or what is wrong (an edge that does not exist, a width not above 0 ...).
std::string ApplySiteEdgeOption(SiteEdgeKind kind, const std::string& value, Site& site);

// The edges' kinds are kept in the drawing as a text on a layer that is switched off, one per
// site layer; the text names the outline's vertex count and perimeter so that a redrawn outline
// is not given the old edges.
inline constexpr const char* kSiteRecordLayer = "VELSORN_SITE";
void StoreSiteEdges(host::IDocument& doc, const Site& site);
// Fills site.edges from the drawing's record for site.layer; false when there is none or it
// was written for another outline.
bool RecallSiteEdges(host::IDocument& doc, Site& site);

// The record's text and its reading (exposed for tests).
std::string SiteRecordText(const Site& site);
bool ParseSiteRecord(const std::string& text, Site& site);

}  // namespace velsorn
