// Many measurement points on several threads give the results of one thread, in input order.
#include <gtest/gtest.h>

#include "sky/sky_points.h"
#include "sky_fixture.h"

namespace velsorn {
namespace {

TEST(SkyPoints, ThreadsGiveTheResultsOfOneThread) {
    std::vector<TLineEnt> b;
    testing::AddBox(b, 6000, 8000, 16000, 18000, 12000);
    testing::AddBox(b, -16000, 8000, -6000, 18000, 21000);
    std::vector<SkyInput> inputs;
    for (int k = 0; k < 9; ++k) inputs.push_back(testing::PointAt(-30000 + 7000 * k, -2000 + 500 * k, k % 3 * 500));
    std::vector<std::size_t> seen;
    const auto one = MeasureSkyPoints(b, inputs, 1);
    const auto two = MeasureSkyPoints(b, inputs, 3, [&](std::size_t done) { seen.push_back(done); });
    ASSERT_EQ(one.size(), inputs.size());
    ASSERT_EQ(two.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ASSERT_TRUE(one[i].ok()) << i;
        EXPECT_EQ(one[i].factors.naisetu, two[i].factors.naisetu) << i;
        EXPECT_EQ(one[i].factors.gaisetu, two[i].factors.gaisetu) << i;
        ASSERT_EQ(one[i].outline.size(), two[i].outline.size()) << i;
        for (std::size_t k = 0; k < one[i].outline.size(); ++k) {
            ASSERT_EQ(one[i].outline[k].chain.size(), two[i].outline[k].chain.size());
            for (std::size_t j = 0; j < one[i].outline[k].chain.size(); ++j)
                EXPECT_TRUE(one[i].outline[k].chain[j].st == two[i].outline[k].chain[j].st);
        }
        OutlineWorkspace ws;
        EXPECT_EQ(MeasureSkyPoint(b, inputs[i], ws).factors.naisetu, one[i].factors.naisetu);
    }
    // Progress on the calling thread only, rising, ending with every point done.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), inputs.size());
    for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_LE(seen[k - 1], seen[k]);
}

// The count the bound is checked on is the count of points the edges are divided into.
TEST(SkyPoints, TheBoundCountsThePointsTheEdgesAreDividedInto) {
    std::vector<TLineEnt> b;
    testing::AddBox(b, 6000, 8000, 16000, 18250, 12000);                 // 10 m and 10.25 m sides
    b.push_back(testing::Edge(6000, 8000, 12000, 11000, 13000, 15000));  // a sloped ridge
    b.push_back(testing::Edge(16000, 8000, 0, 16000, 8000, 12000));      // straight up
    b.push_back(testing::Edge(0, 0, 5000, 100, 0, 5000));                // shorter than a step
    const SkyEdges prepared = PrepareSkyEdges(b, 0);
    EXPECT_EQ(prepared.projected_points, static_cast<double>(prepared.points.size()));
}

// Work past a bound is refused at once with that bound named, and a point on a plane above the
// long edge is still measured: a drawing whose edges would divide into more points than the
// plane's bound (one vertex dragged 900 km out, as a fuzzed drawing had it), and one edge 92 km
// long that divides into fewer, but from a point beside it every one of its points is the nearest
// building in its own sliver of directions by the rim (refused before the sweep).
TEST(SkyPoints, WorkPastABoundIsRefusedWithThatBound) {
    struct Case {
        const char* what;
        TLineEnt edge;
        long double above;
        bool past_plane_bound;
        const char* bound;
    };
    const Case cases[] = {
        {"plane", testing::Edge(16000, 18000, 3000, 900553625, 18000, 3000), 5000, true, "上限 2000000 点"},
        {"point", testing::Edge(16000, 18000, 9000, 16000, 92039430, 9000), 10000, false, "上限 200000 本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TLineEnt> b;
        testing::AddBox(b, 6000, 8000, 16000, 18000, 12000);
        b.push_back(c.edge);
        EXPECT_EQ(PrepareSkyEdges(b, 0).projected_points > kMostSkyProjectionPoints, c.past_plane_bound);
        const auto r = MeasureSkyPoints(b, {testing::PointAt(1000, -1000), testing::PointAt(1000, -1000, c.above)}, 2);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_FALSE(r[0].ok());
        EXPECT_NE(r[0].refused.find("図形が多すぎます"), std::string::npos) << r[0].refused;
        EXPECT_NE(r[0].refused.find(c.bound), std::string::npos) << r[0].refused;
        EXPECT_TRUE(r[0].outline.empty());
        EXPECT_TRUE(r[1].ok()) << r[1].refused;
        EXPECT_TRUE(r[1].refused.empty());
    }
}

}  // namespace
}  // namespace velsorn
