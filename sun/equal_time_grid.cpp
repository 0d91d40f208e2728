// Counting shadow samples on the equal-time raster: the plain pass kept as the reference and the
// fast pass (word raster, difference grids, threads) that gives the same counts cell for cell.
#include "sun/equal_time_grid.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>

#include "core/geometry.h"
#include "core/tolerances.h"
#include "core/usable_cpus.h"
#include "sun/raster_hull.h"

namespace velsorn {
namespace {

static_assert(std::endian::native == std::endian::little, "the fast raster writes spans byte-wise");

using namespace raster_detail;

constexpr int kMaxCountingThreads = 3;

// Convex outline of a hull's corners, for testing whether one shadow quadrilateral lies inside
// another: corner positions are clamped to kCellLimit, so every cross product fits 64 bits.
struct HullOutline {
    RasterCell v[8];
    int n = 0;
    long long sign = 0;  // orientation of the outline; 0 when the hull has no area

    void Build(const HullChains& h) {
        n = 0;
        for (int i = 0; i < h.nl; ++i) v[n++] = h.left[i];
        for (int i = h.nr - 2; i >= 1; --i) v[n++] = h.right[i];
        long long area = 0;
        for (int i = 1; i + 1 < n; ++i) area += Turn(v[0], v[i], v[i + 1]);
        sign = (area > 0) - (area < 0);
    }
    static long long Turn(const RasterCell& o, const RasterCell& a, const RasterCell& b) {
        return (a.row - o.row) * (b.col - o.col) - (a.col - o.col) * (b.row - o.row);
    }
    // The closed hull holds p (only meaningful when sign != 0).
    bool Holds(const RasterCell& p) const {
        for (int i = 0; i < n; ++i)
            if (v[i] == p) return true;  // shared corners are the common case
        for (int i = 0; i < n; ++i)
            if (Turn(v[i], v[i + 1 < n ? i + 1 : 0], p) * sign < 0) return false;
        return true;
    }
    bool HoldsAll(const RasterCell* c, int count) const {
        if (sign == 0) return false;
        for (int i = 0; i < count; ++i)
            if (!Holds(c[i])) return false;
        return true;
    }
};

// Bit raster of the fast pass: bit b of word w is column 64w + b, set = shadow, with the box of
// rows and words painted since the last drain, so that reading and clearing touch only those.
// Each row has one spare word, so that a span over at most two words is written without a branch.
struct FastRaster {
    int M = 0, W = 0, stride = 0;
    std::vector<uint64_t> words;
    long long rmin = LLONG_MAX, rmax = LLONG_MIN, wmin = LLONG_MAX, wmax = LLONG_MIN;

    void Reset(int m) {
        M = m;
        W = (m + 63) / 64;
        stride = W + 1;
        words.assign(static_cast<size_t>(stride) * m, 0);
        rmin = wmin = LLONG_MAX;
        rmax = wmax = LLONG_MIN;
    }

    // A chain's bound on the row boundaries k - 1/2 (vmin < k <= vmax) along one chain edge. The
    // bound is floor(num / d) with num growing by 2 dx per boundary; its fraction is carried as a
    // 64-bit fixed-point number rounded up, so that a step is an add with carry. That carry is
    // exact: after j steps the fraction is high by less than j + 1 units of 2^-64, while a true
    // fraction short of 1 is short by at least 1 / d, and (j + 1) d < 2^64 as j <= M and
    // d < 2^32 (corners are clamped to kCellLimit).
    struct EdgeWalk {
        long long bound = 0, qs = 0, end = 0;
        uint64_t frac = 0, fs = 0;
        int e = 0;

        // ceil(r 2^64 / d) for 0 <= r < d < 2^32, in two 64-bit divisions.
        static uint64_t Fraction(uint64_t r, uint64_t d) {
            const uint64_t hi = (r << 32) / d, mid = ((r << 32) % d) << 32;
            return (hi << 32) + mid / d + (mid % d != 0);
        }

