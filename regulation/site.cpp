// Reading the site outline from a layer, the edge options of the command line, and the hidden
// record that keeps the edges' kinds with the drawing.
#include "regulation/site.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/angles.h"
#include "core/limits.h"
#include "core/site_parameters.h"
#include "host/output.h"

namespace velsorn {
namespace {

// Two ends within this distance (drawing units) join.
constexpr long double kJoin = 1.0;

// Compares in plan only, ignoring z, and the limit is inclusive: ends exactly 1 unit apart join,
// ends 1.5 apart do not.
bool Near(TAcadPoint a, TAcadPoint b) { return std::hypot(a.x - b.x, a.y - b.y) <= kJoin; }

// format must take exactly one double; a result longer than 63 characters is cut.
std::string Format(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// One straight side in the direction it was drawn; ChainLines may walk it from b to a.
struct Piece {
    TAcadPoint a, b;
};

// Joins the lines end to start into one loop from the first one, in its direction.
std::string ChainLines(std::vector<Piece> pieces, std::vector<TAcadPoint>& out) {
    // On an error out may hold a partial chain, so it is usable only when the returned text is
    // empty.
    out.clear();
    if (pieces.size() < 3)
        return "敷地の外形が閉じていません (線分が " + std::to_string(pieces.size()) + " 本しかありません).";
    // Example: (0,0)-(10,0), (10,10)-(10,0), (10,10)-(0,0). The second line touches the end (10,0)
    // with its b, so it is walked backwards and adds (10,0); the third adds (10,10) and ends at
    // the start, giving three vertices.
    std::vector<bool> used(pieces.size(), false);
    used[0] = true;
    out.push_back(pieces[0].a);
    TAcadPoint end = pieces[0].b;
    for (std::size_t taken = 1; taken < pieces.size(); ++taken) {
        std::size_t next = pieces.size();
        bool reversed = false;
        // pieces.size() stands for "none found". The search stops at the first match, so where
        // several lines meet at one point the earliest in the list is taken.
        for (std::size_t i = 0; i < pieces.size() && next == pieces.size(); ++i) {
            if (used[i]) continue;
            if (Near(pieces[i].a, end)) next = i;
            else if (Near(pieces[i].b, end)) next = i, reversed = true;
        }
        if (next == pieces.size()) {
            // Lines are still unused here. If the chain is already back at its start they belong
            // to something else; otherwise there is a gap, reported at the loose end.
            if (Near(end, out.front())) return "敷地の画層に外形が複数あります (閉じた外形のほかに線分が残っています).";
            return "敷地の外形が閉じていません (" + Format("%.0f", static_cast<double>(end.x)) + ", " +
                   Format("%.0f", static_cast<double>(end.y)) + " で途切れています).";
        }
        used[next] = true;
        // The corner takes the coordinates of the line that leaves it, so a small gap within the
        // tolerance closes without an extra vertex.
        out.push_back(reversed ? pieces[next].b : pieces[next].a);
        end = reversed ? pieces[next].a : pieces[next].b;
    }
    // The last end is only tested, not added, because the first vertex already stands for it.
    if (!Near(end, out.front()))
        return "敷地の外形が閉じていません (" + Format("%.0f", static_cast<double>(end.x)) + ", " +
               Format("%.0f", static_cast<double>(end.y)) + " で途切れています).";
    return "";
}

// Drops repeated vertices (a zero-length edge has no side to face).
void DropRepeats(std::vector<TAcadPoint>& v) {
    // Each point is measured against the last one kept, not its direct predecessor: at x = 0, 0.8,
    // 1.6 the middle one goes and 1.6 stays. Points at the tail that meet the first go too, since
    // the outline closes by itself.
    std::vector<TAcadPoint> kept;
    for (const TAcadPoint& p : v)
        if (kept.empty() || !Near(kept.back(), p)) kept.push_back(p);
    while (kept.size() > 1 && Near(kept.front(), kept.back())) kept.pop_back();
    v = std::move(kept);
}

// In drawing units, with the closing edge included. It serves to recognise the outline in the
// stored record.
long double Perimeter(const Site& site) {
    long double sum = 0;
    for (int k = 1; k <= site.EdgeCount(); ++k) sum += site.EdgeLength(k);
    return sum;
}

// These letters are stored in drawings and ParseSiteRecord reads them back, so changing one makes
// existing records unreadable.
char KindLetter(SiteEdgeKind kind) {
    switch (kind) {
        case SiteEdgeKind::Road: return 'R';
        case SiteEdgeKind::Waterway: return 'W';
        case SiteEdgeKind::Railway: return 'T';
        case SiteEdgeKind::Neighbour: break;
    }
    return 'N';
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline gives no field after a final separator, so it is added here: "2:6:" yields three
    // parts, the last empty. An empty text yields none.
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

}  // namespace

long double Site::EdgeLength(int k) const {
    const TAcadPoint a = EdgeStart(k), b = EdgeEnd(k);
    return std::hypot(b.x - a.x, b.y - a.y);
}

long double Site::EdgeDirection(int k) const {
    const TAcadPoint a = EdgeStart(k), b = EdgeEnd(k);
    return std::atan2(b.y - a.y, b.x - a.x);
}

bool Site::CounterClockwise() const {
    // The shoelace sum, twice the signed area: positive for a counter-clockwise outline. A zero
    // area counts as clockwise.
    long double area = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const TAcadPoint a = vertices[i], b = vertices[(i + 1) % vertices.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area > 0;
}

// Walking counter-clockwise the site lies on the left, so outward is a quarter turn right. The
// bottom edge of such a square has direction 0 and faces -90 degrees. The sum may leave the range
// -pi to pi; CompassName wraps it.
long double Site::EdgeOutward(int k) const { return EdgeDirection(k) + (CounterClockwise() ? -kPi / 2 : kPi / 2); }

const char* SiteEdgeKindName(SiteEdgeKind kind) {
    switch (kind) {
        case SiteEdgeKind::Road: return "道路";
        case SiteEdgeKind::Waterway: return "水路";
        case SiteEdgeKind::Railway: return "線路";
        case SiteEdgeKind::Neighbour: break;
    }
    return "隣地";
}

std::string CompassName(long double angle, long double true_north) {
    static const char* const kNames[] = {"北", "北西", "西", "南西", "南", "南東", "東", "北東"};
    // Counter-clockwise from north in eighths.
    long double turn = std::fmod(angle - true_north, 2 * kPi);
    if (turn < 0) turn += 2 * kPi;
    // Rounds to the nearest eighth. A turn of 350 degrees is 7.78 eighths and rounds to 8, which
    // the remainder brings back to 0, north.
    const int eighth = static_cast<int>(std::lround(turn / (kPi / 4))) % 8;
    return kNames[eighth];
}

std::string SiteEdgeListing(const Site& site, long double true_north) {
    std::string out;
    for (int k = 1; k <= site.EdgeCount(); ++k) {
        // site.edges must hold an entry for each vertex, as ReadSiteFromLayer leaves it.
        const SiteEdge& e = site.edges[k - 1];
        out += "辺" + std::to_string(k) + "  " + Format("%.3f", static_cast<double>(site.EdgeLength(k) / 1000)) +
               " m  " + CompassName(site.EdgeOutward(k), true_north) + "向き  " + SiteEdgeKindName(e.kind);
        if (e.kind != SiteEdgeKind::Neighbour) out += " 幅員 " + Format("%g", e.width_m) + " m";
        if (e.setback_m > 0) out += " 後退 " + Format("%g", e.setback_m) + " m";
        out += '\n';
    }
    return out;
}

std::string ReadSiteFromLayer(host::IDocument& doc, const std::string& layer, Site& site) {
    // Earlier vertices and edges are dropped at once, even if reading then fails. Use the site
    // only when the returned text is empty: the final area test comes after the vertices are
    // stored but before the edges exist.
    site = Site{};
    site.layer = layer;
    std::vector<Piece> lines;
    std::vector<std::vector<TAcadPoint>> loops;
    int open_polylines = 0;
    bool bulged = false;
    {
        host::Ref<host::ISelectionSet> set = host::GetTempSelectionSet(doc);
        try {
            // Group code 8 filters by layer and 0 by entity type. The temporary set is deleted on
            // both the normal and the exception path.
            set->Select(host::SelectMode::All, {}, {}, {{8, layer}, {0, "LINE,LWPOLYLINE,POLYLINE"}});
            for (int i = 0; i < set->Count(); ++i) {
                host::Ref<host::IEntity> e = set->Item(i);
                if (auto* line = dynamic_cast<host::ILine*>(e.get())) {
                    lines.push_back({line->StartPoint(), line->EndPoint()});
                } else if (auto* pl = dynamic_cast<host::IPolyline*>(e.get())) {
                    const std::vector<double> c = pl->Coordinates();
                    // A lightweight polyline lists x, y pairs, the older kinds x, y, z triples.
                    // The wrong stride would mix the coordinates.
                    const std::size_t stride = e->EntityName() == "AcDbPolyline" ? 2 : 3;
                    std::vector<TAcadPoint> pts;
                    for (std::size_t j = 0; j + stride <= c.size(); j += stride) pts.push_back({c[j], c[j + 1], 0});
                    for (int j = 0; j < static_cast<int>(pts.size()) && stride == 2; ++j)
                        bulged |= pl->GetBulge(j) != 0;
                    // Drawn shut without the closed flag also counts, provided there are more than
                    // two points.
                    if (pl->Closed() || (pts.size() > 2 && Near(pts.front(), pts.back()))) {
                        loops.push_back(pts);
                    } else {
                        ++open_polylines;
                        // An open polyline is broken into its segments, so it can form the outline
                        // together with plain lines.
                        for (std::size_t j = 0; j + 1 < pts.size(); ++j) lines.push_back({pts[j], pts[j + 1]});
                    }
                }
            }
        } catch (...) {
            set->Delete();
            throw;
        }
        set->Delete();
    }
    if (bulged) return "画層 " + layer + " の敷地外形に円弧があります. 敷地は直線の辺で描いて下さい.";
    if (loops.empty() && lines.empty()) return "画層 " + layer + " に敷地の外形 (線分またはポリライン) がありません.";
    if (loops.size() > 1 || (loops.size() == 1 && !lines.empty()))
        return "画層 " + layer + " に敷地の外形が複数あります. 外形を一つだけ残して下さい.";
    std::vector<TAcadPoint> vertices;
    if (loops.size() == 1) {
        vertices = loops[0];
    } else if (std::string e = ChainLines(lines, vertices); !e.empty()) {
        return "画層 " + layer + ": " + e;
    }
    // Must come before the count below: four corners with two of them within 1 unit make a
    // triangle, and three such corners make no site.
    DropRepeats(vertices);
    if (vertices.size() < 3) return "画層 " + layer + " の敷地外形に面積がありません.";
    // Far out, the offsets and measurement points of the site would be lost in the rounding.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!WithinCoordinateBound(vertices[i].x) || !WithinCoordinateBound(vertices[i].y))
            return "画層 " + layer + " の敷地外形の頂点 " + std::to_string(i + 1) +
                   " の座標が大きすぎます（絶対値が 1e12 を超えています）.";
    site.vertices = vertices;
    // Rejects outlines enclosing less than 1 square drawing unit, such as (0,0), (10,0), (20,0) on
    // one line, which have no inside for the edges to face away from.
    if (std::fabs(static_cast<double>([&] {
            long double a = 0;
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                const TAcadPoint p = vertices[i], q = vertices[(i + 1) % vertices.size()];
                a += p.x * q.y - p.y * q.x;
            }
            return a / 2;
        }())) < 1.0)
        return "画層 " + layer + " の敷地外形に面積がありません.";
    // One default neighbour edge per vertex, so edges[k - 1] exists for each edge number. Stored
    // kinds and command-line options are applied on top.
    site.edges.assign(vertices.size(), SiteEdge{});
    return "";
}

std::string ApplySiteEdgeOption(SiteEdgeKind kind, const std::string& value, Site& site) {
    const std::string name = SiteEdgeKindName(kind);
    const std::vector<std::string> parts = Split(value, ':');
    if (parts.size() < 2 || parts.size() > 3)
        return name + "の辺は 辺番号:幅員[:後退距離] の形で指定して下さい (例: 2:6) (\"" + value + "\").";
    double edge = 0, width = 0, setback = 0;
    // The number is read as a double, so 2.5 is refused here, and NaN too because it differs from
    // itself. The range test below must pass before the value is used as an index.
    if (!ParseNumber(parts[0], edge) || edge != std::floor(edge))
        return name + "の辺番号は整数で指定して下さい (\"" + parts[0] + "\").";
    if (edge < 1 || edge > site.EdgeCount())
        return "敷地に辺 " + parts[0] + " はありません (辺は 1～" + std::to_string(site.EdgeCount()) + ").";
    if (!ParseNumber(parts[1], width) || !std::isfinite(width))
        return "辺 " + parts[0] + " の" + name + "の幅員は m 単位の数値で指定して下さい (\"" + parts[1] + "\").";
    if (!(width > 0))
        return "辺 " + parts[0] + " の" + name + "の幅員は 0 m より大きい値を指定して下さい (" + parts[1] + ").";
    if (width > 1000)
        return "辺 " + parts[0] + " の" + name + "の幅員 " + parts[1] + " m は大きすぎます (1000 m 以下にして下さい).";
    // The negated comparison also refuses NaN. When the third part is left out, the setback stays
    // 0.
    if (parts.size() == 3 && (!ParseNumber(parts[2], setback) || !(setback >= 0) || setback > 1000))
        return "辺 " + parts[0] + " の後退距離は 0～1000 m で指定して下さい (\"" + parts[2] + "\").";
    // Written only after all tests pass, so an error leaves the edge as it was. The whole edge is
    // replaced: giving it again without a setback clears the earlier one.
    SiteEdge& e = site.edges[static_cast<std::size_t>(edge) - 1];
    e.kind = kind;
    e.width_m = width;
    e.setback_m = setback;
    return "";
}

std::string SiteRecordText(const Site& site) {
    // A 20000 by 10000 rectangle on layer A whose edge 2 is a 6 m road gives
    // "VELSORN-SITE|A|4|60000|2:R:6:0".
    std::string text = "VELSORN-SITE|" + site.layer + "|" + std::to_string(site.EdgeCount()) + "|" +
                       Format("%.0f", static_cast<double>(Perimeter(site)));
    for (int k = 1; k <= site.EdgeCount(); ++k) {
        const SiteEdge& e = site.edges[k - 1];
        // Default edges are left out; the reader starts from defaults, so they come back
        // unchanged.
        if (e == SiteEdge{}) continue;
        // 17 significant digits bring a double back exactly.
        text += "|" + std::to_string(k) + ":" + KindLetter(e.kind) + ":" + Format("%.17g", e.width_m) + ":" +
                Format("%.17g", e.setback_m);
    }
    return text;
}

bool ParseSiteRecord(const std::string& text, Site& site) {
    const std::vector<std::string> parts = Split(text, '|');
    if (parts.size() < 4 || parts[0] != "VELSORN-SITE" || parts[1] != site.layer) return false;
    // The outline is recognised by vertex count and perimeter, within 2 units to absorb rounding.
    // Its position is not compared, so a site that was only moved keeps its edges.
    double count = 0, perimeter = 0;
    if (!ParseNumber(parts[2], count) || count != site.EdgeCount() || !ParseNumber(parts[3], perimeter) ||
        std::fabs(perimeter - static_cast<double>(Perimeter(site))) > 2)
        return false;
    // Filled aside and copied at the end, so a record that fails halfway leaves site.edges
    // untouched.
    std::vector<SiteEdge> edges(site.vertices.size());
    for (std::size_t i = 4; i < parts.size(); ++i) {
        const std::vector<std::string> f = Split(parts[i], ':');
        double k = 0;
        if (f.size() != 4 || f[1].size() != 1 || !ParseNumber(f[0], k) || k < 1 || k > site.EdgeCount() ||
            k != std::floor(k))
            return false;
        SiteEdge e;
        switch (f[1][0]) {
            case 'R': e.kind = SiteEdgeKind::Road; break;
            case 'W': e.kind = SiteEdgeKind::Waterway; break;
            case 'T': e.kind = SiteEdgeKind::Railway; break;
            case 'N': e.kind = SiteEdgeKind::Neighbour; break;
            default: return false;
        }
        if (!ParseNumber(f[2], e.width_m) || !ParseNumber(f[3], e.setback_m)) return false;
        edges[static_cast<std::size_t>(k) - 1] = e;
    }
    site.edges = edges;
    return true;
}

namespace {

// The record's texts for the site's layer, in drawing order.
std::vector<host::Ref<host::IText>> SiteRecords(host::IDocument& doc, const std::string& layer) {
    std::vector<host::Ref<host::IText>> found;
    host::Ref<host::ISelectionSet> set = host::GetTempSelectionSet(doc);
    try {
        set->Select(host::SelectMode::All, {}, {}, {{8, kSiteRecordLayer}, {0, "TEXT"}});
        for (int i = 0; i < set->Count(); ++i) {
            auto text = std::dynamic_pointer_cast<host::IText>(set->Item(i));
            if (!text) continue;
            const std::vector<std::string> parts = Split(text->TextString(), '|');
            // Records of other site layers share this drawing layer and must be passed over, since
            // StoreSiteEdges deletes surplus entries from this list.
            if (parts.size() >= 2 && parts[0] == "VELSORN-SITE" && parts[1] == layer) found.push_back(text);
        }
    } catch (...) {
        set->Delete();
        throw;
    }
    set->Delete();
    return found;
}

}  // namespace

void StoreSiteEdges(host::IDocument& doc, const Site& site) {
    const std::string text = SiteRecordText(site);
    std::vector<host::Ref<host::IText>> records = SiteRecords(doc, site.layer);
    if (!records.empty()) {
        // Rewrites the first record in place and removes the rest, leaving one per site layer.
        records.front()->SetTextString(text);
        for (std::size_t i = 1; i < records.size(); ++i) records[i]->Delete();
        return;
    }
    host::Ref<host::ILayer> layer = doc.Database()->Layers()->Add(kSiteRecordLayer);
    // Off, so that the record never shows on a sheet or in the drawing window.
    if (layer->Color() > 0) layer->SetColor(-layer->Color());
    // The position is just an anchor; reading the record back does not use it.
    const TAcadPoint at = site.vertices.empty() ? TAcadPoint{} : site.vertices.front();
    host::Ref<host::IText> t = doc.ModelSpace()->AddText(text, at, 100);
    // SiteRecords searches this layer only, so without this step the record would not be found
    // again.
    t->SetLayer(kSiteRecordLayer);
}

// Needs site.layer and the vertices filled in first. The first record that fits wins, and on false
// the edges stay as they were.
bool RecallSiteEdges(host::IDocument& doc, Site& site) {
    for (const auto& record : SiteRecords(doc, site.layer))
        if (ParseSiteRecord(record->TextString(), site)) return true;
    return false;
}

}  // namespace velsorn
