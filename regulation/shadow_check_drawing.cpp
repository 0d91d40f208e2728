// Drawing the check: polylines for the lines and regions, red hatch lines clipped to each region,
// marks at the worst points and the summary above the lines' north-west corner.
#include "regulation/shadow_check_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/output.h"
#include "regulation/measurement_lines.h"

namespace velsorn {
namespace {

// Turns a finished check result into host entities on one layer, inside one undo mark.
// DrawShadowCheck works in passes: the boundary and measurement lines, the equal-time lines, the
// regions with the worst points, and last the summary. Entities are made through Painter, which
// holds the block, the layer and the running count that becomes the return value. The
// measurement-line pass also gathers the west and north limits that place the summary, so it has
// to run before it.
constexpr int kRed = 1, kGreen = 3, kCyan = 4, kBlue = 5, kMagenta = 6, kWhite = 7;

// Adds one entity per call and counts it after its properties are set; when a host call throws,
// that entity stays uncounted.
struct Painter {
    host::Ref<host::IBlock> space;
    std::string layer;
    int drawn = 0;

    void Closed(const std::vector<TAcadPoint>& pts, int color, const std::vector<double>& bulges = {}) {
        std::vector<double> xy;
        for (const TAcadPoint& p : pts) {
            xy.push_back(static_cast<double>(p.x));
            xy.push_back(static_cast<double>(p.y));
        }
        host::Ref<host::IPolyline> pl = space->AddLightWeightPolyline(xy);
        pl->SetClosed(true);
        // Entry i bends the side from vertex i to the next, so the list must not be longer than
        // pts. Left empty, as for regions and equal-time lines, the sides stay straight.
        for (std::size_t i = 0; i < bulges.size(); ++i)
            if (bulges[i] != 0) pl->SetBulge(static_cast<int>(i), bulges[i]);
        pl->SetColor(color);
        pl->SetLayer(layer);
        pl->Update();
        ++drawn;
    }
    void Line(TAcadPoint a, TAcadPoint b, int color) {
        host::Ref<host::ILine> l = space->AddLine(a, b);
        l->SetColor(color);
        l->SetLayer(layer);
        ++drawn;
    }
    void Text(const std::string& text, TAcadPoint at, double height, int color) {
        host::Ref<host::IText> t = space->AddText(text, at, height);
        t->SetScaleFactor(0.8);
        t->SetColor(color);
        t->SetLayer(layer);
        ++drawn;
    }
    void Circle(TAcadPoint c, double r, int color) {
        host::Ref<host::ICircle> e = space->AddCircle(c, r);
        e->SetColor(color);
        e->SetLayer(layer);
        ++drawn;
    }
};

// Hatch lines at 45 degrees every `step`, cut to the inside of the polygon (even-odd).
void Hatch(Painter& p, const std::vector<TAcadPoint>& poly, double step, int color) {
    // y - x is constant along a 45 degree line, so its range over the corners tells which lines
    // can meet the polygon. Without corners lo stays above hi and nothing is drawn.
    long double lo = std::numeric_limits<long double>::max(), hi = -lo;
    for (const TAcadPoint& q : poly) {
        lo = std::min(lo, q.y - q.x);
        hi = std::max(hi, q.y - q.x);
    }
    // Starting on a multiple of step lines up the hatches of neighbouring regions. step must be
    // above zero, or the loop would not advance.
    for (long double c = std::ceil(lo / step) * step; c <= hi; c += step) {
        // Where the line y = x + c crosses the polygon's sides, by x.
        std::vector<long double> xs;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const TAcadPoint& a = poly[i];
            const TAcadPoint& b = poly[(i + 1) % poly.size()];
            const long double fa = a.y - a.x - c, fb = b.y - b.x - c;
            // A corner exactly on the line counts as below it, so an outline passing through the
            // corner is counted once, not twice, and the crossings still pair up.
            if ((fa > 0) == (fb > 0)) continue;
            // For the square (0,0) to (10,10) and c = 5, the top side has fa = -5 and fb = 5, so t
            // = 0.5 and x = 5; the left side gives x = 0. The hatch runs from (0,5) to (5,10).
            const long double t = fa / (fa - fb);
            xs.push_back(a.x + (b.x - a.x) * t);
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            p.Line({xs[i], xs[i] + c, 0}, {xs[i + 1], xs[i + 1] + c, 0}, color);
    }
}

}  // namespace

std::vector<std::string> ShadowCheckSummary(const ShadowCheckResult& r) {
    std::vector<std::string> lines = {VerdictText(r.complies)};
    for (const LineCheck& l : r.lines) lines.push_back(MarginText(l));
    for (const LineCheck& l : r.lines) lines.push_back(ExcessText(l));
    return lines;
}

int DrawShadowCheck(host::IApplication& app, const ShadowCheckInputs& in, const ShadowCheckResult& r,
                    double text_height, const std::string& layer) {
    host::Ref<host::IDocument> doc = app.ActiveDocument();
    doc->StartUndoMark();
    Painter p{doc->ModelSpace(), layer};
    // Texts legible beside lines a hundred metres long: at least a 150th of the lines' size.
    long double lx0 = 1e300L, ly0 = 1e300L, lx1 = -1e300L, ly1 = -1e300L;
    for (const auto& loop : r.lines[1].line)
        for (const OffsetVertex& v : loop) {
            lx0 = std::min(lx0, v.at.x), ly0 = std::min(ly0, v.at.y);
            lx1 = std::max(lx1, v.at.x), ly1 = std::max(ly1, v.at.y);
        }
    if (lx1 > lx0) text_height = std::max(text_height, static_cast<double>(std::max(lx1 - lx0, ly1 - ly0) / 150));
    try {
        host::EnsureLayer(app, layer);
        p.Closed(r.deemed_boundary, kWhite);
        long double x0 = std::numeric_limits<long double>::max(), y1 = -x0;
        for (const LineCheck& l : r.lines) {
            for (const auto& loop : l.line) {
                std::vector<TAcadPoint> pts;
                std::vector<double> bulges;
                for (const OffsetVertex& v : loop) {
                    pts.push_back(v.at);
                    bulges.push_back(v.bulge);
                    x0 = std::min(x0, v.at.x);
                    y1 = std::max(y1, v.at.y);
                }
                p.Closed(pts, l.distance_m == 5 ? kGreen : kCyan, bulges);
            }
        }
        for (const LineCheck& l : r.lines) {
            const int color = l.distance_m == 5 ? kMagenta : kBlue;
            for (const auto& outline : l.equal_time) {
                p.Closed(outline, color);
                // Labelled at the northmost point in drawing terms, where the line is easiest to find.
                const auto top = std::max_element(outline.begin(), outline.end(),
                                                  [](const TAcadPoint& a, const TAcadPoint& b) { return a.y < b.y; });
                p.Text(FormatHoursJa(l.limit_h), {top->x, top->y, 0}, text_height, color);
            }
        }
        for (const LineCheck& l : r.lines) {
            for (const ShadowRegion& v : l.violations) {
                p.Closed(v.outline, kRed);
                Hatch(p, v.outline, text_height * 1.5, kRed);
                // The label goes to the mean of the corners, not the centre of area, so it leans
                // towards densely traced stretches. The outline must have a corner to divide by.
                long double cx = 0, cy = 0;
                for (const TAcadPoint& q : v.outline) cx += q.x, cy += q.y;
                cx /= v.outline.size();
                cy /= v.outline.size();
                char area[64];
                std::snprintf(area, sizeof area, "超過 %.2f m²", v.area_m2);
                p.Text(area, {cx, cy, 0}, text_height, kRed);
            }
            // Judged on time alone: a worst time equal to the limit fails, while an excess area
            // does not colour this mark.
            const bool fails = !(l.worst_h < l.limit_h);
            const TAcadPoint at{l.worst_at.x, l.worst_at.y, 0};
            p.Circle(at, text_height / 2, fails ? kRed : kGreen);
            p.Text("最大 " + FormatHoursJa(l.worst_h), {at.x + text_height, at.y + text_height / 2, 0}, text_height,
                   fails ? kRed : kGreen);
        }
        // The summary above the lines, verdict first and larger.
        const std::vector<std::string> summary = ShadowCheckSummary(r);
        double y = static_cast<double>(y1) + text_height * (2 * summary.size() + 2);
        for (std::size_t i = 0; i < summary.size(); ++i) {
            const double h = i == 0 ? text_height * 2 : text_height;
            p.Text(summary[i], {x0, y, 0}, h, i == 0 ? (r.complies ? kGreen : kRed) : kWhite);
            y -= 2 * text_height;
            if (i == 0) y -= text_height;
        }
        (void)in;
    } catch (...) {
        // A second failure while closing the undo mark is swallowed, so the caller receives the
        // first exception.
        try {
            doc->EndUndoMark();
        } catch (...) {
        }
        throw;
    }
    doc->EndUndoMark();
    return p.drawn;
}

}  // namespace velsorn