        void Enter(const RasterCell* pts, int n, long long offset, long long k) {
            while (e + 2 < n && pts[e + 1].row < k) ++e;
            const RasterCell& a = pts[e];
            const RasterCell& b = pts[e + 1];
            const long long dv = b.row - a.row, dx = b.col - a.col, d = 2 * dv;
            const long long num = (2 * (k - a.row) - 1) * dx + dv + offset;
            const long long q = FloorDiv(num, d);
            bound = a.col + q;
            qs = FloorDiv(2 * dx, d);
            frac = Fraction(static_cast<uint64_t>(num - q * d), static_cast<uint64_t>(d));
            fs = Fraction(static_cast<uint64_t>(2 * dx - qs * d), static_cast<uint64_t>(d));
            end = b.row;
        }
        void Step() {
            const uint64_t f = frac + fs;
            bound += qs + (f < frac);
            frac = f;
        }
    };

    // Moves a walk from boundary k - 1 to k, onto the next chain edge where its edge ends.
    static void Advance(EdgeWalk& w, const RasterCell* pts, int n, long long offset, long long k) {
        if (k > w.end) w.Enter(pts, n, offset, k);
        else w.Step();
    }

    void Span(long long r, long long lo, long long hi) {
        SpanInRow(words.data() + static_cast<size_t>(r) * stride, lo, hi);
    }
    // A span of up to 57 columns is one unaligned 64-bit read-modify-write at its first byte (the
    // words are little-endian, so byte j holds columns 8j ... 8j + 7); the spare word keeps it
    // inside the row.
    static void SpanInRow(uint64_t* row, long long lo, long long hi) {
        const long long width = hi - lo;
        if (width <= 56) {
            unsigned char* at = reinterpret_cast<unsigned char*>(row) + (lo >> 3);
            uint64_t v;
            std::memcpy(&v, at, sizeof v);
            v |= ((2ULL << width) - 1) << (lo & 7);
            std::memcpy(at, &v, sizeof v);
            return;
        }
        const long long w0 = lo >> 6, w1 = hi >> 6;
        const uint64_t first = ~0ULL << (lo & 63), last = ~0ULL >> (63 - (hi & 63));
        if (w0 == w1) {
            row[w0] |= first & last;
            return;
        }
        row[w0] |= first;
        for (long long w = w0 + 1; w < w1; ++w) row[w] = ~0ULL;
        row[w1] |= last;
    }

    // Paints the rows from boundary k down to where either walk leaves its edge (or ke): a loop of
    // additions. The first row's span reaches at least from first_lo to first_hi. On return k is
    // that last boundary and lc, rc the bounds on it.
    template <bool Clip>
    void WalkSegment(EdgeWalk& lw, EdgeWalk& rw, long long& k, long long ke, long long first_lo, long long first_hi,
                     long long& lc, long long& rc, uint64_t*& row, long long cmin, long long cmax) {
        const long long stop = std::min(std::min(lw.end, rw.end), ke);
        long long lb = lw.bound, rb = rw.bound, kk = k, l = first_lo, r = first_hi;
        uint64_t lf = lw.frac, rf = rw.frac;
        uint64_t* at = row;
        const long long lqs = lw.qs, rqs = rw.qs;
        const uint64_t lfs = lw.fs, rfs = rw.fs;
        for (;;) {
            long long lo = std::min(l, lb), hi = std::max(r, rb);
            if (Clip) {
                lo = std::max(lo, cmin);
                hi = std::min(hi, cmax);
            }
            if (lo <= hi) SpanInRow(at, lo, hi);
            at += stride;
            l = lb;
            r = rb;
            if (kk == stop) break;
            ++kk;
            const uint64_t lf2 = lf + lfs, rf2 = rf + rfs;
            lb += lqs + (lf2 < lf);
            rb += rqs + (rf2 < rf);
            lf = lf2;
            rf = rf2;
        }
        lw.bound = lb;
        lw.frac = lf;
        rw.bound = rb;
        rw.frac = rf;
        k = kk;
        lc = l;
        rc = r;
        row = at;
    }

