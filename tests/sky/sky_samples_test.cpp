// The sweep: rings of points round every sample drawing and round generated drawings of many
// masses, each point's three figures against the exact figure integrated from the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/geometry.h"
#include "sky/sky_factor.h"
#include "sky/sky_points.h"
#include "sky_fixture.h"
#include "sky_reference.h"
#include "tests/sample_building.h"
#include "tests/samples_dir.h"

namespace velsorn {
namespace {

// Rings round the plan's centre, 2 to 60 m beyond its half extent, 12 points each; every fourth
// point on a raised plane (one on the outer rings above every building) and true north turned
// from point to point (the figures do not turn).
std::vector<SkyInput> Rings(const std::vector<TLineEnt>& b) {
    long double x0 = b[0].st.x, x1 = x0, y0 = b[0].st.y, y1 = y0;
    for (const TLineEnt& e : b)
        for (const TAcadPoint& p : {e.st, e.ed}) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    const long double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, half = std::max(x1 - x0, y1 - y0) / 2;
    std::vector<SkyInput> inputs;
    constexpr double kNorths[] = {90, 73.5, 250, 0};
    for (long double ring : {-0.5L * half, 2000.0L, 5000.0L, 10000.0L, 20000.0L, 40000.0L, 60000.0L})
        for (int k = 0; k < 12; ++k) {
            const long double a = (k + 0.37L) * 2 * kPi / 12, r = half + ring;
            SkyInput in;
            in.point = {std::floor(cx + r * std::cos(a)), std::floor(cy + r * std::sin(a)), 0};
            in.plane = k % 4 == 3 ? 1500 : 0;
            if (k == 5 && ring > 30000) in.plane = 150000;  // above every building: open sky
            in.north = kNorths[inputs.size() % 4];
            inputs.push_back(in);
        }
    return inputs;
}

// Boxes of random sizes and heights scattered over a block, some far apart, some touching.
std::vector<TLineEnt> Scattered(unsigned seed, int boxes) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> at(-40000, 40000), size(3000, 15000), height(3000, 40000);
    std::vector<TLineEnt> b;
    for (int k = 0; k < boxes; ++k) {
        const double x = at(gen), y = at(gen);
        testing::AddBox(b, x, y, x + size(gen), y + size(gen), height(gen));
    }
    return b;
}

struct Sweep {
    int points = 0, with_figures = 0, nothing_above = 0;
    int gaisetu_below = 0;  // pushed-out figures under the exact one, which they should bound
    double worst_naisetu = 0, worst_gaisetu = 0, worst_area = 0;
};

void SweepOne(const std::vector<TLineEnt>& building, Sweep& s) {
    const auto inputs = Rings(building);
    const auto results = MeasureSkyPoints(building, inputs, 2);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const SkyPointResult& r = results[i];
        ++s.points;
        ASSERT_TRUE(r.ok());
        ++s.with_figures;
        if (r.factors.failure == SkyFailure::kNothingAbove) ++s.nothing_above;
        double rings = 0;
        for (const SkyRing& ring : r.outline) rings += static_cast<double>(ChainArea(ring.chain));
        const double C = static_cast<double>(inputs[i].R() * inputs[i].R() * kPi);
        const double area = (C - rings) / C * 100;
        const double exact = reference::ExactSkyFactor(building, inputs[i]);
        for (double f : {r.factors.naisetu, r.factors.gaisetu, area}) EXPECT_LE(f, 100);
        EXPECT_NEAR(area, exact, 0.05);
        // The inscribed chords, at most 10 deg apart, cut a little more off the sky beside a tall
        // building close by (about 0.34 at worst, 5 m from the 30 m tower).
        EXPECT_NEAR(r.factors.naisetu, exact, 0.35);
        EXPECT_NEAR(r.factors.gaisetu, exact, 0.3);
        s.worst_area = std::max(s.worst_area, std::fabs(area - exact));
        s.worst_naisetu = std::max(s.worst_naisetu, std::fabs(r.factors.naisetu - exact));
        s.worst_gaisetu = std::max(s.worst_gaisetu, std::fabs(r.factors.gaisetu - exact));
        if (r.factors.gaisetu < exact) {
            ++s.gaisetu_below;
            std::printf("適合 below exact by %.4f at (%.0f, %.0f) plane %.0f\n", exact - r.factors.gaisetu,
                        static_cast<double>(inputs[i].point.x), static_cast<double>(inputs[i].point.y),
                        static_cast<double>(inputs[i].plane));
        }
    }
}

void Report(const char* what, const Sweep& s) {
    std::printf(
        "%s: %d points, %d with figures (%d with nothing above), worst deviation 計画 %.4f 適合 %.4f AREA %.4f, "
        "適合 below exact at %d\n",
        what, s.points, s.with_figures, s.nothing_above, s.worst_naisetu, s.worst_gaisetu, s.worst_area,
        s.gaisetu_below);
}

