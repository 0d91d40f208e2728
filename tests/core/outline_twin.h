// Runs the indexed outline operations and their plain quadratic forms side by side on one input
// and requires every list, every point and the span to agree to the bit, step by step.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/outline.h"
#include "core/outline_reference.h"

namespace velsorn::outline_twin {

// An 80-bit extended long double has its value in the first 10 bytes; the rest of its storage is
// padding with arbitrary content and must not be compared. Unlike ==, this tells 0 from -0 and
// lets a NaN match itself.
inline bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }
inline bool SameBits(const TAcadPoint& a, const TAcadPoint& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Order, direction and id count too: the same segments in another order, or one of them reversed,
// are a difference. The result names the first segment that differs.
inline ::testing::AssertionResult SameLines(const std::vector<TLineEnt>& a, const std::vector<TLineEnt>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " segments";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || !SameBits(a[i].st, b[i].st) || !SameBits(a[i].ed, b[i].ed))
            return ::testing::AssertionFailure() << "segment " << i << " differs";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameState(const OutlineWorkspace& a, const OutlineWorkspace& b) {
    // A failure already says which segment differs; the list's name is added on the way out.
    if (auto r = SameLines(a.ChainLines, b.ChainLines); !r) return r << " in ChainLines";
    if (auto r = SameLines(a.SplitLines, b.SplitLines); !r) return r << " in SplitLines";
    if (a.TempPoints.size() != b.TempPoints.size()) return ::testing::AssertionFailure() << "TempPoints sizes";
    // Only the positions of the points are compared, not their names.
    for (std::size_t i = 0; i < a.TempPoints.size(); ++i)
        if (!SameBits(a.TempPoints[i].pt, b.TempPoints[i].pt))
            return ::testing::AssertionFailure() << "TempPoint " << i;
    if (!SameBits(a.ChainSpan, b.ChainSpan)) return ::testing::AssertionFailure() << "ChainSpan";
    if (!SameBits(a.MinCorner, b.MinCorner) || !SameBits(a.TraceStart, b.TraceStart))
        return ::testing::AssertionFailure() << "MinCorner or TraceStart";
    return ::testing::AssertionSuccess();
}

// Runs one step on both workspaces and requires the same state and the same answer.
class Twin {
public:
    // Each workspace gets its own copy, as the operations change the list in place.
    explicit Twin(const std::vector<TLineEnt>& input) {
        fast_.ChainLines = input;
        plain_.ChainLines = input;
    }
    // The workspaces are kept between steps, so each step starts from what the one before left,
    // and the first failure names the operation where the two forms part. The checks do not stop
    // the run, so later steps may fail as a consequence. Operations without an answer return true
    // on both sides.
    void Step(const std::string& what, const std::function<bool(OutlineWorkspace&)>& fast,
              const std::function<bool(OutlineWorkspace&)>& plain) {
        const bool a = fast(fast_), b = plain(plain_);
        EXPECT_EQ(a, b) << what;
        EXPECT_TRUE(SameState(fast_, plain_)) << what;
    }
    // The split at crossings, indexed and plain.
    void Split() {
        Step(
            "split",
            [](auto& w) {
                w.SplitAtIntersections();
                return true;
            },
            [](auto& w) {
                reference::SplitAtIntersections(w);
                return true;
            });
    }
    // Lets a caller look at the lists between steps; as long as the steps agree, it speaks for the
    // plain workspace too.
    OutlineWorkspace& fast() { return fast_; }

private:
    OutlineWorkspace fast_, plain_;
};

// The literal loop: passes while more than `floor` segments remain, until one removes nothing.
inline bool PlainDanglingRepeatedly(OutlineWorkspace& w, std::size_t floor) {
    // The floor is checked only before a pass, so a pass begun with 4 segments at a floor of 3 may
    // leave fewer than 3. Removing a loose segment can make its neighbour loose, hence the
    // repetition.
    while (w.SplitLines.size() > floor) {
        const std::size_t before = w.SplitLines.size();
        reference::RemoveDanglingSegments(w);
        // A closed figure has no loose ends, so without this the loop would never finish on one.
        if (w.SplitLines.size() == before) break;
    }
    return true;
}

// Both sides of a trace step use this same preparation, so the step compares the walks alone. The
// corner comes first because the start is searched from it, and ChainLines is emptied to take the
// outline. It returns true so that it can be joined to the trace with &&.
inline bool Start(OutlineWorkspace& w) {
    w.ComputeMinCorner();
    w.TracePredecessor = w.MinCorner;
    w.TraceStart = w.FindTraceStart();
    w.ChainLines.clear();
    return true;
}

// The steps before the first trace, in the order the shadow and sky computations call them.
inline void ComparePreparation(Twin& t, bool sameLevel) {
    t.Step(
        "merge",
        [&](auto& w) {
            w.MergeOverlappingSegments(sameLevel);
            return true;
        },
        [&](auto& w) {
            reference::MergeOverlappingSegments(w, sameLevel);
            return true;
        });
    // After the merge, because the span is that of the merged chain, and before the split, which
    // empties ChainLines.
    t.Step(
        "span",
        [](auto& w) {
            w.ComputeChainSpan();
            // Both sides scale the span alike, since the later inner removal takes its ray length
            // from it.
            w.ChainSpan *= 1000;
            return true;
        },
        [](auto& w) {
            reference::ComputeChainSpan(w);
            w.ChainSpan *= 1000;
            return true;
        });
    t.Split();
    t.Step(
        "duplicates",
        [](auto& w) {
            w.RemoveDuplicateSegments();
            return true;
        },
        [](auto& w) {
            reference::RemoveDuplicateSegments(w);
            return true;
        });
}

// The calling order of the shadow and sky computations, with every later outline of the set.
inline void ComparePipeline(const std::vector<TLineEnt>& input, bool sameLevel) {
    Twin t(input);
    ComparePreparation(t, sameLevel);
    // The limit of four also ends the loop when a trace fails and the removals take nothing away;
    // a failed trace is no error here as long as both forms fail alike.
    for (int outline = 0; outline < 4 && !t.fast().SplitLines.empty(); ++outline) {
        t.Step(
            "trace", [](auto& w) { return Start(w) && w.TraceOuterOutline(true); },
            [](auto& w) { return Start(w) && reference::TraceOuterOutline(w, true); });
        t.Step(
            "back and forth",
            [](auto& w) {
                w.RemoveBackAndForthPairs();
                return true;
            },
            [](auto& w) {
                reference::RemoveBackAndForthPairs(w);
                return true;
            });
        // This also takes out the outline's own segments, so the next round finds a different
        // outline. It reads the outline from ChainLines and therefore has to follow the trace.
        t.Step(
            "inner",
            [](auto& w) {
                w.RemoveInnerSegments();
                return true;
            },
            [](auto& w) {
                reference::RemoveInnerSegments(w);
                return true;
            });
        t.Step(
            "dangling",
            [](auto& w) {
                w.RemoveDanglingSegments();
                return true;
            },
            [](auto& w) {
                reference::RemoveDanglingSegments(w);
                return true;
            });
        // Follows a single pass without a floor, so up to 3 segments may remain after it, and the
        // next round has to trace them.
        t.Step(
            "dangling while more than 3",
            [](auto& w) {
                w.RemoveDanglingSegmentsRepeatedly(3);
                return true;
            },
            [](auto& w) { return PlainDanglingRepeatedly(w, 3); });
    }
}

// The raw operations on an unmerged input: overlaps, duplicates and loose ends left in.
inline void CompareRawOperations(const std::vector<TLineEnt>& input) {
    Twin t(input);
    // Unlike in the preparation above, the span is not enlarged, so the inner removal further down
    // works with short rays.
    t.Step(
        "span",
        [](auto& w) {
            w.ComputeChainSpan();
            return true;
        },
        [](auto& w) {
            reference::ComputeChainSpan(w);
            return true;
        });
    t.Split();
    // Runs before the duplicates are removed, so both forms must treat a segment given twice in
    // the same way.
    t.Step(
        "dangling",
        [](auto& w) {
            w.RemoveDanglingSegments();
            return true;
        },
        [](auto& w) {
            reference::RemoveDanglingSegments(w);
            return true;
        });
    t.Step(
        "duplicates",
        [](auto& w) {
            w.RemoveDuplicateSegments();
            return true;
        },
        [](auto& w) {
            reference::RemoveDuplicateSegments(w);
            return true;
        });
    t.Step(
        "every loose end",
        [](auto& w) {
            w.RemoveDanglingSegmentsRepeatedly(0);
            return true;
        },
        [](auto& w) { return PlainDanglingRepeatedly(w, 0); });
    // Without merging, the outline keeps the points inside its straight sides, which leaves the
    // next step something to join.
    t.Step(
        "trace without merging", [](auto& w) { return Start(w) && w.TraceOuterOutline(false); },
        [](auto& w) { return Start(w) && reference::TraceOuterOutline(w, false); });
    t.Step(
        "neighbours",
        [](auto& w) {
            w.MergeCollinearNeighbours();
            return true;
        },
        [](auto& w) {
            reference::MergeCollinearNeighbours(w);
            return true;
        });
    // The input itself as a chain: many back-and-forth pairs and points to locate.
    t.Step(
        "reload",
        [&](auto& w) {
            // Replaces the traced outline. ChainSpan was computed from this same input, so it
            // still fits the chain for the inner removal.
            w.ChainLines = input;
            return true;
        },
        [&](auto& w) {
            w.ChainLines = input;
            return true;
        });
    t.Step(
        "back and forth",
        [](auto& w) {
            w.RemoveBackAndForthPairs();
            return true;
        },
        [](auto& w) {
            reference::RemoveBackAndForthPairs(w);
            return true;
        });
    // The chain here is the input with its pairs taken out and need not be closed, so the answers
    // may mean little as geometry, but they must be the same.
    t.Step(
        "inner",
        [](auto& w) {
            w.RemoveInnerSegments();
            return true;
        },
        [](auto& w) {
            reference::RemoveInnerSegments(w);
            return true;
        });
    t.Step(
        "merge",
        [](auto& w) {
            // The merge works on ChainLines, so the segments left by the inner removal are copied
            // there first.
            w.ChainLines = w.SplitLines;
            w.MergeOverlappingSegments(false);
            return true;
        },
        [](auto& w) {
            w.ChainLines = w.SplitLines;
            reference::MergeOverlappingSegments(w, false);
            return true;
        });
}

}  // namespace velsorn::outline_twin