    void PaintHull(const HullChains& h, const RasterCell* corners, int count) {
        const long long last = static_cast<long long>(M) - 1;
        const long long r0 = std::max(h.vmin, 0LL), r1 = std::min(h.vmax, last);
        if (r0 > r1) return;
        long long cmin = LLONG_MAX, cmax = LLONG_MIN;  // spans never leave the corners' columns
        for (int i = 0; i < count; ++i) {
            cmin = std::min(cmin, corners[i].col);
            cmax = std::max(cmax, corners[i].col);
        }
        const long long cmin_hull = cmin, cmax_hull = cmax;
        cmin = std::max(cmin, 0LL);
        cmax = std::min(cmax, last);
        if (cmin > cmax) return;
        // Boundaries k = r0 ... r1 + 1 that lie inside the hull's rows; the others stay open.
        const long long kb = std::max(r0, h.vmin + 1), ke = std::min(r1 + 1, h.vmax);
        EdgeWalk lw, rw;
        long long lc = LLONG_MAX, rc = LLONG_MIN;  // bounds on the boundary above the row
        long long k = r0 + 1;                      // the boundary below the row
        if (kb <= ke) {
            lw.Enter(h.left, h.nl, 0, kb);
            rw.Enter(h.right, h.nr, -1, kb);
            if (kb == r0) {
                lc = lw.bound;
                rc = rw.bound;
                if (k <= ke) {
                    Advance(lw, h.left, h.nl, 0, k);
                    Advance(rw, h.right, h.nr, -1, k);
                }
            }
        }
        uint64_t* row = words.data() + static_cast<size_t>(r0) * stride;
        // A hull inside the raster's columns needs no clipping: its spans stay within its corners.
        const bool clip = cmin != cmin_hull || cmax != cmax_hull;
        // A hull's corners reach past the bounds on their row's boundaries. A corner that is a
        // vertex of a chain ends a walk's edge, so its row is the first row of a segment or the
        // last row; other corners lie within the bounds already.
        const auto widen = [&](long long r, long long& lo, long long& hi) {
            for (int i = 0; i < count; ++i)
                if (corners[i].row == r) {
                    lo = std::min(lo, corners[i].col);
                    hi = std::max(hi, corners[i].col);
                }
        };
        while (k <= ke) {
            long long wlo = lc, whi = rc;
            widen(k - 1, wlo, whi);
            if (clip) WalkSegment<true>(lw, rw, k, ke, wlo, whi, lc, rc, row, cmin, cmax);
            else WalkSegment<false>(lw, rw, k, ke, wlo, whi, lc, rc, row, cmin, cmax);
            if (++k <= ke) {
                Advance(lw, h.left, h.nl, 0, k);
                Advance(rw, h.right, h.nr, -1, k);
            }
        }
        if (k <= r1 + 1) {  // the last row, below the hull's lowest boundary
            long long lo = lc, hi = rc;
            widen(k - 1, lo, hi);
            lo = std::max(lo, cmin);
            hi = std::min(hi, cmax);
            if (lo <= hi) SpanInRow(row, lo, hi);
        }
        rmin = std::min(rmin, r0);
        rmax = std::max(rmax, r1);
        wmin = std::min(wmin, cmin >> 6);
        wmax = std::max(wmax, cmax >> 6);
    }

    // Adds +1 at the first and -1 after the last column of every run of shadow into the
    // difference rows (16-bit, wrapping), then clears what it read.
    // `across` says the raster holds a transposed sample (raster row = grid column): its runs are
    // then column runs, and their differences go down the columns of the grid instead.
    void DrainInto(uint16_t* grid, bool across) {
        const size_t along = across ? kCountGridSize : 1, next_row = across ? 1 : kCountGridSize;
        for (long long r = rmin; r <= rmax; ++r) {
            uint64_t* row = words.data() + static_cast<size_t>(r) * stride;
            uint16_t* g = grid + static_cast<size_t>(r) * next_row;
            uint64_t carry = 0;
            for (long long w = wmin; w <= wmax; ++w) {
                const uint64_t v = row[w];
                if (v == 0 && carry == 0) continue;
                const uint64_t next = w < wmax ? (row[w + 1] & 1) : 0;
                uint64_t starts = v & ~((v << 1) | carry);
                uint64_t ends = v & ~((v >> 1) | (next << 63));
                carry = v >> 63;
                row[w] = 0;
                const long long base = w * 64;
                for (; starts; starts &= starts - 1) ++g[(base + std::countr_zero(starts)) * along];
                for (; ends; ends &= ends - 1) {
                    const long long c = base + std::countr_zero(ends) + 1;
                    if (c < M) --g[c * along];
                }
            }
        }
        rmin = wmin = LLONG_MAX;
        rmax = wmax = LLONG_MIN;
    }
};

// One casting edge's quadrilateral in the current sample.
struct SampleQuad {
    RasterCell corners[4];
    HullChains hull;
    HullOutline outline;
    long long cmin, cmax, rmin, rmax;  // the corners' box, a quick first test of holding
    bool built;                        // hull and outline are those of the corners

