// TraceEveryOutline: the outlines of one set of split segments one after the other, with the
// end-point index, the touch lists and the least corner built once for all of them. Each outline
// then costs about its own size and the pieces near it, where the step-by-step loop went over
// every remaining piece several times. Every choice is made by the same predicates in the same
// list order, so the outlines and what is left are those of the step-by-step loop to the bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/outline.h"
#include "core/outline_detail.h"
#include "core/outline_ends.h"
#include "core/outline_index.h"
#include "core/outline_inside.h"
#include "core/outline_sort.h"

namespace velsorn {

namespace {

using outline_detail::CellLists;
using outline_detail::Same;
using outline_detail::UniformGrid;

// A finite coordinate as an unsigned number in the order of the values (the 64-bit significand and
// the sign and exponent of an x87 extended real, every bit flipped for a negative one); -0 comes
// just before +0.
struct OrderKey {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::uint32_t e;

    static OrderKey Of(long double v, std::uint32_t e) {
        static_assert(std::numeric_limits<long double>::digits == 64, "an x87 extended real");
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &v, sizeof v);
        OrderKey k{};
        std::memcpy(&k.significand, bytes, 8);
        std::memcpy(&k.signAndExponent, bytes + 8, 2);
        if (k.signAndExponent & 0x8000) {
            k.significand = ~k.significand;
            k.signAndExponent = static_cast<std::uint16_t>(~k.signAndExponent);
        } else {
            k.signAndExponent = static_cast<std::uint16_t>(k.signAndExponent | 0x8000);
        }
        k.e = e;
        return k;
    }
    bool operator<(const OrderKey& o) const {
        return signAndExponent != o.signAndExponent ? signAndExponent < o.signAndExponent : significand < o.significand;
    }
};

// The pieces that are left, with what the steps between two outlines need to know about them.
class OutlineSweep {
public:
    explicit OutlineSweep(OutlineWorkspace& w) : w_(w), s_(w.SplitLines) {}

    // False when an end point cannot be indexed (the step-by-step loop takes over).
    bool Build() {
        if (!outline_detail::AllIndexable(s_)) return false;
        const std::size_t n = s_.size();
        alive_.assign(n, 1);
        living_ = n;
        sortedEnds_.Build(s_);
        // Who touches whom: entry (j, e) under end x of i says end x of i is the same point as
        // end e of j; count is the number of living such neighbours. Counted, then filled.
        const auto sweep = [&](auto&& found) { sortedEnds_.ForEachSamePair(found); };
        first_.assign(2 * n + 1, 0);
        sweep([&](std::uint32_t e, std::uint32_t) { ++first_[e + 1]; });
        for (std::size_t e = 0; e < 2 * n; ++e) first_[e + 1] += first_[e];
        touch_.resize(first_[2 * n]);
        {
            std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
            sweep([&](std::uint32_t e, std::uint32_t o) {
                touch_[fill[e]++] = {static_cast<int>(o / 2), static_cast<int>(o % 2)};
            });
        }
        count_.resize(2 * n);
        for (std::size_t e = 0; e < 2 * n; ++e) count_[e] = static_cast<int>(first_[e + 1] - first_[e]);
        for (std::size_t i = 0; i < n; ++i)
            if (count_[2 * i] == 0 || count_[2 * i + 1] == 0) pending_.push_back(static_cast<int>(i));

        // Every end once by x and once by y, for the least corner and the trace start (the order
        // among equal values does not matter to either). Sorted by the bits of the coordinate read
        // as a number in the same order, sixteen bytes an item.
        std::vector<OrderKey> keyed(2 * n);
        for (int axis = 0; axis < 2; ++axis) {
            for (std::uint32_t e = 0; e < 2 * n; ++e) keyed[e] = OrderKey::Of(axis ? End(e).y : End(e).x, e);
            std::sort(keyed.begin(), keyed.end());
            auto& order = axis ? byY_ : byX_;
            order.resize(2 * n);
            for (std::size_t k = 0; k < 2 * n; ++k) order[k] = keyed[k].e;
        }
        keyed = {};

        // The ends in a grid, for the pieces near an outline.
        if (n > 0) {
            long double xmin = s_[0].st.x, xmax = xmin, ymin = s_[0].st.y, ymax = ymin;
            for (const TLineEnt& seg : s_)
                for (const TAcadPoint& p : {seg.st, seg.ed}) {
                    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
                    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
                }
            const long double area = std::max<long double>((xmax - xmin) * (ymax - ymin), 1);
            grid_.Cover(xmin, ymin, xmax, ymax, std::sqrt(area / static_cast<long double>(2 * n)), 2048);
            gridX0_ = static_cast<double>(grid_.x0);
            gridY0_ = static_cast<double>(grid_.y0);
            perCell_ = 1 / static_cast<double>(grid_.size);
            // Each end's cell once: the lists are built in two passes over the ends.
            std::vector<std::size_t> cell(2 * n);
            for (std::uint32_t e = 0; e < 2 * n; ++e) {
                const TAcadPoint& p = End(e);
                cell[e] = grid_.CellOf(Col(p.x), Row(p.y));
            }
            ends_.Build(grid_.CellCount(), 2 * n, [&](std::size_t e, auto&& add) { add(cell[e]); });
        }
        return true;
    }

