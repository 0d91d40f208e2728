// The conforming building: its roof height at plan positions against the limits' formulas, and
// its faces closing a volume without gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "regulation/sky_envelope.h"
#include "tests/regulation/sky_site_fixture.h"

namespace velsorn {
namespace {

using sky_sites::Rectangle;
using sky_sites::Residential;
using sky_sites::WithRoad;

// The tests do their own face geometry on these plain doubles, apart from the code that builds the
// envelope.
struct Vec {
    double x, y, z;
};
Vec Of(const TAcadPoint& p) { return {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Of two edges of a triangle this gives its normal, as long as twice its area, with z positive
// when the corners run counter-clockwise seen from above.
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The height of the highest upward face over (x, y), none when no face covers it.
std::optional<double> RoofAt(const std::vector<TFaceEnt>& faces, double x, double y) {
    std::optional<double> best;
    for (const TFaceEnt& f : faces) {
        // The fourth corner is not read: each face counts as the triangle p1, p2, p3.
        const Vec a = Of(f.p1), b = Of(f.p2), c = Of(f.p3);
        const Vec n = Cross(Sub(b, a), Sub(c, a));
        // Undersides and upright walls have no upward normal; skipping them also keeps the
        // division by d below away from zero.
        if (n.z <= 1e-9) continue;
        const double d = n.z;
        // Weights of a, b and c at (x, y), from plan areas. With a (0, 0), b (20000, 0), c (0,
        // 15000) and the point (5000, 3000), d is 3e8, u 0.55, v 0.25 and w 0.2.
        const double u = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / d;
        const double v = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / d;
        const double w = 1 - u - v;
        // The small tolerance lets a point on the seam of two triangles count in both rather than
        // in neither.
        if (u < -1e-9 || v < -1e-9 || w < -1e-9) continue;
        const double z = u * a.z + v * b.z + w * c.z;
        if (!best || z > *best) best = z;
    }
    return best;
}

using Formula = std::function<std::optional<double>(double x, double y)>;

// Both tests take vertices[2] as the far corner of the plan, so a site here must be a rectangle
// from the origin.
struct Case {
    const char* name;
    Site site;
    SkyLimit limit;
    SkyRules rules;
    // Degrees counter-clockwise from the x axis: 90 is up the plan.
    double north;
    Formula height;  // drawing units, none outside the envelope
};

std::vector<Case> Cases() {
    // The setback s counts twice: it keeps the building back from the road and moves the far-side
    // line out to y = −(w + s). With w 6000 and s 2000 the roof starts at y = 2000 with 1.25 ×
    // 10000 = 12500.
    const auto road = [](double w, double s, double L) {
        return [=](double, double y) -> std::optional<double> {
            if (y < s || y > L) return std::nullopt;
            return 1.25 * (w + s + y);
        };
    };
    SkyRules low = Residential(20, 10);
    SkyRules commercial = Residential();
    commercial.road.slope = 1.5;
    commercial.neighbour = {true, 2.5, 31, 0};
    return {
        {"road", WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::Road, Residential(), 90, road(6000, 0, 20000)},
        {"road within 10 m", WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::Road, Residential(10), 90,
         road(6000, 0, 10000)},
        {"road with 2 m setback", WithRoad(Rectangle(20, 15), 1, 6, 2), SkyLimit::Road, Residential(), 90,
         road(6000, 2000, 20000)},
        {"corner", WithRoad(WithRoad(Rectangle(20, 15), 1, 6), 2, 4), SkyLimit::Road, Residential(), 90,
         [](double x, double y) -> std::optional<double> {
             // The lower plane governs: at (18000, 10000) the south road allows 20000, the east
             // road 7500.
             return std::min(1.25 * (6000 + y), 1.25 * (4000 + 20000 - x));
         }},
        {"corner, road planes only within 8 m", WithRoad(WithRoad(Rectangle(20, 15), 1, 6), 2, 4), SkyLimit::Road,
         Residential(8), 90,
         [](double x, double y) -> std::optional<double> {
             // Each plane binds only within 8 m of its own road; 1e18 stands for no south limit
             // yet. At (5000, 10000) neither reaches, so no height is expected.
             std::optional<double> h;
             if (y <= 8000) h = 1.25 * (6000 + y);
             if (20000 - x <= 8000) h = std::min(h.value_or(1e18), 1.25 * (4000 + 20000 - x));
             return h;
         }},
        {"neighbours", WithRoad(Rectangle(60, 50), 1, 6), SkyLimit::Neighbour, commercial, 90,
         [](double x, double y) -> std::optional<double> {
             // The south edge faces the road, so y itself is not among the distances.
             return 31000 + 2.5 * std::min({60000 - x, 50000 - y, x});
         }},
        {"north under the absolute height", WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::North, low, 90,
         [](double, double y) -> std::optional<double> { return std::min(10000.0, 5000 + 1.25 * (15000 - y)); }},
        {"north turned", WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::North, Residential(), 45,
         [](double x, double y) -> std::optional<double> {
             // Towards true north (up and to the right) the east and north edges are reached.
             const double to_east = (20000 - x) * std::sqrt(2.0), to_north = (15000 - y) * std::sqrt(2.0);
             // At 45 degrees the way to an edge is √2 times the square distance: at (18000, 5000)
             // east is nearer with 2828, giving about 8536.
             return 5000 + 1.25 * std::min(to_east, to_north);
         }},
    };
}

TEST(SkyEnvelope, RoofHeightFollowsTheLimit) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto faces = ConformingEnvelope(c.site, c.limit, c.rules, c.north);
        ASSERT_FALSE(faces.empty());
        // Plan positions off the cutting lines, over the whole site.
        for (double x = 130; x < 60000; x += 1370)
            for (double y = 170; y < 50000; y += 1130) {
                const Vec corner = Of(c.site.vertices[2]);
                if (x > corner.x || y > corner.y) continue;
                const auto want = c.height(x, y);
                const auto got = RoofAt(faces, x, y);
                // Whether there is a roof at all must agree too, which checks where the envelope
                // ends.
                ASSERT_EQ(want.has_value(), got.has_value()) << x << ", " << y;
                if (want) {
                    ASSERT_NEAR(*got, *want, 1e-6) << x << ", " << y;
                }
            }
    }
}

TEST(SkyEnvelope, FacesCloseTheVolumeUnderTheRoof) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto faces = ConformingEnvelope(c.site, c.limit, c.rules, c.north);
        // A closed outward surface: the face area vectors cancel, and the divergence theorem's
        // volume is the integral of the roof height.
        Vec sum{0, 0, 0};
        // Sums the normals' lengths, twice the surface, only to scale the tolerance for the
        // cancelling below.
        double volume = 0, area = 0;
        for (const TFaceEnt& f : faces) {
            const Vec a = Of(f.p1), b = Of(f.p2), d = Of(f.p3);
            const Vec n = Cross(Sub(b, a), Sub(d, a));
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
            area += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // Signed volume of the tetrahedron from the origin to the face; n is twice the area
            // vector, hence 6. Faces turned inward would make the total negative.
            volume += (a.x * n.x + a.y * n.y + a.z * n.z) / 6;
        }
        EXPECT_LT(std::fabs(sum.x) + std::fabs(sum.y) + std::fabs(sum.z), 1e-9 * area);
        const Vec corner = Of(c.site.vertices[2]);
        double integral = 0;
        const double step = 100;
        // Heights are taken at cell centres, exact on a sloping plane; only cells crossed by a
        // crease add error, which the ratio's tolerance covers.
        for (double x = step / 2; x < corner.x; x += step)
            for (double y = step / 2; y < corner.y; y += step) integral += c.height(x, y).value_or(0) * step * step;
        EXPECT_NEAR(volume / integral, 1, 2e-3);
    }
}

TEST(SkyEnvelope, NothingWhereTheLimitDoesNotApply) {
    // Every edge of the bare rectangle is a neighbour, so no road plane exists.
    EXPECT_TRUE(ConformingEnvelope(Rectangle(20, 15), SkyLimit::Road, Residential(), 90).empty());
    SkyRules none = Residential();
    none.north.applies = false;
    EXPECT_TRUE(ConformingEnvelope(Rectangle(20, 15), SkyLimit::North, none, 90).empty());
}

}  // namespace
}  // namespace velsorn