    bool BoxWithin(const SampleQuad& o) const {
        return cmin >= o.cmin && cmax <= o.cmax && rmin >= o.rmin && rmax <= o.rmax;
    }
};

}  // namespace

// Which casting edges may hold another's quadrilateral: those sharing an end point in plan (a
// wall edge and the roof edges at its top, a roof edge and the one stacked above it). Higher
// edges come first, as their longer shadows are the likelier holders.
std::vector<std::vector<int>> SharedEndCandidates(const std::vector<const TLineEnt*>& casting) {
    constexpr size_t kMaxCandidates = 8;
    std::map<std::pair<long double, long double>, std::vector<int>> at;
    for (int i = 0; i < static_cast<int>(casting.size()); ++i) {
        const TLineEnt& e = *casting[i];
        at[{e.st.x, e.st.y}].push_back(i);
        if (e.ed.x != e.st.x || e.ed.y != e.st.y) at[{e.ed.x, e.ed.y}].push_back(i);
    }
    const auto top = [&](int i) { return std::max(casting[i]->st.z, casting[i]->ed.z); };
    std::vector<std::vector<int>> out(casting.size());
    for (int i = 0; i < static_cast<int>(casting.size()); ++i) {
        const TLineEnt& e = *casting[i];
        std::vector<int>& c = out[i];
        for (const auto& key : {std::pair{e.st.x, e.st.y}, std::pair{e.ed.x, e.ed.y}})
            for (int j : at[key])
                if (j != i && std::find(c.begin(), c.end(), j) == c.end()) c.push_back(j);
        std::stable_sort(c.begin(), c.end(), [&](int a, int b) { return top(a) > top(b); });
        if (c.size() > kMaxCandidates) c.resize(kMaxCandidates);
    }
    return out;
}

struct EqualTimeGrid::Worker {
    FastRaster raster;
    std::vector<uint16_t> grid;    // difference rows of a helper thread; thread 0 uses the counts
    std::vector<uint16_t> across;  // differences down the columns, from transposed samples
    std::vector<SampleQuad> quads;
    QuadSample sample;  // the corners of the current sample
};

void ShadowCounts::Zero() { std::fill(cells_.begin(), cells_.end(), uint16_t{0}); }

void CountShadowBox(const ShadowRaster& raster, const ShadowBox& box, ShadowCounts& counts) {
    const int M = raster.Size();
    const int r0 = std::max(box.rowMin, 0), r1 = std::min(box.rowMax, M - 1);
    if (box.colMax < 0 || box.colMin > M - 1) return;
    const int b0 = std::max(box.colMin, 0) >> 3;
    const int b1 = std::min(box.colMax / 8 + 1, raster.RowBytes() - 1);  // one byte past colMax
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* row = raster.Row(r);
        uint16_t* cnt = counts.Row(r);
        for (int b = b0; b <= b1; ++b) {
            const uint8_t v = row[b];
            if (v == 0xFF) continue;
            uint16_t* c = cnt + b * 8;
            if (v == 0) {
                for (int i = 0; i < 8; ++i) ++c[i];
            } else {
                for (int i = 0; i < 8; ++i)
                    if (!(v & (0x80 >> i))) ++c[i];
            }
        }
    }
}

EqualTimeGrid::EqualTimeGrid() = default;
EqualTimeGrid::~EqualTimeGrid() = default;

EqualTimeGrid::Worker& EqualTimeGrid::WorkerAt(size_t index) {
    while (workers_.size() <= index) workers_.push_back(std::make_unique<Worker>());
    return *workers_[index];
}

bool EqualTimeGrid::AccumulateReference(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun,
                                        const SamplePlan& plan, const SampleGate& gate) {
    counts_.Zero();
    const RasterFrame& f = plan.frame;
    raster_.Reset(f.M);
    for (int k = 1; k < plan.n; ++k) {
        const double hour = plan.HourOf(k);
        if (gate && !gate(k, hour)) return false;
        raster_.Clear();
        ShadowBox box;
        if (RasterizeShadow(f, raster_, box, plan.h, hour, BuildingEdges, sun)) CountShadowBox(raster_, box, counts_);
    }
    return true;
}