    std::size_t Living() const { return living_; }

    // RemoveDanglingSegmentsRepeatedly(floor) on the living pieces: a pass removes at once every
    // piece with an end that touches no living piece; passes go on while more than floor are left
    // and a pass removes something.
    void RemoveDanglingRepeatedly(std::size_t floor) {
        while (living_ > floor)
            if (!DanglingPass()) break;
    }

    // One pass of RemoveDanglingSegments.
    bool DanglingPass() {
        doomed_.clear();
        for (int i : pending_)
            if (alive_[static_cast<std::size_t>(i)]) doomed_.push_back(i);
        pending_.clear();
        std::sort(doomed_.begin(), doomed_.end());
        doomed_.erase(std::unique(doomed_.begin(), doomed_.end()), doomed_.end());
        if (doomed_.empty()) return false;
        for (int i : doomed_) alive_[static_cast<std::size_t>(i)] = 0;
        living_ -= doomed_.size();
        for (int i : doomed_) Release(static_cast<std::size_t>(i));
        return true;
    }

    // TraceNextOutline over the living pieces.
    bool TraceNext() {
        if (living_ > 0) w_.MinCorner = MinCorner();
        w_.TracePredecessor = w_.MinCorner;
        w_.TraceStart = TraceStart();
        w_.ChainLines.clear();
        const bool closed = outline_detail::TraceWalk(
            w_,
            [&](TAcadPoint c, auto&& consider) {
                at_.clear();
                sortedEnds_.ForEachNear(c, [&](std::uint32_t e) {
                    if (alive_[e / 2]) at_.push_back(static_cast<int>(e / 2));
                });
                std::sort(at_.begin(), at_.end());
                at_.erase(std::unique(at_.begin(), at_.end()), at_.end());
                for (int j : at_) consider(s_[static_cast<std::size_t>(j)]);
            },
            living_);
        if (!closed) return false;
        outline_detail::DropOppositeEnds(w_.ChainLines);
        return w_.ChainLines.size() > 2;
    }

    // RemoveInnerSegments: the living pieces with an end inside or on the outline in ChainLines.
    // Only ends in the box that the outline's rays can reach are asked.
    void RemoveInner() {
        const outline_detail::ChainLocator locator(w_.ChainLines, w_.ChainSpan);
        outline_detail::ReachBox box;
        // Every living end lies right of the least corner, taken for this outline.
        const bool narrowed = outline_detail::ChainReach(w_.ChainLines, w_.MinCorner.x, box);
        // Consecutive pieces of one segment share an end to the bit, and such ends come one after
        // the other: the answer for the last point asked is kept.
        TAcadPoint last{};
        bool asked = false, lastInside = false;
        auto inside = [&](const TAcadPoint& p) {
            if (!asked || !outline_detail::SameBits(p, last)) {
                last = p;
                lastInside = locator.Inside(p);
                asked = true;
            }
            return lastInside;
        };
        auto ask = [&](std::size_t i, const TAcadPoint& p) {
            if (!alive_[i] || !inside(p)) return;
            alive_[i] = 0;
            --living_;
            Release(i);
        };
        if (!narrowed) {
            for (std::size_t i = 0; i < s_.size(); ++i) {
                ask(i, s_[i].st);
                ask(i, s_[i].ed);
            }
            return;
        }
        const std::int64_t c0 = Col(box.x0), c1 = Col(box.x1);
        const std::int64_t r0 = Row(box.y0), r1 = Row(box.y1);
        for (std::int64_t r = r0; r <= r1; ++r)
            for (std::int64_t c = c0; c <= c1; ++c) {
                const std::size_t cell = grid_.CellOf(c, r);
                for (const int* it = ends_.begin(cell); it != ends_.end(cell); ++it) {
                    const auto e = static_cast<std::uint32_t>(*it);
                    const TAcadPoint& p = End(e);
                    if (p.x > box.x1 || p.y < box.y0 || p.y > box.y1) continue;
                    ask(e / 2, p);
                }
            }
    }

    // The living pieces back into SplitLines, in their order.
    void Store() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < s_.size(); ++i)
            if (alive_[i]) {
                s_[kept] = s_[i];
                s_[kept++].id = 0;
            }
        s_.resize(kept);
    }

