// The indexed outline operations against their plain quadratic forms on generated inputs:
// every list, every point and the span must agree to the bit, operation by operation and over
// the whole pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "bench/outline_inputs.h"
#include "core/outline.h"
#include "core/outline_reference.h"
#include "tests/core/outline_twin.h"

namespace velsorn {
namespace {

using outline_twin::ComparePipeline;
using outline_twin::CompareRawOperations;
using outline_twin::Twin;

TEST(OutlineIndexedAgainstPlain, ShadowsOfGeneratedBuildings) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const auto input = outline_inputs::ShadowOfSite(400, seed);
        ComparePipeline(input, false);
        ComparePipeline(input, true);
        CompareRawOperations(std::vector<TLineEnt>(input.begin(), input.begin() + 200));
    }
}

TEST(OutlineIndexedAgainstPlain, RandomSetsWithSharedAndNearlyCoincidentEnds) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const bool lattice = seed % 3 != 0;
        const auto input = outline_inputs::RandomSegments(120, 100, seed % 2 ? 20 : 60, lattice, seed);
        ComparePipeline(input, false);
        CompareRawOperations(input);
    }
}

// Segments end to end with gaps on one line through the origin region. No two of them meet, yet
// the plain form finds "crossings" between far apart ones from the rounding of nearly vanishing
// cross products; the indexed form must find the same ones.
TEST(OutlineIndexedAgainstPlain, FarApartCollinearSegments) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::size_t pieces = 0, input = 0;
    for (int set = 0; set < 200; ++set) {
        std::vector<TLineEnt> segments;
        const long double a = static_cast<long double>(kTwoPi) * unit(rng), c = std::cos(a), s = std::sin(a);
        long double t = -40000 * unit(rng);
        for (int k = 0; k < 12; ++k) {
            TLineEnt l;
            l.st = {t * c, t * s, 0};
            t += 20000 * unit(rng);
            l.ed = {t * c, t * s, 0};
            t += 100 + 3000 * unit(rng);
            segments.push_back(l);
        }
        Twin twin(segments);
        twin.Split();
        pieces += twin.fast().SplitLines.size();
        input += segments.size();
    }
    EXPECT_GT(pieces, input);
}

// Long segments a tiny angle apart (1e-18 to 1e-6 radians, as one moment's shadow rays are),
// crossing each other inside at a point offset from their starts, with short pieces across them:
// the grid leaves same-direction neighbours to the line hash, which must still find every pair
// that the plain form finds crossing.
TEST(OutlineIndexedAgainstPlain, NearlyParallelSegmentsCrossingAtTinyAngles) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::size_t pieces = 0, input = 0;
    for (int set = 0; set < 400; ++set) {
        SCOPED_TRACE(set);
        std::vector<TLineEnt> segments;
        const long double base = static_cast<long double>(kPi) * unit(rng);
        const long double cx = 1e5L * (unit(rng) - 0.5), cy = 1e5L * (unit(rng) - 0.5);
        const long double length = 2000 + 6000 * unit(rng);
        for (int k = 0; k < 24; ++k) {
            // Through a common point at a random place along them, turned by a tiny angle.
            const long double exponent = k % 2 ? -18 + 12 * unit(rng) : -12 + 3 * unit(rng);
            const long double turn = std::pow(10.0L, exponent) * (unit(rng) < 0.5 ? -1 : 1);
            const long double a = base + (k % 3 == 0 ? 0 : turn), c = std::cos(a), s = std::sin(a);
            const long double along = length * unit(rng), side = k % 4 == 1 ? 1e-9L * unit(rng) : 0;
            TLineEnt l;
            l.st = {cx - along * c - side * s, cy - along * s + side * c, 0};
            l.ed = {l.st.x + length * c, l.st.y + length * s, 0};
            segments.push_back(l);
            if (k % 6 == 0) {
                // A short piece across the bundle.
                TLineEnt across;
                const long double at = length * unit(rng);
                across.st = {l.st.x + at * c + 5 * s, l.st.y + at * s - 5 * c, 0};
                across.ed = {l.st.x + at * c - 5 * s, l.st.y + at * s + 5 * c, 0};
                segments.push_back(across);
            }
        }
        if (set % 2) {
            // A far piece moves the centre of the set away from the crossings: their lines' offsets
            // then differ by the most the angle allows.
            const long double far = 1e5L * (1 + unit(rng)), b = static_cast<long double>(kTwoPi) * unit(rng);
            TLineEnt l;
            l.st = {cx + far * std::cos(b), cy + far * std::sin(b), 0};
            l.ed = {l.st.x + 10, l.st.y + 3, 0};
            segments.push_back(l);
        }
        Twin twin(segments);
        twin.Split();
        pieces += twin.fast().SplitLines.size();
        input += segments.size();
    }
    EXPECT_GT(pieces, 2 * input);
}

// The merge of input, indexed and plain, compared to the bit; the indexed form's segment count.
std::size_t MergedAgainstPlain(const std::vector<TLineEnt>& input) {
    Twin twin(input);
    twin.Step(
        "merge",
        [](auto& w) {
            w.MergeOverlappingSegments(false);
            return true;
        },
        [](auto& w) {
            reference::MergeOverlappingSegments(w, false);
            return true;
        });
    return twin.fast().ChainLines.size();
}