namespace {

// The building's shadow on the plane: one quadrilateral per edge above the plane, its plan end
// cells fixed, its shadow tips moving with the sun.
class PlaneShadowQuads : public QuadSource {
public:
    PlaneShadowQuads(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun, const SamplePlan& plan)
        : sun_(sun), frame_(plan.frame), h_(plan.h) {
        for (const TLineEnt& e : BuildingEdges)
            if (e.st.z > plan.h && e.ed.z > plan.h) casting_.push_back(&e);
        // End points shared by several edges get their cells and shadow tips computed once.
        std::map<std::tuple<long double, long double, long double>, int> index;
        const auto find = [&](const TAcadPoint& p) {
            const auto [it, added] = index.try_emplace({p.x, p.y, p.z}, static_cast<int>(ends_.size()));
            if (added) {
                ends_.push_back(p);
                end_cells_.push_back(frame_.CellOf(p.x, p.y));
            }
            return it->second;
        };
        for (const TLineEnt* e : casting_) edge_ends_.push_back({find(e->st), find(e->ed)});
        holders_ = SharedEndCandidates(casting_);
    }
    size_t Count() const override { return casting_.size(); }
    const std::vector<std::vector<int>>& Holders() const override { return holders_; }
    void Cast(double hour, QuadSample& out) const override {
        const ShadowCaster caster(frame_, h_, hour, sun_);
        out.scratch.resize(ends_.size());
        for (size_t v = 0; v < ends_.size(); ++v) out.scratch[v] = caster.Tip(ends_[v]);
        out.corners.resize(4 * casting_.size());
        out.present.assign(casting_.size(), 1);
        for (size_t i = 0; i < casting_.size(); ++i) {
            const auto [st, ed] = edge_ends_[i];
            RasterCell* c = &out.corners[4 * i];
            c[0] = end_cells_[st];
            c[1] = end_cells_[ed];
            c[2] = out.scratch[ed];
            c[3] = out.scratch[st];
        }
    }

private:
    const SunValues& sun_;
    RasterFrame frame_;
    double h_;
    std::vector<const TLineEnt*> casting_;
    std::vector<TAcadPoint> ends_;
    std::vector<RasterCell> end_cells_;
    std::vector<std::pair<int, int>> edge_ends_;
    std::vector<std::vector<int>> holders_;
};

}  // namespace

bool EqualTimeGrid::Accumulate(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun, const SamplePlan& plan,
                               const SampleGate& gate, int threads) {
    return AccumulateQuads(PlaneShadowQuads(BuildingEdges, sun, plan), plan, gate, threads);
}