TEST(SkySweep, RingsRoundEverySampleDrawing) {
    if (SamplesDir().empty()) GTEST_SKIP() << "VELSORN_SAMPLES is not set";
    Sweep s;
    const std::pair<const char*, const char*> samples[] = {{"terraces_r2007.dxf", "BUILDING"},
                                                           {"tower_r2018.dxf", "BUILDING"},
                                                           {"lshape_r12.dxf", "BUILDING"},
                                                           {"box_r2000.dxf", "BUILDING"},
                                                           {"sjis_r2000.dxf", "建物外形"}};
    for (const auto& [file, layer] : samples) {
        SCOPED_TRACE(file);
        const auto building = SampleBuilding(file, layer);
        ASSERT_FALSE(building.empty());
        SweepOne(building, s);
    }
    Report("samples", s);
}

// Points the view from which wraps round them: in the L's notch, between two wings of the
// terraces, and (with separate masses) in front of the terraces' row.
TEST(SkySweep, SamplePointsInANotchAndBetweenWings) {
    if (SamplesDir().empty()) GTEST_SKIP() << "VELSORN_SAMPLES is not set";
    struct Case {
        const char* file;
        long double x, y;
        std::size_t parts;
    };
    for (const Case& c : {Case{"lshape_r12.dxf", 10000, 10000, 1}, Case{"lshape_r12.dxf", 22000, 10000, 1},
                          Case{"terraces_r2007.dxf", 16500, 1000, 1}, Case{"terraces_r2007.dxf", 31500, 1000, 1},
                          Case{"terraces_r2007.dxf", 16500, -17000, 3}}) {
        SCOPED_TRACE(c.file + std::string(" ") + std::to_string(static_cast<long>(c.x)));
        const auto building = SampleBuilding(c.file, "BUILDING");
        SkyInput in = testing::PointAt(c.x, c.y);
        OutlineWorkspace ws;
        SkyProjection p;
        ASSERT_TRUE(GetTenkuLine(building, in, ws, p));
        EXPECT_EQ(p.cover.parts.size(), c.parts);
        const SkyFactors f = GetTenkuRitu(p.cover, in);
        const double C = static_cast<double>(in.R() * in.R() * kPi);
        const double area = (C - static_cast<double>(p.cover.Area())) / C * 100;
        const double exact = reference::ExactSkyFactor(building, in);
        EXPECT_NEAR(area, exact, 0.05);
        EXPECT_NEAR(f.naisetu, exact, 0.3);
        EXPECT_NEAR(f.gaisetu, exact, 0.3);
        for (const SkyPart& piece : f.parts) EXPECT_LE(piece.sector_deg, 180.0);
    }
}

// Points where the far end of a pushed-out chord lies almost on the rim: the chord must still
// enclose the curve there, so the pushed-out figure stays at or above the exact one under every
// true north.
TEST(SkySweep, PushedOutFiguresStayAboveTheExactOneNearTheRim) {
    if (SamplesDir().empty()) GTEST_SKIP() << "VELSORN_SAMPLES is not set";
    struct Case {
        const char* file;
        long double x, y, plane;
    };
    for (const Case& c : {Case{"tower_r2018.dxf", 544, 2209, 1500}, Case{"tower_r2018.dxf", -949, 23316, 0},
                          Case{"tower_r2018.dxf", 30318, 2305, 0}, Case{"tower_r2018.dxf", 34455, 31790, 0},
                          Case{"lshape_r12.dxf", 4411, 62971, 1500}}) {
        SCOPED_TRACE(c.file + (" " + std::to_string(static_cast<long>(c.x))) + " " +
                     std::to_string(static_cast<long>(c.y)));
        const auto building = SampleBuilding(c.file, "BUILDING");
        ASSERT_FALSE(building.empty());
        const double exact = reference::ExactSkyFactor(building, testing::PointAt(c.x, c.y, c.plane));
        for (double north : {0.0, 73.5, 90.0, 250.0}) {
            SkyInput in = testing::PointAt(c.x, c.y, c.plane);
            in.north = north;
            OutlineWorkspace ws;
            SkyProjection p;
            ASSERT_TRUE(GetTenkuLine(building, in, ws, p));
            const SkyFactors f = GetTenkuRitu(p.cover, in);
            ASSERT_EQ(f.failure, SkyFailure::kSkyMeasured);
            // Within the integration's 0.01 deg steps, well under the 0.0026 to 0.03 the pivoting
            // chords used to lose.
            EXPECT_GE(f.gaisetu, exact - 5e-4) << "north " << north;
        }
    }
}

TEST(SkySweep, RingsRoundGeneratedMasses) {
    Sweep s;
    for (unsigned seed : {7u, 11u, 23u}) {
        SCOPED_TRACE(seed);
        SweepOne(Scattered(seed, 6 + static_cast<int>(seed % 7)), s);
    }
    Report("generated", s);
}

}  // namespace
}  // namespace velsorn
