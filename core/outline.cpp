// The outline operations over the workspace lists. The quadratic searches of the plain forms
// (every segment against every other) are narrowed by end-point hashes and grids; each
// candidate is still decided by the same predicate and in the same list order, so the results
// are those of outline_reference.cpp to the bit. Inputs that cannot be indexed (coordinates
// beyond 1e12 or not finite) take the plain forms.
#include "core/outline.h"

#include <cmath>

#include "core/outline_detail.h"
#include "core/outline_ends.h"
#include "core/outline_index.h"
#include "core/outline_inside.h"
#include "core/outline_reference.h"
#include "core/outline_sort.h"

namespace velsorn {

using outline_detail::EndPointIndex;
using outline_detail::Same;

namespace {

// Keeps the segments whose working mark is 0.
void KeepMarkedZero(std::vector<TLineEnt>& s) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].id == 0) s[kept++] = s[i];
    s.resize(kept);
}

}  // namespace

void OutlineWorkspace::SortPointsByDistance(TAcadPoint base) {
    // The exchange sort of the plain form with each distance computed once.
    std::vector<long double> dist(TempPoints.size());
    for (std::size_t k = 0; k < TempPoints.size(); ++k) dist[k] = Distance2D(TempPoints[k].pt, base);
    outline_detail::ExchangeSortByKey(TempPoints, dist);
}

void OutlineWorkspace::ComputeChainSpan() {
    const auto& s = ChainLines;
    if (s.size() < 2) {
        ChainSpan = 0;
        return;
    }
    struct End {
        TAcadPoint p;
        int seg;
    };
    std::vector<End> ends;
    ends.reserve(2 * s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const TAcadPoint pts[2] = {s[i].st, s[i].ed};
        for (const TAcadPoint& p : pts) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return reference::ComputeChainSpan(*this);
            ends.push_back({p, static_cast<int>(i)});
        }
    }
    // A lower bound that some pair reaches: the farthest partners of the extreme points.
    std::size_t extreme[8] = {};
    auto key = [](const TAcadPoint& p, int k) -> long double {
        switch (k / 2) {
            case 0: return p.x;
            case 1: return p.y;
            case 2: return p.x + p.y;
            default: return p.x - p.y;
        }
    };
    for (std::size_t e = 0; e < ends.size(); ++e)
        for (int k = 0; k < 8; ++k) {
            const long double v = key(ends[e].p, k), best = key(ends[extreme[k]].p, k);
            if (k % 2 == 0 ? v < best : v > best) extreme[k] = e;
        }
    long double best = 0;
    for (std::size_t k : extreme)
        for (const End& q : ends)
            if (q.seg != ends[k].seg) {
                const long double d = Distance2D(ends[k].p, q.p);
                if (d > best) best = d;
            }
    // Cells of a coarse grid, each with the box of its points; only pairs of cells whose boxes
    // can be farther apart than the bound are compared point by point.
    long double xmin = ends[0].p.x, xmax = xmin, ymin = ends[0].p.y, ymax = ymin;
    for (const End& e : ends) {
        xmin = std::min(xmin, e.p.x);
        xmax = std::max(xmax, e.p.x);
        ymin = std::min(ymin, e.p.y);
        ymax = std::max(ymax, e.p.y);
    }
    outline_detail::UniformGrid grid;
    grid.Cover(xmin, ymin, xmax, ymax, 0, 16);
    outline_detail::CellLists lists;
    lists.Build(grid.CellCount(), ends.size(),
                [&](std::size_t e, auto&& add) { add(grid.CellOf(grid.Col(ends[e].p.x), grid.Row(ends[e].p.y))); });
    struct Box {
        std::size_t cell;
        long double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (std::size_t c = 0; c < grid.CellCount(); ++c) {
        if (lists.begin(c) == lists.end(c)) continue;
        Box b{c, ends[*lists.begin(c)].p.x, ends[*lists.begin(c)].p.y, 0, 0};
        b.x1 = b.x0;
        b.y1 = b.y0;
        for (const int* it = lists.begin(c); it != lists.end(c); ++it) {
            const TAcadPoint& p = ends[static_cast<std::size_t>(*it)].p;
            b.x0 = std::min(b.x0, p.x);
            b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.y1 = std::max(b.y1, p.y);
        }
        boxes.push_back(b);
    }
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a; b < boxes.size(); ++b) {
            const Box &A = boxes[a], &B = boxes[b];
            const long double dx = std::max(A.x1 - B.x0, B.x1 - A.x0);
            const long double dy = std::max(A.y1 - B.y0, B.y1 - A.y0);
            // The margin covers the rounding of this bound and of Distance2D.
            if (std::sqrt(dx * dx + dy * dy) * (1 + 1e-12L) < best) continue;
            for (const int* i = lists.begin(A.cell); i != lists.end(A.cell); ++i) {
                // The same bound from this one point to the other box.
                const TAcadPoint& pi = ends[static_cast<std::size_t>(*i)].p;
                const long double px = std::max(std::fabs(pi.x - B.x0), std::fabs(pi.x - B.x1));
                const long double py = std::max(std::fabs(pi.y - B.y0), std::fabs(pi.y - B.y1));
                if (std::sqrt(px * px + py * py) * (1 + 1e-12L) < best) continue;
                const int* j = a == b ? i + 1 : lists.begin(B.cell);
                for (; j != lists.end(B.cell); ++j) {
                    const End &p = ends[static_cast<std::size_t>(*i)], &q = ends[static_cast<std::size_t>(*j)];
                    if (p.seg == q.seg) continue;
                    const long double d = Distance2D(p.p, q.p);
                    if (d > best) best = d;
                }
            }
        }
    }
    ChainSpan = best;
}