bool EqualTimeGrid::AccumulateQuads(const QuadSource& source, const SamplePlan& plan, const SampleGate& gate,
                                    int threads) {
    counts_.Zero();
    const RasterFrame f = plan.frame;
    const int M = std::clamp(f.M, 0, kCountGridSize);
    raster_.Reset(M);
    if (threads <= 0) threads = std::clamp(static_cast<int>(UsableCpus()), 1, 2);
    // Each thread holds two difference grids of 8 MB (thread 0 uses the counts for one of them):
    // three threads keep the counts and the scratch under 64 MB.
    threads = std::clamp(threads, 1, std::clamp(plan.n - 1, 1, kMaxCountingThreads));
    const size_t cells = static_cast<size_t>(M) * kCountGridSize;
    for (int i = 0; i < threads; ++i) {
        Worker& w = WorkerAt(i);
        w.raster.Reset(M);
        w.across.assign(cells, 0);
        if (i > 0) w.grid.assign(cells, 0);
    }
    const bool paints = source.Count() > 0 && f.s > 0;
    // The calling thread passes every sample through the gate, in order, before any thread may
    // count it; so the progress, the message pump and the stop check see each sample once.
    std::atomic<int> next{1}, released{1};
    std::atomic<bool> stop{false};
    const auto take = [&]() -> int {
        int k = next.load();
        while (k < released.load())
            if (next.compare_exchange_weak(k, k + 1)) return k;
        return -1;
    };
    const std::vector<std::vector<int>>& candidates = source.Holders();
    // A quadrilateral whose corners all lie in another's hull covers no cell that one does not
    // cover, so it is left out. Of two equal hulls the earlier edge is the one painted, which
    // keeps every chain of holders ending at a painted quadrilateral.
    // Hulls are built when first needed: a quadrilateral left out and holding none needs none.
    const auto hull = [](SampleQuad& e) -> const SampleQuad& {
        if (!e.built) {
            e.hull = BuildHull(e.corners, 4);
            e.outline.Build(e.hull);
            e.built = true;
        }
        return e;
    };
    const auto held = [&](std::vector<SampleQuad>& q, const std::vector<char>& present, int i) {
        for (int j : candidates[i]) {
            if (!present[j] || !q[i].BoxWithin(q[j]) || !hull(q[j]).outline.HoldsAll(q[i].corners, 4)) continue;
            if (j < i || !q[j].BoxWithin(q[i]) || !hull(q[i]).outline.HoldsAll(q[j].corners, 4)) return true;
        }
        return false;
    };
    const auto count = [&](Worker& w, uint16_t* grid, int k) {
        if (!paints) return;
        source.Cast(plan.HourOf(k), w.sample);
        const std::vector<char>& present = w.sample.present;
        std::vector<SampleQuad>& q = w.quads;
        q.resize(source.Count());
        long long rows = 0, cols = 0;  // the rows and columns the quadrilaterals' boxes span
        const long long last = M - 1;
        for (size_t i = 0; i < q.size(); ++i) {
            std::copy_n(&w.sample.corners[4 * i], 4, q[i].corners);
            if (!present[i]) continue;
            q[i].cmin = q[i].rmin = LLONG_MAX;
            q[i].cmax = q[i].rmax = LLONG_MIN;
            for (const RasterCell& c : q[i].corners) {
                q[i].cmin = std::min(q[i].cmin, c.col);
                q[i].cmax = std::max(q[i].cmax, c.col);
                q[i].rmin = std::min(q[i].rmin, c.row);
                q[i].rmax = std::max(q[i].rmax, c.row);
            }
            rows += std::max(0LL, std::min(q[i].rmax, last) - std::max(q[i].rmin, 0LL) + 1);
            cols += std::max(0LL, std::min(q[i].cmax, last) - std::max(q[i].cmin, 0LL) + 1);
        }
        // The pixel rule is symmetric in rows and columns, so a sample whose shadows run down the
        // rows is painted transposed: fewer, longer spans.
        const bool across = cols < rows;
        for (SampleQuad& e : q) {
            if (across) {
                for (RasterCell& c : e.corners) std::swap(c.col, c.row);
                std::swap(e.cmin, e.rmin);
                std::swap(e.cmax, e.rmax);
            }
            e.built = false;
        }
        for (int i = 0; i < static_cast<int>(q.size()); ++i)
            if (present[i] && !held(q, present, i)) w.raster.PaintHull(hull(q[i]).hull, q[i].corners, 4);
        w.raster.DrainInto(across ? w.across.data() : grid, across);
    };
    const auto helper = [&](int index) {
        Worker& w = *workers_[index];
        while (!stop.load()) {
            const int k = take();
            if (k >= 0) {
                count(w, w.grid.data(), k);
            } else if (released.load() >= plan.n) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (int i = 1; i < threads; ++i) helpers.emplace_back(helper, i);
        for (;;) {
            while (released.load() < plan.n && released.load() < next.load() + 2 * threads) {
                const int k = released.load();
                if (gate && !gate(k, plan.HourOf(k))) {
                    stop = true;
                    break;
                }
                released.store(k + 1);
            }
            if (stop) break;
            const int k = take();
            if (k >= 0) count(*workers_[0], counts_.Row(0), k);
            else if (released.load() >= plan.n) break;
        }
    } catch (...) {
        stop = true;
        for (std::thread& t : helpers) t.join();
        throw;
    }
    for (std::thread& t : helpers) t.join();
    // Differences to counts, along the rows and down the columns: the sums wrap at 16 bits like
    // the differences, and every true count is below 65536, so the result is exact.
    std::vector<uint16_t> down(static_cast<size_t>(M), 0);
    for (int r = 0; r < M; ++r) {
        uint16_t* out = counts_.Row(r);
        const size_t at = static_cast<size_t>(r) * kCountGridSize;
        uint16_t run = 0;
        for (int c = 0; c < M; ++c) {
            uint16_t d = out[c], e = workers_[0]->across[at + c];
            for (int i = 1; i < threads; ++i) {
                d = static_cast<uint16_t>(d + workers_[i]->grid[at + c]);
                e = static_cast<uint16_t>(e + workers_[i]->across[at + c]);
            }
            run = static_cast<uint16_t>(run + d);
            down[c] = static_cast<uint16_t>(down[c] + e);
            out[c] = static_cast<uint16_t>(run + down[c]);
        }
    }
    return !stop;
}

}  // namespace velsorn