private:
    const TAcadPoint& End(std::uint32_t e) const { return e % 2 ? s_[e / 2].ed : s_[e / 2].st; }

    // The grid's column and row of a coordinate, in doubles: the ends are listed and the boxes
    // looked up by the same function, which only has to grow with its argument.
    static std::int64_t Slot(double offset, double perCell, std::int64_t count) {
        const double q = std::floor(offset * perCell);
        if (!(q >= 0)) return 0;
        if (q >= static_cast<double>(count - 1)) return count - 1;
        return static_cast<std::int64_t>(q);
    }
    std::int64_t Col(long double x) const { return Slot(static_cast<double>(x) - gridX0_, perCell_, grid_.nx); }
    std::int64_t Row(long double y) const { return Slot(static_cast<double>(y) - gridY0_, perCell_, grid_.ny); }

    // A piece has gone: its neighbours lose a living neighbour, and those left with none at an
    // end are doomed at the next pass.
    void Release(std::size_t i) {
        for (std::uint32_t t = first_[2 * i]; t < first_[2 * i + 2]; ++t) {
            const auto [j, e] = touch_[t];
            const auto uj = static_cast<std::size_t>(j);
            if (--count_[2 * uj + static_cast<std::size_t>(e)] == 0 && alive_[uj]) pending_.push_back(j);
        }
    }

    // ComputeMinCorner over the living pieces (there is one).
    TAcadPoint MinCorner() {
        while (!alive_[byX_[nextX_] / 2]) ++nextX_;
        while (!alive_[byY_[nextY_] / 2]) ++nextY_;
        while (!alive_[firstAlive_]) ++firstAlive_;
        TAcadPoint m = s_[firstAlive_].st;
        m.x = End(byX_[nextX_]).x;
        m.y = End(byY_[nextY_]).y;
        return m;
    }

    // FindTraceStart over the living pieces: the ends on the least corner's vertical are the first
    // ones by x; of equal distances the first in list order wins, as in the plain scan.
    TAcadPoint TraceStart() const {
        const TAcadPoint m = w_.MinCorner;
        TAcadPoint result = m;
        bool found = false;
        long double best = 0;
        std::uint32_t bestEnd = 0;
        for (std::size_t k = nextX_; k < byX_.size(); ++k) {
            const std::uint32_t e = byX_[k];
            const TAcadPoint& p = End(e);
            if (!(std::fabs(p.x - m.x) < kCoincide)) break;
            if (!alive_[e / 2]) continue;
            const long double d = Distance2D(p, m);
            if (!found || d < best || (d == best && e < bestEnd)) {
                result = p;
                best = d;
                bestEnd = e;
                found = true;
            }
        }
        return result;
    }

    OutlineWorkspace& w_;
    std::vector<TLineEnt>& s_;
    outline_detail::SortedEnds sortedEnds_;
    std::vector<char> alive_;
    std::size_t living_ = 0;
    std::vector<std::uint32_t> first_;
    std::vector<std::pair<int, int>> touch_;
    std::vector<int> count_;
    std::vector<int> pending_, doomed_, at_;
    std::vector<std::uint32_t> byX_, byY_;
    std::size_t nextX_ = 0, nextY_ = 0, firstAlive_ = 0;
    UniformGrid grid_;
    double gridX0_ = 0, gridY0_ = 0, perCell_ = 1;
    CellLists ends_;
};

}  // namespace

OutlinesEnd OutlineWorkspace::TraceEveryOutline(const std::function<bool()>& active,
                                                const std::function<void()>& each) {
    OutlineSweep sweep(*this);
    if (!sweep.Build()) {
        RemoveDanglingSegmentsRepeatedly(0);
        for (;;) {
            if (!active()) return OutlinesEnd::Stopped;
            const bool ok = TraceNextOutline(false);
            if (!active()) return OutlinesEnd::Stopped;
            if (!ok) return OutlinesEnd::WalkFailed;
            each();
            RemoveInnerSegments();
            if (SplitLines.size() > 3) RemoveDanglingSegmentsRepeatedly(3);
            else RemoveDanglingSegments();
            if (SplitLines.size() < 3) return OutlinesEnd::Finished;
        }
    }
    // SplitLines is brought up to date whenever the caller may look at it.
    const auto end = [&](OutlinesEnd how) {
        sweep.Store();
        return how;
    };
    sweep.RemoveDanglingRepeatedly(0);
    for (;;) {
        if (!active()) return end(OutlinesEnd::Stopped);
        const bool ok = sweep.TraceNext();
        if (!active()) return end(OutlinesEnd::Stopped);
        if (!ok) return end(OutlinesEnd::WalkFailed);
        each();
        sweep.RemoveInner();
        if (sweep.Living() > 3) sweep.RemoveDanglingRepeatedly(3);
        else sweep.DanglingPass();
        if (sweep.Living() < 3) return end(OutlinesEnd::Finished);
    }
}

}  // namespace velsorn