bool OutlineWorkspace::IsPointInsideChain(TAcadPoint point, const std::vector<TLineEnt>& segments, long double span) {
    return outline_detail::PointInsideChainPlain(point, segments, span);
}

void OutlineWorkspace::RemoveDanglingSegments() {
    auto& s = SplitLines;
    EndPointIndex index;
    if (!index.Build(s)) return reference::RemoveDanglingSegments(*this);
    auto touches = [&](std::size_t i, TAcadPoint p) {
        return index.AnyNear(p, [&](int j, bool atEnd) {
            const auto k = static_cast<std::size_t>(j);
            return k != i && Same(p, atEnd ? s[k].ed : s[k].st);
        });
    };
    for (std::size_t i = 0; i < s.size(); ++i) s[i].id = touches(i, s[i].st) && touches(i, s[i].ed) ? 0 : -2;
    KeepMarkedZero(s);
}

void OutlineWorkspace::RemoveDanglingSegmentsRepeatedly(std::size_t floor) {
    auto& s = SplitLines;
    if (s.size() <= floor) return;
    EndPointIndex index;
    if (!index.Build(s)) {
        while (s.size() > floor) {
            const std::size_t before = s.size();
            reference::RemoveDanglingSegments(*this);
            if (s.size() == before) break;
        }
        return;
    }
    // Who touches whom, found once: entry (j, e) under end x of i says end x of i is the same
    // point as end e of j. A pass keeps i while both its ends have a living neighbour, so a pass
    // removes at once every segment with an end count of 0, as the single pass does.
    const std::size_t n = s.size();
    std::vector<std::uint32_t> first(2 * n + 1, 0);
    std::vector<std::pair<int, int>> touch;
    for (std::size_t i = 0; i < n; ++i) {
        for (int x = 0; x < 2; ++x) {
            const TAcadPoint p = x ? s[i].ed : s[i].st;
            index.AnyNear(p, [&](int j, bool atEnd) {
                const auto k = static_cast<std::size_t>(j);
                if (k != i && Same(p, atEnd ? s[k].ed : s[k].st)) touch.emplace_back(j, atEnd ? 1 : 0);
                return false;
            });
            first[2 * i + x + 1] = static_cast<std::uint32_t>(touch.size());
        }
    }
    std::vector<int> count(2 * n);
    for (std::size_t e = 0; e < 2 * n; ++e) count[e] = static_cast<int>(first[e + 1] - first[e]);
    std::vector<char> alive(n, 1);
    std::size_t living = n;
    std::vector<int> doomed, next;
    for (std::size_t i = 0; i < n; ++i)
        if (count[2 * i] == 0 || count[2 * i + 1] == 0) doomed.push_back(static_cast<int>(i));
    bool passed = false;
    while (living > floor) {
        passed = true;
        if (doomed.empty()) break;
        for (int i : doomed) alive[static_cast<std::size_t>(i)] = 0;
        living -= doomed.size();
        next.clear();
        for (int i : doomed) {
            const auto ui = static_cast<std::size_t>(i);
            for (std::uint32_t t = first[2 * ui]; t < first[2 * ui + 2]; ++t) {
                const auto [j, e] = touch[t];
                const auto uj = static_cast<std::size_t>(j);
                if (--count[2 * uj + static_cast<std::size_t>(e)] == 0 && alive[uj]) next.push_back(j);
            }
        }
        // A segment reached through both its ends is doomed once.
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        doomed.swap(next);
    }
    if (!passed) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (alive[i]) {
            s[kept] = s[i];
            s[kept++].id = 0;
        }
    s.resize(kept);
}

