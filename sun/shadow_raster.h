// The raster side of the equal-time diagram: the counter grid, the one-bit shadow raster and the
// square of drawing space it covers, the painting of shapes and of a moment's shadow into it, and
// the counting of one painted box. Painting lives in raster_painting.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "sun/sun.h"

namespace velsorn {

inline constexpr int kCountGridSize = 2000;

// 2000 x 2000 unsigned 16-bit counters, row-major; a pass with mesh count M uses the top-left
// M x M cells with the full row length.
class ShadowCounts {
public:
    ShadowCounts() : cells_(static_cast<size_t>(kCountGridSize) * kCountGridSize) {}
    uint16_t* Row(int r) { return cells_.data() + static_cast<size_t>(r) * kCountGridSize; }
    const uint16_t* Row(int r) const { return cells_.data() + static_cast<size_t>(r) * kCountGridSize; }
    uint16_t& At(int r, int c) { return Row(r)[c]; }
    uint16_t At(int r, int c) const { return Row(r)[c]; }
    void Zero();

private:
    std::vector<uint16_t> cells_;
};

// M x M pixels of one bit: set = lit, clear = shadow; the leftmost pixel of a byte is its highest
// bit. Padding bits beyond column M - 1 stay lit.
class ShadowRaster {
public:
    void Reset(int M);  // sizes the raster (M <= 2000) and clears it
    void Clear();       // all lit
    int Size() const { return size_; }
    int RowBytes() const { return row_bytes_; }
    const uint8_t* Row(int r) const { return bytes_.data() + static_cast<size_t>(r) * row_bytes_; }
    bool IsShadow(int r, int c) const { return !(Row(r)[c >> 3] & (0x80 >> (c & 7))); }
    // Shadow on columns c0 ... c1 of row r, clipped to the raster.
    void PaintSpan(long long r, long long c0, long long c1);

private:
    int size_ = 0, row_bytes_ = 0;
    std::vector<uint8_t> bytes_;
};

// A raster position: column and row as integers (row 0 is the top).
struct RasterCell {
    long long col = 0;
    long long row = 0;
    bool operator==(const RasterCell&) const = default;
};

// The square of drawing space that the raster covers.
struct RasterFrame {
    int M = 0;
    double s = 0;   // mesh size
    double x0 = 0;  // txmin
    double y0 = 0;  // tymin
    RasterCell CellOf(long double x, long double y) const;
    // Drawing point of a traced cell (half a cell to the right of the cell's centre, z = 0).
    TAcadPoint PointOf(long long row, long long col) const;
};

// Pixel rule of every painting, in one sentence: a shape whose corners are raster positions
// covers every cell whose open unit square (centred on the cell) it meets, the shape taken closed
// and its outline included; a quadrilateral is painted as the convex hull of its corners.
void PaintConvexHull(ShadowRaster& raster, const RasterCell* corners, int count);
// One-pixel pen along the open polyline.
void PaintPolyline(ShadowRaster& raster, const std::vector<RasterCell>& cells);
// The closed polygon filled (even-odd), its outline included.
void PaintPolygon(ShadowRaster& raster, const std::vector<RasterCell>& cells);

// Box of the cells touched by one sample's painting.
struct ShadowBox {
    int colMin = 0, rowMax = 0, rowMin = 0, colMax = 0;
};

// Paints the shadow quadrilateral of every edge above the plane h at `hour` into the raster
// (which it does not clear). False, with nothing written, for no edges or a mesh size not above 0.
bool RasterizeShadow(const RasterFrame& frame, ShadowRaster& raster, ShadowBox& box, double h, double hour,
                     const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun);

// Adds one to the counter of every shadow pixel of the box, reading the raster a byte at a time.
void CountShadowBox(const ShadowRaster& raster, const ShadowBox& box, ShadowCounts& counts);

}  // namespace velsorn