// Hundreds of pieces on a few lines (one level, one slanted, one at the wrap of the direction
// near pi), overlapping, touching, apart, repeated and as single points, in shuffled order with
// each piece's copy far later in the list, as a flat drawing's plan and its shadow give them:
// every piece must find the first later one that joins it, and only those near it along the line.
TEST(OutlineIndexedAgainstPlain, ManyPiecesOnOneLine) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const double angle : {0.0, 0.61, 3.14159265358979 - 2e-6}) {
        SCOPED_TRACE(angle);
        const long double c = std::cos(angle), s = std::sin(angle);
        std::vector<TLineEnt> pieces;
        for (int k = 0; k < 400; ++k) {
            const long double t = 40000 * unit(rng);
            const long double length = k % 9 == 0 ? 0 : 5 + 3000 * unit(rng) * unit(rng);
            // Across the line by up to a few thousandths: within the collinear tolerance.
            const long double across = k % 5 == 0 ? 0.004L * (unit(rng) - 0.5) : 0;
            TLineEnt l;
            l.st = {1000 + t * c - across * s, -500 + t * s + across * c, 0};
            l.ed = {1000 + (t + length) * c, -500 + (t + length) * s, 0};
            pieces.push_back(l);
        }
        std::shuffle(pieces.begin(), pieces.end(), rng);
        std::vector<TLineEnt> input = pieces;
        for (std::size_t k = 0; k < pieces.size(); k += 2) input.push_back(pieces[k]);  // the copies
        EXPECT_LT(MergedAgainstPlain(input), pieces.size() / 2);
    }
}

// Shadow rays thousands of units long side by side, as a flat plan's vertical edges cast them onto
// a plane below it: some nearly on one line (within the collinear tolerance), some just beside it
// (within what LiesOn accepts on so long a segment, but not collinear), with short pieces of other
// lengths lying on them and copies far later in the list.
TEST(OutlineIndexedAgainstPlain, LongRaysSideBySideWithPiecesOnThem) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    const long double c = std::cos(2.3L), s = std::sin(2.3L);
    const auto along = [&](long double x, long double y, long double t, long double across) {
        return TAcadPoint{x + t * c - across * s, y + t * s + across * c, 0};
    };
    const auto segment = [](TAcadPoint a, TAcadPoint b) {
        TLineEnt l;
        l.st = a;
        l.ed = b;
        return l;
    };
    const long double besides[] = {0.004L, -0.004L, 0.012L, 0.05L, -0.2L};
    std::vector<TLineEnt> input;
    for (int k = 0; k < 90; ++k) {
        const long double x = 1000 + 37 * (k % 15), y = 2000 + 23 * (k / 15);
        const long double length = 2000 + 3000 * unit(rng);
        input.push_back(segment(along(x, y, 0, 0), along(x, y, length, 0)));
        if (k % 3 == 0) {
            const long double t = 300 + 1000 * unit(rng), across = besides[k / 3 % 5];
            input.push_back(segment(along(x, y, t, across), along(x, y, t + length, across)));
        }
        for (int p = 0; p < 3; ++p) {
            const long double t = length * unit(rng), piece = 3 + 40 * unit(rng) * unit(rng);
            const long double across = 0.008L * (unit(rng) - 0.5);
            input.push_back(segment(along(x, y, t, across), along(x, y, t + piece, across)));
        }
    }
    std::shuffle(input.begin(), input.end(), rng);
    for (std::size_t k = 0; k < 60; k += 3) input.push_back(input[k]);
    const std::size_t merged = MergedAgainstPlain(input);
    // Many pieces joined, and the rays beside each other kept apart.
    EXPECT_LT(merged, input.size() - 150);
    EXPECT_GT(merged, 120u);
}

TEST(OutlineIndexedAgainstPlain, CoordinatesBeyondTheIndexTakeThePlainForms) {
    auto input = outline_inputs::RandomSegments(40, 100, 30, true, 3);
    input[5].st.x = 5e13L;
    input[9].ed.y = -std::numeric_limits<long double>::infinity();
    ComparePipeline(input, false);
    CompareRawOperations(input);
}

// A dense lattice gives so many crossing candidates that sizing the room for the pieces stops
// before the last segments; a segment asked about before that stop must still find the later
// segment that crosses it (here the short one across the first line).
TEST(OutlineIndexedAgainstPlain, CrossingsFoundWhenTheRoomIsSizedEarly) {
    const auto line = [](long double x1, long double y1, long double x2, long double y2) {
        TLineEnt l;
        l.st = {x1, y1, 0};
        l.ed = {x2, y2, 0};
        return l;
    };
    std::vector<TLineEnt> segments{line(0, 0, 1000, 0)};
    for (int k = 0; k < 40; ++k) {
        segments.push_back(line(2000, 2000 + 2.5L * k, 2100, 2000 + 2.5L * k));
        segments.push_back(line(2000 + 2.5L * k, 2000, 2000 + 2.5L * k, 2100));
    }
    segments.push_back(line(500, -10, 500, 10));
    Twin twin(segments);
    twin.Split();
    // The first line in two pieces, the short one too, and the lattice cut up.
    EXPECT_GT(twin.fast().SplitLines.size(), segments.size() + 2);
}

}  // namespace
}  // namespace velsorn
