// Plain quadratic forms of the outline operations: every segment against every other, in list
// order. Slow, but obviously what the results mean; the indexed forms are checked against them.
#include "core/outline_reference.h"

#include "core/outline_detail.h"

namespace velsorn::reference {

using outline_detail::Same;

// Cuts the segments of ChainLines at their crossings into SplitLines, thins that list, and walks
// it to leave an outline in ChainLines. The steps share the workspace's lists, so their order
// matters. RemoveInnerSegments reads ChainLines together with ChainSpan, so ComputeChainSpan has
// to run on that same chain first. RemoveDuplicateSegments uses ChainLines as scratch and leaves
// it empty, so a chain still needed must not be there when it runs.
void SortPointsByDistance(OutlineWorkspace& w, TAcadPoint base) {
    auto& pts = w.TempPoints;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        long double d = Distance2D(pts[i].pt, base);
        for (std::size_t j = i + 1; j < pts.size(); ++j) {
            // Strictly greater, so a tie alone causes no swap; still, a swap can carry a point
            // past others of equal distance, so the sort is not stable.
            if (d > Distance2D(pts[j].pt, base)) {
                std::swap(pts[i], pts[j]);
                d = Distance2D(pts[i].pt, base);
            }
        }
    }
}

// Takes the largest distance between ends of two different segments. A segment's own length is not
// measured, so a lone segment of length 5 gives a span of 0.
void ComputeChainSpan(OutlineWorkspace& w) {
    const auto& s = w.ChainLines;
    long double best = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            for (long double d : {Distance2D(s[i].st, s[j].ed), Distance2D(s[i].st, s[j].st),
                                  Distance2D(s[i].ed, s[j].ed), Distance2D(s[i].ed, s[j].st)})
                if (d > best) best = d;
        }
    }
    w.ChainSpan = best;
}

bool IsPointInsideChain(TAcadPoint point, const std::vector<TLineEnt>& segments, long double span) {
    return outline_detail::PointInsideChainPlain(point, segments, span);
}

// Makes one pass, judged against the full list. In a spur P-Q, Q-R hanging from a loop at P, only
// Q-R goes; P-Q still touches at Q and is left for another call. Two copies of a segment hold each
// other in place.
void RemoveDanglingSegments(OutlineWorkspace& w) {
    auto& s = w.SplitLines;
    for (auto& seg : s) seg.id = -2;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool start = false, end = false;
        for (std::size_t j = 0; j < s.size(); ++j) {
            if (j == i) continue;
            if (Same(s[i].st, s[j].st) || Same(s[i].st, s[j].ed)) start = true;
            if (Same(s[i].ed, s[j].st) || Same(s[i].ed, s[j].ed)) end = true;
            if (start && end) {
                s[i].id = 0;
                break;
            }
        }
    }
    std::vector<TLineEnt> kept;
    for (const auto& seg : s)
        if (seg.id == 0) kept.push_back(seg);
    s = std::move(kept);
}

void RemoveDuplicateSegments(OutlineWorkspace& w) {
    auto& s = w.SplitLines;
    outline_detail::ProgressSteps progress(w, s.size());
    w.ChainLines.clear();
    for (std::size_t a = 0; a < s.size(); ++a) {
        bool duplicate = false;
        // Only later segments are compared, so the last copy survives, in its own position and
        // direction.
        for (std::size_t e = a + 1; e < s.size() && !duplicate; ++e)
            duplicate = (Same(s[a].st, s[e].st) && Same(s[a].ed, s[e].ed)) ||
                        (Same(s[a].st, s[e].ed) && Same(s[a].ed, s[e].st));
        if (!duplicate) w.ChainLines.push_back(s[a]);
        progress.Done(a + 1);
    }
    s = std::move(w.ChainLines);
    w.ChainLines.clear();
}

void RemoveInnerSegments(OutlineWorkspace& w) {
    std::vector<TLineEnt> kept;
    for (auto& seg : w.SplitLines) {
        seg.id = 0;
        // One end inside is enough to drop a segment; one that crosses the chain with both ends
        // outside stays.
        if (IsPointInsideChain(seg.st, w.ChainLines, w.ChainSpan) ||
            IsPointInsideChain(seg.ed, w.ChainLines, w.ChainSpan))
            seg.id = -1;
        if (seg.id == 0) kept.push_back(seg);
    }
    w.SplitLines = std::move(kept);
}

