// Dropping segments that lie deep inside a region the outline is known to enclose. Where many
// buildings stand in each other's shadow most shadow segments are such, and every crossing among
// them would otherwise become pieces to split, index, trace around and remove again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/outline.h"
#include "core/outline_index.h"

namespace velsorn {
namespace {

// Far beyond every tolerance of the splitting and tracing (1e-5) and of the rounding of drawing
// coordinates, and far below anything an outline could show.
constexpr double kMargin = 0.01;

// A quad as four inward side lines: n.x * x + n.y * y >= c + kMargin holds strictly inside.
struct Inset {
    double nx[4], ny[4], c[4];
    int sides = 0;
    double x0, y0, x1, y1;  // the box of the corners
    double px[4], py[4];    // the corners

    bool Holds(double x, double y) const {
        for (int k = 0; k < sides; ++k)
            if (!(nx[k] * x + ny[k] * y >= c[k] + kMargin)) return false;
        return true;
    }
};

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// False for a quad that is not convex, not finite or too thin to hold anything.
bool MakeInset(const CoverQuad& q, Inset& in) {
    double x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        x[k] = static_cast<double>(q.p[k].x);
        y[k] = static_cast<double>(q.p[k].y);
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return false;
    }
    double area2 = 0;
    for (int k = 0; k < 4; ++k) area2 += Cross(x[k], y[k], x[(k + 1) % 4], y[(k + 1) % 4]);
    if (!(std::fabs(area2) > 4 * kMargin * kMargin)) return false;
    const double turn = area2 > 0 ? 1 : -1;
    in.sides = 0;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4, m = (k + 2) % 4;
        const double dx = x[n] - x[k], dy = y[n] - y[k];
        const double len = std::hypot(dx, dy);
        // A corner that turns the wrong way makes the quad concave or crossed.
        if (turn * Cross(dx, dy, x[m] - x[n], y[m] - y[n]) < 0) return false;
        if (!(len > kMargin)) continue;  // a side shrunk to a point (an end at the plane)
        // The inward normal: left of the side for a counter-clockwise quad.
        in.nx[in.sides] = -turn * dy / len;
        in.ny[in.sides] = turn * dx / len;
        in.c[in.sides] = in.nx[in.sides] * x[k] + in.ny[in.sides] * y[k];
        ++in.sides;
    }
    if (in.sides < 3) return false;
    std::copy(x, x + 4, in.px);
    std::copy(y, y + 4, in.py);
    in.x0 = *std::min_element(x, x + 4);
    in.x1 = *std::max_element(x, x + 4);
    in.y0 = *std::min_element(y, y + 4);
    in.y1 = *std::max_element(y, y + 4);
    return true;
}

}  // namespace

void OutlineWorkspace::DropCoveredSegments() {
    std::vector<Inset> quads;
    quads.reserve(CoveringQuads.size());
    for (const CoverQuad& q : CoveringQuads) {
        Inset in;
        if (MakeInset(q, in)) quads.push_back(in);
    }
    if (quads.empty() || ChainLines.empty()) return;
    double xmin = quads[0].x0, xmax = quads[0].x1, ymin = quads[0].y0, ymax = quads[0].y1;
    for (const Inset& q : quads) {
        xmin = std::min(xmin, q.x0);
        xmax = std::max(xmax, q.x1);
        ymin = std::min(ymin, q.y0);
        ymax = std::max(ymax, q.y1);
    }
    // About one cell per two quads. Each segment is listed once, in the cell of its midpoint, and
    // each quad visits the cells its shape overlaps: a segment inside a quad has its midpoint
    // there. Memory stays linear in the segments however large the quads are.
    outline_detail::UniformGrid grid;
    const auto side = static_cast<std::int64_t>(std::clamp(std::sqrt(quads.size() / 2.0), 1.0, 512.0));
    grid.Cover(xmin, ymin, xmax, ymax, std::max(xmax - xmin, ymax - ymin) / static_cast<double>(side), side);
    const std::size_t n = ChainLines.size();
    const auto finite = [&](const TLineEnt& s) {
        return std::isfinite(static_cast<double>(s.st.x)) && std::isfinite(static_cast<double>(s.st.y)) &&
               std::isfinite(static_cast<double>(s.ed.x)) && std::isfinite(static_cast<double>(s.ed.y));
    };
    outline_detail::CellLists lists;
    lists.Build(grid.CellCount(), n, [&](std::size_t i, auto&& add) {
        const TLineEnt& s = ChainLines[i];
        if (finite(s)) add(grid.CellOf(grid.Col((s.st.x + s.ed.x) / 2), grid.Row((s.st.y + s.ed.y) / 2)));
    });
    std::vector<char> covered(n, 0);
    // Dropping only saves later work, so it stops where it would cost more than it saves.
    const std::size_t budget = 64 * (quads.size() + n) + (std::size_t{1} << 24);
    std::size_t spent = 0;
    const double band = static_cast<double>(grid.size);
    for (const Inset& in : quads) {
        if (spent > budget) break;
        const std::int64_t r0 = grid.Row(in.y0), r1 = grid.Row(in.y1);
        for (std::int64_t r = r0; r <= r1; ++r) {
            // The quad's extent in x within the row's band (widened for the rounding of Row):
            // the extremes of its sides cut to the band.
            const double lo =
                r == 0 ? -HUGE_VAL : static_cast<double>(grid.y0) + static_cast<double>(r) * band - 1e-6 * band;
            const double hi = r == grid.ny - 1
                                  ? HUGE_VAL
                                  : static_cast<double>(grid.y0) + static_cast<double>(r + 1) * band + 1e-6 * band;
            double xlo = HUGE_VAL, xhi = -HUGE_VAL;
            for (int k = 0; k < 4; ++k) {
                const double ax = in.px[k], ay = in.py[k], bx = in.px[(k + 1) % 4], by = in.py[(k + 1) % 4];
                if (std::max(ay, by) < lo || std::min(ay, by) > hi) continue;
                double t0 = 0, t1 = 1;
                if (ay != by) {
                    t0 = std::clamp((lo - ay) / (by - ay), 0.0, 1.0);
                    t1 = std::clamp((hi - ay) / (by - ay), 0.0, 1.0);
                }
                const double xa = ax + t0 * (bx - ax), xb = ax + t1 * (bx - ax);
                xlo = std::min({xlo, xa, xb});
                xhi = std::max({xhi, xa, xb});
            }
            ++spent;
            if (!(xlo <= xhi)) continue;
            const std::int64_t c0 = grid.Col(xlo), c1 = grid.Col(xhi);
            spent += static_cast<std::size_t>(c1 - c0 + 1);
            for (std::int64_t c = c0; c <= c1; ++c) {
                const std::size_t cell = grid.CellOf(c, r);
                for (const int* q = lists.begin(cell); q != lists.end(cell); ++q) {
                    const auto i = static_cast<std::size_t>(*q);
                    if (covered[i]) continue;
                    ++spent;
                    const TLineEnt& s = ChainLines[i];
                    const double ax = static_cast<double>(s.st.x), ay = static_cast<double>(s.st.y);
                    const double bx = static_cast<double>(s.ed.x), by = static_cast<double>(s.ed.y);
                    covered[i] = std::min(ax, bx) > in.x0 && std::max(ax, bx) < in.x1 && std::min(ay, by) > in.y0 &&
                                 std::max(ay, by) < in.y1 && in.Holds(ax, ay) && in.Holds(bx, by);
                }
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!covered[i]) ChainLines[kept++] = ChainLines[i];
    ChainLines.resize(kept);
}

}  // namespace velsorn
