// The building preview: the list of lines shown (edges, footprints, verticals), their oblique
// parallel projection, the fit to the picture and the one-pixel drawing into the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "app/window/controls.h"
#include "core/records.h"

namespace velsorn {

// The kind of a preview line, kept in TLineEnt::id.
enum PreviewKind : int { kPreviewEdge = 0, kPreviewFootprint = 1, kPreviewVertical = 2 };

inline constexpr std::uint32_t kPreviewBlack = 0xFF000000u;
inline constexpr std::uint32_t kPreviewRed = 0xFFFF0000u;
inline constexpr std::uint32_t kPreviewSilver = 0xFFC0C0C0u;
inline constexpr std::uint32_t kPreviewGrey = 0xFF808080u;

// The building's edges, then (with_ground) their footprints at z = 0 and a vertical line down
// from every edge end above z = 0.
std::vector<TLineEnt> PreviewList(const std::vector<TLineEnt>& edges, bool with_ground);

struct ProjectedLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int kind = kPreviewEdge;
};

struct PreviewProjection {
    std::vector<ProjectedLine> lines;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;  // all zero for an empty list
};

// The plan turned by -(360 - hdeg) degrees about the origin, then tilted up by vdeg degrees:
// heights rise by sin v and plan depth shrinks by cos v.
PreviewProjection ProjectPreview(const std::vector<TLineEnt>& list, int hdeg, int vdeg);

// Drawing units per pixel that fit the larger extent into the picture width with a 20 % margin;
// 0 when the extent is zero in both directions.
double FitScale(const PreviewProjection& projection, int width);

// The pixel of a projected point: nearest integers, rows counted down from the top.
struct PixelPoint {
    double col = 0, row = 0;
};
PixelPoint PreviewPixel(double X, double Y, double scale, double xcen, double ycen, int width, int height);

// Fills the picture with black and draws every line in its kind's colour, later lines over
// earlier ones.
void PaintPreview(Image& image, const PreviewProjection& projection, double scale, double xcen, double ycen);

// A one-pixel line between two pixel centres, both ends included; the parts outside the
// picture are cut off, ends that are not finite draw nothing.
void DrawPixelLine(Image& image, double col1, double row1, double col2, double row2, std::uint32_t colour);

}  // namespace velsorn