void OutlineWorkspace::RemoveDuplicateSegments() {
    auto& s = SplitLines;
    if (!outline_detail::AllIndexable(s)) return reference::RemoveDuplicateSegments(*this);
    // A segment is a duplicate when a later one has the same ends either way round: its start is
    // then the same point as that one's start or end, a pair the sorted ends give.
    outline_detail::SortedEnds ends;
    ends.Build(s);
    std::vector<char> duplicate(s.size(), 0);
    ends.ForEachSamePair([&](std::uint32_t e, std::uint32_t o) {
        const std::size_t a = e / 2, k = o / 2;
        if (e % 2 != 0 || k <= a || duplicate[a]) return;
        if (o % 2 ? Same(s[a].ed, s[k].st) : Same(s[a].ed, s[k].ed)) duplicate[a] = 1;
    });
    outline_detail::ProgressSteps progress(*this, s.size());
    std::size_t kept = 0;
    for (std::size_t a = 0; a < s.size(); ++a) {
        if (!duplicate[a]) s[kept++] = s[a];
        progress.Done(a + 1);
    }
    s.resize(kept);
    ChainLines = {};
}

void OutlineWorkspace::RemoveInnerSegments() {
    const outline_detail::ChainLocator locator(ChainLines, ChainSpan);
    for (auto& seg : SplitLines) seg.id = locator.Inside(seg.st) || locator.Inside(seg.ed) ? -1 : 0;
    KeepMarkedZero(SplitLines);
}

double OutlineWorkspace::TurnAngle(TAcadPoint from, TAcadPoint vertex, TAcadPoint to, bool reverse) {
    double d = reverse ? static_cast<double>(Angle2D(vertex, from) - Angle2D(vertex, to))
                       : static_cast<double>(Angle2D(vertex, to) - Angle2D(vertex, from));
    while (d < 0) d = static_cast<double>(d + 2 * kPi);
    while (d >= 2 * kPi) d = static_cast<double>(d - 2 * kPi);
    return d;
}

void OutlineWorkspace::MergeCollinearNeighbours() {
    // From the back: the segment before absorbs the current one while they are collinear.
    auto& s = ChainLines;
    if (s.size() < 2) return;
    std::vector<TLineEnt> reversed;
    TLineEnt current = s.back();
    for (std::size_t i = s.size() - 1; i >= 1; --i) {
        TLineEnt before = s[i - 1];
        if (AreCollinear(before.st, before.ed, current.st, current.ed)) {
            before.ed = current.ed;
        } else {
            reversed.push_back(current);
        }
        current = before;
    }
    reversed.push_back(current);
    s.assign(reversed.rbegin(), reversed.rend());
}

