// The counting machinery of the equal-time shadow diagram: the counter grid, the one-bit shadow
// raster, the painting of shadows into it, the two forms of the counting pass (a plain one kept as
// the reference, and a fast one with identical counts), the boundary trace and the smoothing.
// Painting lives in raster_painting.cpp, counting in equal_time_grid.cpp, outlines in count_outline.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
bool RasterizeShadow(int M, ShadowRaster& raster, ShadowBox& box, double s, double y0, double x0,
                     double h, double hour, const std::vector<TLineEnt>& BuildingEdges,
                     const SunValues& sun);

// Adds one to the counter of every shadow pixel of the box, reading the raster a byte at a time.
void CountShadowBox(const ShadowRaster& raster, const ShadowBox& box, ShadowCounts& counts);

// One counting pass: samples k = 1 ... n - 1 at hour = start + k * step_minutes / 60.
struct SamplePlan {
    RasterFrame frame;
    double h = 0;  // plane height, drawing units
    double start_hour = 8;
    double step_minutes = 1;
    int n = 0;
    double HourOf(int k) const { return start_hour + k * step_minutes / 60; }
};

// The corners of every quadrilateral of one sample as raster positions (four per quadrilateral),
// whether each is cast at that sample, and scratch for the source.
struct QuadSample {
    std::vector<RasterCell> corners;
    std::vector<char> present;
    std::vector<RasterCell> scratch;
};

// The quadrilaterals a counting pass paints: a fixed list whose corners move with the sun. Cast
// is called from several threads at once, for different samples, each with its own QuadSample.
class QuadSource {
public:
    virtual ~QuadSource() = default;
    virtual size_t Count() const = 0;
    // For each quadrilateral, the others that may hold it wholly, likeliest first.
    virtual const std::vector<std::vector<int>>& Holders() const = 0;
    virtual void Cast(double hour, QuadSample& out) const = 0;
};

// For each edge, the edges sharing a plan end point with it, higher ones first (at most eight):
// the quadrilaterals of those are the likely holders of its own.
std::vector<std::vector<int>> SharedEndCandidates(const std::vector<const TLineEnt*>& edges);

// Runs on the calling thread before each sample that thread counts (the progress bar, the message
// pump, the stop check); returning false ends the pass.
using SampleGate = std::function<bool(int k, double hour)>;

// Owns ShadowCounts (allocated once, for the life of the session) and the scratch of the passes.
class EqualTimeGrid {
public:
    EqualTimeGrid();
    ~EqualTimeGrid();
    EqualTimeGrid(const EqualTimeGrid&) = delete;
    EqualTimeGrid& operator=(const EqualTimeGrid&) = delete;

    ShadowCounts& Counts() { return counts_; }
    const ShadowCounts& Counts() const { return counts_; }
    ShadowRaster& Raster() { return raster_; }

    // Zeroes the counts, then per sample clears the raster, paints it and counts its box. False
    // when the gate stopped the pass.
    bool AccumulateReference(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                             const SamplePlan& plan, const SampleGate& gate);
    // The same counts: each sample's quadrilaterals (less those lying inside a neighbour's) are
    // painted into a word raster, transposed when the shadows run down the rows, and its runs
    // drained into difference grids, with `threads` threads (0: two, or one when the process may
    // run on one CPU only; at most 3, which keeps the grids within 64 MB); the gate runs on the
    // calling thread only.
    bool Accumulate(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                    const SamplePlan& plan, const SampleGate& gate, int threads = 0);
    // The fast pass over any source of quadrilaterals (the plane's shadow, a wall's shadow).
    bool AccumulateQuads(const QuadSource& source, const SamplePlan& plan, const SampleGate& gate,
                         int threads = 0);

private:
    struct Worker;
    Worker& WorkerAt(size_t index);

    ShadowCounts counts_;
    ShadowRaster raster_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

// A traced outline: its cells and, in parallel, their drawing points.
struct CountOutline {
    std::vector<RasterCell> cells;
    std::vector<TAcadPoint> points;
    bool stopped = false;         // keep_going said no; what was stored so far is kept
    bool reached_border = false;  // the walk came within one cell of the grid's edge (no cells)
};

// What a trace needs besides the counts.
struct TraceContext {
    ShadowCounts& counts;
    RasterFrame frame;
    // Runs before every step: the message pump and the stop check; false ends the trace.
    std::function<bool()> keep_going;
};

// Moore-neighbour walk around the cells whose count is at least T, counter-clockwise from the
// seed, until it comes back to the seed and would leave it the way it first did; every cell
// walked is a vertex. Gives no cells for an isolated seed (which it lowers below T), a collapsed
// spur and an outline reaching the border. The tip of a one-cell spur is walked back from and
// lowered below T.
CountOutline TraceCountOutline(TraceContext& ctx, RasterCell seed, double T);

// Removes a traced region from the counts: the band around its outline and its filled polygon,
// painted on the raster (which it clears first), are lowered below T.
void EraseTracedRegion(ShadowCounts& counts, ShadowRaster& raster, const std::vector<RasterCell>& cells,
                       double T);

// Bridges the dents of an outline within L points, then drops collinear vertices; outlines of
// n <= L + 2 points stay as they are.
void SmoothOutline(std::vector<TAcadPoint>& points, int L);

}  // namespace velsorn