void MergeOverlappingSegments(OutlineWorkspace& w, bool sameLevel) {
    auto& s = w.ChainLines;
    outline_detail::ProgressSteps progress(w, s.size());
    std::vector<TLineEnt> kept;
    for (std::size_t a = 0; a < s.size(); ++a) {
        if (a + 1 == s.size()) {
            kept.push_back(s[a]);
            break;
        }
        const long double f = Distance2D(s[a].st, s[a].ed);
        // A segment no longer than kCoincide counts as merged already and is dropped, unless it is
        // the last in the list.
        bool merged = f <= kCoincide;
        for (std::size_t h = a + 1; h < s.size() && !merged; ++h) {
            if (sameLevel && s[h].st.z != s[a].st.z) continue;
            if (!AreCollinear(s[a].st, s[a].ed, s[h].st, s[h].ed)) continue;
            if (!outline_detail::LiesOn(s[a].st, s[a].ed, f, s[h].st) &&
                !outline_detail::LiesOn(s[a].st, s[a].ed, f, s[h].ed))
                continue;
            // The union replaces the later segment, so when the outer loop reaches h the grown
            // segment can merge onward.
            FarthestPair(s[a].st, s[a].ed, s[h].st, s[h].ed, s[h].st, s[h].ed);
            merged = true;
        }
        if (!merged) kept.push_back(s[a]);
        progress.Done(a + 1);
    }
    s = std::move(kept);
}

void MergeCollinearNeighbours(OutlineWorkspace& w) {
    auto& s = w.ChainLines;
    // Going backwards, an erase shifts only entries already handled, and a collinear run collapses
    // into its first segment. The last and first segments are not compared with each other.
    for (std::size_t i = s.size(); i-- > 1;) {
        if (AreCollinear(s[i - 1].st, s[i - 1].ed, s[i].st, s[i].ed)) {
            s[i - 1].ed = s[i].ed;
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void RemoveBackAndForthPairs(OutlineWorkspace& w) {
    auto& s = w.ChainLines;
    if (s.size() < 2) return;
    for (auto& seg : s) seg.id = 0;
    bool found = false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        for (std::size_t l = k + 1; l < s.size(); ++l) {
            // Marked segments are still compared, so A-B, B-A, A-B loses all three: the second
            // pairs with the first and then with the third.
            if (Same(s[k].st, s[l].ed) && Same(s[k].ed, s[l].st)) {
                s[k].id = -1;
                s[l].id = -1;
                found = true;
                break;
            }
        }
    }
    if (!found) return;
    std::vector<TLineEnt> kept;
    for (const auto& seg : s)
        if (seg.id == 0) kept.push_back(seg);
    s = std::move(kept);
}

bool TraceOuterOutline(OutlineWorkspace& w, bool mergeCollinear) {
    const bool closed = outline_detail::TraceWalk(
        w,
        [&](TAcadPoint, auto&& consider) {
            // The walk's current point is ignored and the whole list is offered in order.
            for (const TLineEnt& s : w.SplitLines) consider(s);
        },
        w.SplitLines.size());
    if (!closed) return false;
    outline_detail::DropOppositeEnds(w.ChainLines);
    if (mergeCollinear) MergeCollinearNeighbours(w);
    // Checked last because the clean-up can shrink a closed walk below three sides. ChainLines
    // stays changed even when the result is false.
    return w.ChainLines.size() > 2;
}

void SplitAtIntersections(OutlineWorkspace& w) {
    const auto& s = w.ChainLines;
    std::vector<TLineEnt> longer;
    for (const auto& seg : s) longer.push_back(outline_detail::Lengthened(seg));
    outline_detail::ProgressSteps progress(w, s.size());
    w.SplitLines.clear();
    std::vector<TAcadPoint> sorted;
    for (std::size_t i = 0; i < s.size(); ++i) {
        w.TempPoints.clear();
        w.TempPoints.push_back({0, s[i].st, {}});
        for (std::size_t j = 0; j < s.size(); ++j) {
            TAcadPoint x;
            // Crossings are sought between lengthened segments, while the end points added to the
            // list are the original ones.
            if (j != i && IntersectSegments(longer[i].st, longer[i].ed, longer[j].st, longer[j].ed, true, x))
                w.TempPoints.push_back({0, x, {}});
        }
        w.TempPoints.push_back({0, s[i].ed, {}});
        // Crossings arrive in j order; on a segment from 0 to 10, the points 0, 7, 3, 10 become 0,
        // 3, 7, 10 before the pieces are made.
        SortPointsByDistance(w, s[i].st);
        sorted.clear();
        for (const auto& t : w.TempPoints) sorted.push_back(t.pt);
        outline_detail::AppendPieces(sorted, w.SplitLines);
        progress.Done(i + 1);
    }
}

}  // namespace velsorn::reference