void OutlineWorkspace::RemoveBackAndForthPairs() {
    auto& s = ChainLines;
    if (s.size() < 2) return;
    EndPointIndex index;
    if (!index.Build(s)) return reference::RemoveBackAndForthPairs(*this);
    for (auto& seg : s) seg.id = 0;
    bool found = false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        std::size_t first = s.size();
        index.AnyNear(s[k].st, [&](int l, bool atEnd) {
            const auto m = static_cast<std::size_t>(l);
            if (atEnd && m > k && m < first && Same(s[k].st, s[m].ed) && Same(s[k].ed, s[m].st)) first = m;
            return false;
        });
        if (first == s.size()) continue;
        s[k].id = -1;
        s[first].id = -1;
        found = true;
    }
    if (found) KeepMarkedZero(s);
}

bool OutlineWorkspace::TraceOuterOutline(bool mergeCollinear) {
    EndPointIndex index;
    if (!index.Build(SplitLines)) return reference::TraceOuterOutline(*this, mergeCollinear);
    std::vector<int> at;
    const bool closed = outline_detail::TraceWalk(
        *this,
        [&](TAcadPoint c, auto&& consider) {
            at.clear();
            index.AnyNear(c, [&](int j, bool) {
                at.push_back(j);
                return false;
            });
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            for (int j : at) consider(SplitLines[static_cast<std::size_t>(j)]);
        },
        SplitLines.size());
    if (!closed) return false;
    outline_detail::DropOppositeEnds(ChainLines);
    if (mergeCollinear) MergeCollinearNeighbours();
    return ChainLines.size() > 2;
}

TAcadPoint OutlineWorkspace::ExtremePointInDirection(long double angle) const {
    const TAcadPoint origin{0, 0, 0};
    if (ChainLines.empty()) return origin;
    auto value = [&](TAcadPoint p) {
        return PolarPoint(origin, static_cast<double>(Angle2D(origin, p) - (angle - kPi / 2)), Distance2D(origin, p)).y;
    };
    TAcadPoint result = ChainLines.front().st;
    long double best = value(result);
    for (const TLineEnt& s : ChainLines) {
        const long double vs = value(s.st);
        if (best <= vs) {
            result = s.st;
            best = vs;
            continue;
        }
        const long double ve = value(s.ed);
        if (best <= ve) {
            result = s.ed;
            best = ve;
        }
    }
    return result;
}

bool OutlineWorkspace::TraceNextOutline(bool mergeCollinear) {
    ComputeMinCorner();
    TracePredecessor = MinCorner;
    TraceStart = FindTraceStart();
    ChainLines.clear();
    return TraceOuterOutline(mergeCollinear);
}

TAcadPoint OutlineWorkspace::FindTraceStart() const {
    TAcadPoint result = MinCorner;
    bool found = false;
    long double best = 0;
    for (const TLineEnt& s : SplitLines) {
        for (const TAcadPoint& p : {s.st, s.ed}) {
            if (!(std::fabs(p.x - MinCorner.x) < kCoincide)) continue;
            const long double d = Distance2D(p, MinCorner);
            if (!found || d < best) {
                result = p;
                best = d;
                found = true;
            }
        }
    }
    return result;
}

void OutlineWorkspace::ComputeMinCorner() {
    if (SplitLines.empty()) return;
    TAcadPoint m = SplitLines.front().st;
    for (const TLineEnt& s : SplitLines) {
        if (s.st.x < m.x) m.x = s.st.x;
        if (s.ed.x < m.x) m.x = s.ed.x;
        if (s.st.y < m.y) m.y = s.st.y;
        if (s.ed.y < m.y) m.y = s.ed.y;
    }
    MinCorner = m;
}

}  // namespace velsorn
