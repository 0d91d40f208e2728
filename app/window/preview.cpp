// The preview list, its projection and fit, and a small line rasteriser for the picture.
#include "app/window/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/angles.h"

namespace velsorn {
namespace {

// Draws a building as coloured lines in an image, in separate stages. PreviewList tags each
// segment with a kind in its id, and ProjectPreview carries that tag along while flattening the
// points and gathering their extents. FitScale derives a scale from those extents. PaintPreview
// takes a scale and a centre, maps both ends of each line through PreviewPixel and hands them to
// DrawPixelLine with the colour of the kind.
std::uint32_t KindColour(int kind) {
    switch (kind) {
        case kPreviewFootprint: return kPreviewSilver;
        case kPreviewVertical: return kPreviewGrey;
        default: return kPreviewRed;
    }
}

TLineEnt Line(int kind, TAcadPoint st, TAcadPoint ed) {
    TLineEnt line;
    line.id = kind;
    line.st = st;
    line.ed = ed;
    return line;
}

TAcadPoint Grounded(TAcadPoint p) { return {p.x, p.y, 0}; }

// Cuts the segment to the rectangle [lo_x, hi_x] x [lo_y, hi_y] (Liang-Barsky); false when
// nothing of it lies inside.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double lo_x, double lo_y, double hi_x, double hi_y) {
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    // p and q describe the borders in the order low x, high x, low y, high y. A negative p means
    // the segment enters across that border and may raise t0; a positive p means it leaves and may
    // lower t1. For x from -10 to 10 against 0 to 5, t0 becomes 0.5 and t1 0.75, which leaves 0 to
    // 5.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this border never crosses it, so only the side it lies on counts;
        // this also avoids dividing by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    const double sx = x1, sy = y1;
    x1 = sx + t0 * dx;
    y1 = sy + t0 * dy;
    x2 = sx + t1 * dx;
    y2 = sy + t1 * dy;
    return true;
}

}  // namespace

std::vector<TLineEnt> PreviewList(const std::vector<TLineEnt>& edges, bool with_ground) {
    std::vector<TLineEnt> list;
    list.reserve(with_ground ? edges.size() * 4 : edges.size());
    for (const TLineEnt& e : edges) list.push_back(Line(kPreviewEdge, e.st, e.ed));
    if (!with_ground) return list;
    for (const TLineEnt& e : edges) list.push_back(Line(kPreviewFootprint, Grounded(e.st), Grounded(e.ed)));
    for (const TLineEnt& e : edges) {
        if (e.st.z > 0) list.push_back(Line(kPreviewVertical, e.st, Grounded(e.st)));
        if (e.ed.z > 0) list.push_back(Line(kPreviewVertical, e.ed, Grounded(e.ed)));
    }
    return list;
}

PreviewProjection ProjectPreview(const std::vector<TLineEnt>& list, int hdeg, int vdeg) {
    const double v = vdeg * kPiDouble / 180.0;
    // At hdeg 360 the plan is not turned; at 270, h is 90 degrees and the point (1, 0) lands at
    // (0, -1) when vdeg is 0.
    const double h = (360 - hdeg) * kPiDouble / 180.0;
    const double cos_v = std::cos(v), sin_v = std::sin(v);
    const auto project = [&](TAcadPoint p, double& X, double& Y) {
        const double x = static_cast<double>(p.x), y = static_cast<double>(p.y), z = static_cast<double>(p.z);
        const double d = std::sqrt(x * x + y * y);
        const double theta = std::atan2(y, x);
        X = d * std::cos(theta - h);
        Y = d * std::sin(theta - h) * cos_v + z * sin_v;
    };

    PreviewProjection out;
    out.lines.reserve(list.size());
    // The first point seeds the extents; starting from the zero defaults would pull the origin
    // into the box of a building drawn far from it.
    bool first = true;
    const auto extend = [&](double X, double Y) {
        if (first) {
            out.minX = out.maxX = X;
            out.minY = out.maxY = Y;
            first = false;
            return;
        }
        out.minX = std::min(out.minX, X);
        out.maxX = std::max(out.maxX, X);
        out.minY = std::min(out.minY, Y);
        out.maxY = std::max(out.maxY, Y);
    };
    for (const TLineEnt& line : list) {
        ProjectedLine p;
        p.kind = line.id;
        project(line.st, p.x1, p.y1);
        project(line.ed, p.x2, p.y2);
        extend(p.x1, p.y1);
        extend(p.x2, p.y2);
        out.lines.push_back(p);
    }
    return out;
}

double FitScale(const PreviewProjection& projection, int width) {
    const double span = std::max(projection.maxX - projection.minX, projection.maxY - projection.minY);
    // A span of 100 in a width of 400 pixels gives 0.3 units per pixel, so the span covers about
    // 333 pixels.
    return std::fabs(1.2 * span / width);
}

PixelPoint PreviewPixel(double X, double Y, double scale, double xcen, double ycen, int width, int height) {
    // Half the width serves both offsets: the picture is square. Ties go to the even neighbour.
    const double half = width / 2.0;
    // A zero scale makes these divisions infinite or NaN, and DrawPixelLine then drops the line.
    return {std::nearbyint((X - xcen) / scale + half), height - std::nearbyint((Y - ycen) / scale + half)};
}

void PaintPreview(Image& image, const PreviewProjection& projection, double scale, double xcen, double ycen) {
    image.pixels.assign(static_cast<std::size_t>(std::max(image.width, 0)) * std::max(image.height, 0), kPreviewBlack);
    for (const ProjectedLine& line : projection.lines) {
        const PixelPoint a = PreviewPixel(line.x1, line.y1, scale, xcen, ycen, image.width, image.height);
        const PixelPoint b = PreviewPixel(line.x2, line.y2, scale, xcen, ycen, image.width, image.height);
        DrawPixelLine(image, a.col, a.row, b.col, b.row, KindColour(line.kind));
    }
}

void DrawPixelLine(Image& image, double col1, double row1, double col2, double row2, std::uint32_t colour) {
    if (image.width <= 0 || image.height <= 0) return;
    // Must come before clipping and rounding: a NaN fails every comparison in ClipSegment and
    // would pass through it to lround.
    if (!std::isfinite(col1) || !std::isfinite(row1) || !std::isfinite(col2) || !std::isfinite(row2)) return;
    // Cut to a frame one pixel wider than the picture, so that the stepping below stays within
    // int and a cut end still leaves the picture along the same pixels.
    if (!ClipSegment(col1, row1, col2, row2, -1, -1, image.width, image.height)) return;
    long x = std::lround(col1), y = std::lround(row1);
    const long x2 = std::lround(col2), y2 = std::lround(row2);
    const long dx = std::labs(x2 - x), dy = -std::labs(y2 - y);
    const long sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    // From (0, 0) to (4, 2), err starts at 4 - 2 = 2 and the pixels set are (0, 0), (1, 1), (2,
    // 1), (3, 2) and (4, 2).
    long err = dx + dy;
    for (;;) {
        // Still needed after the cut, since the frame takes in column and row -1 as well as width
        // and height.
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = colour;
        if (x == x2 && y == y2) break;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace velsorn
