// Generated city blocks: taking the edges cell by cell from the point outwards and leaving out
// those hidden behind nearer ones gives the cover of trying them all, to the bit, and loses no
// nearest building of the plain sweep of every segment; one and two threads give the same figures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "bench/city_block.h"
#include "sky/sky_factor.h"
#include "sky/sky_points.h"

namespace velsorn {
namespace {

bool Same(const TAcadPoint& a, const TAcadPoint& b) { return a.x == b.x && a.y == b.y; }

// The stretches that cover some direction: a stretch of building whose two ends are one point
// covers none (a direction where a far edge shows for a rounding's width beside a near one).
std::vector<SkyStretch> Covering(const SkyCover& c) {
    std::vector<SkyStretch> out;
    for (const SkyStretch& s : c.stretches)
        if (s.chord < 0 || !Same(s.at_from, s.at_to)) out.push_back(s);
    return out;
}

// The same stretches of nearest building (on chords with the same ends) and the same rings.
void ExpectSameCover(const SkyCover& culled, const SkyCover& plain, const std::string& where) {
    const std::vector<SkyStretch> sa = Covering(culled), sb = Covering(plain);
    ASSERT_EQ(sa.size(), sb.size()) << where;
    for (std::size_t k = 0; k < sb.size(); ++k) {
        const SkyStretch &a = sa[k], &b = sb[k];
        ASSERT_TRUE(a.from == b.from && a.to == b.to && Same(a.at_from, b.at_from) && Same(a.at_to, b.at_to))
            << where << ", stretch " << k;
        ASSERT_EQ(a.chord < 0, b.chord < 0) << where << ", stretch " << k;
        if (b.chord >= 0) {
            ASSERT_TRUE(Same(culled.chords[a.chord].a, plain.chords[b.chord].a) &&
                        Same(culled.chords[a.chord].b, plain.chords[b.chord].b))
                << where << ", stretch " << k;
        }
    }
    ASSERT_EQ(culled.parts.size(), plain.parts.size()) << where;
    for (std::size_t p = 0; p < plain.parts.size(); ++p) {
        const auto& a = culled.parts[p].ring;
        const auto& b = plain.parts[p].ring;
        ASSERT_EQ(a.size(), b.size()) << where << ", part " << p;
        for (std::size_t k = 0; k < b.size(); ++k)
            ASSERT_TRUE(Same(a[k].st, b[k].st) && Same(a[k].ed, b[k].ed)) << where << ", part " << p << ", " << k;
    }
    EXPECT_EQ(culled.Area(), plain.Area()) << where;
}

// Street corners spread over the block, some on a raised plane (one above every building), true
// north turned from point to point.
std::vector<SkyInput> Points(int buildings) {
    std::vector<SkyInput> inputs;
    constexpr double kNorths[] = {90, 73.5, 250, 0};
    int k = 0;
    for (const TAcadPoint& p : city_block::StreetCorners(buildings, 3)) {
        SkyInput in;
        in.point = p;
        in.plane = k % 3 == 1 ? 4000 : 0;
        if (k == 7) in.plane = 80000;
        in.north = kNorths[k % 4];
        inputs.push_back(in);
        ++k;
    }
    // Outside the block, looking in: far buildings in a narrow range of directions.
    SkyInput out;
    out.point = {-60000, 150000, 0};
    inputs.push_back(out);
    return inputs;
}

const std::vector<TLineEnt>& Block(int buildings) {
    static const std::vector<TLineEnt> small = city_block::Edges(200), large = city_block::Edges(1000);
    return buildings == 200 ? small : large;
}

TEST(SkyCity, CullingFarAndHiddenEdgesKeepsEveryCover) {
    for (int buildings : {200, 1000}) {
        const std::vector<TLineEnt>& edges = Block(buildings);
        const std::vector<SkyInput> inputs = Points(buildings);
        // The measurement itself goes the culled way.
        const std::vector<SkyPointResult> measured = MeasureSkyPoints(edges, inputs, 1);
        std::map<long double, SkyEdges> prepared;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const SkyInput& in = inputs[i];
            if (!prepared.count(in.plane)) prepared[in.plane] = PrepareSkyEdges(edges, in.plane);
            const SkyEdges& list = prepared[in.plane];
            const std::string where = std::to_string(buildings) + " buildings, point (" +
                                      std::to_string(static_cast<double>(in.point.x)) + ", " +
                                      std::to_string(static_cast<double>(in.point.y)) + ") plane " +
                                      std::to_string(static_cast<double>(in.plane));
            const SkyCover culled = sky_steps::CoverOfEdges(list, in, sky_steps::SkyCull::kFarAndHidden);
            const SkyCover hidden = sky_steps::CoverOfEdges(list, in, sky_steps::SkyCull::kHidden);
            // Leaving out far cells and edges unprojected changes nothing at all.
            ExpectSameCover(culled, hidden, where);
            const SkyFactors a = GetTenkuRitu(culled, in);
            EXPECT_EQ(measured[i].factors.naisetu, a.naisetu) << where;
            EXPECT_EQ(measured[i].factors.gaisetu, a.gaisetu) << where;
            // Leaving out hidden segments loses no nearest building in any direction (the plain
            // sweep of every segment is slow: the smaller block only).
            if (buildings > 200) continue;
            const SkyCover plain = sky_steps::CoverOfEdges(list, in, sky_steps::SkyCull::kNone);
            ASSERT_EQ(culled.parts.size(), plain.parts.size()) << where;
            const long double R = in.R();
            for (int k = 0; k < 20000; ++k) {
                const long double angle = (k + 0.5L) * 2 * kPi / 20000;
                const TAcadPoint p = culled.Nearest(angle), q = plain.Nearest(angle);
                ASSERT_NEAR(static_cast<double>(std::hypot(p.x, p.y)), static_cast<double>(std::hypot(q.x, q.y)),
                            static_cast<double>(1e-9L * R))
                    << where << ", direction " << k;
            }
            EXPECT_NEAR(culled.Area(), plain.Area(), 1e-9 * plain.Area()) << where;
        }
    }
}

TEST(SkyCity, OneAndTwoThreadsGiveTheSameFiguresAndOutlinesInOrder) {
    const std::vector<TLineEnt>& edges = Block(1000);
    const std::vector<SkyInput> inputs = Points(1000);
    const auto one = MeasureSkyPoints(edges, inputs, 1);
    // Handed on in input order, each once, with its outline still there to use.
    std::vector<std::size_t> order;
    std::vector<long double> areas;
    const auto two = MeasureSkyPoints(edges, inputs, 2, {}, [&](std::size_t i, SkyPointResult& r) {
        order.push_back(i);
        long double a = 0;
        for (const SkyRing& ring : r.outline) a += ChainArea(ring.chain);
        areas.push_back(a);
        r.outline = {};
    });
    ASSERT_EQ(order.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(order[i], i);
        ASSERT_TRUE(one[i].ok()) << i;
        EXPECT_EQ(one[i].factors.naisetu, two[i].factors.naisetu) << i;
        EXPECT_EQ(one[i].factors.gaisetu, two[i].factors.gaisetu) << i;
        EXPECT_TRUE(two[i].outline.empty()) << i;
        long double a = 0;
        for (const SkyRing& ring : one[i].outline) a += ChainArea(ring.chain);
        EXPECT_EQ(areas[i], a) << i;
    }
}

}  // namespace
}  // namespace velsorn
