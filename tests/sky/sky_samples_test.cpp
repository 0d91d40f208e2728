// The sky projection of every sample drawing from points around its building: the fast form
// (edges hashed, pieces deep inside the projection left out of the trace, points on all cores)
// gives the outline and the factors of the plain form to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "sky/sky_points.h"
#include "sky_reference.h"
#include "tests/sample_building.h"
#include "tests/samples_dir.h"

namespace velsorn {
namespace {

// Points on the rectangle 4 m outside the plan extent (corners and sides), one of them on a
// raised plane, and one point inside the extent.
std::vector<SkyInput> PointsAround(const std::vector<TLineEnt>& b, int perSide) {
    long double x0 = b[0].st.x, x1 = x0, y0 = b[0].st.y, y1 = y0;
    for (const TLineEnt& e : b)
        for (const TAcadPoint& p : {e.st, e.ed}) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    x0 -= 4000, y0 -= 4000, x1 += 4000, y1 += 4000;
    std::vector<SkyInput> inputs;
    const auto add = [&](long double x, long double y, long double plane) {
        SkyInput in;
        in.point = {std::floor(x), std::floor(y), 0};
        in.plane = plane;
        constexpr double kNorths[] = {73.5, 90, 250};  // north up, a slight turn and a large one
        in.north = kNorths[inputs.size() % 3];
        inputs.push_back(in);
    };
    for (int k = 0; k < perSide; ++k) {
        const long double t = static_cast<long double>(k) / perSide;
        add(x0 + t * (x1 - x0), y0, 0);
        add(x1, y0 + t * (y1 - y0), k == 0 ? 1500 : 0);
        add(x1 - t * (x1 - x0), y1, 0);
        add(x0, y1 - t * (y1 - y0), 0);
    }
    add((x0 + x1) / 2, (y0 + y1) / 2, 0);
    return inputs;
}

struct Sample {
    const char* file;
    const char* layer;
    int perSide;
};

class SkySamples : public ::testing::TestWithParam<Sample> {};

TEST_P(SkySamples, FastFormsGiveThePlainOutlineAndFactors) {
    if (SamplesDir().empty()) GTEST_SKIP() << "VELSORN_SAMPLES is not set";
    const auto building = SampleBuilding(GetParam().file, GetParam().layer);
    ASSERT_FALSE(building.empty());
    const auto inputs = PointsAround(building, GetParam().perSide);
    const auto fast = MeasureSkyPoints(building, inputs, 2);
    int measured = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        OutlineWorkspace ws;
        SkyProjection plain;
        const bool traced = reference::GetTenkuLine(building, inputs[i], ws, plain);
        ASSERT_EQ(fast[i].traced, traced);
        ASSERT_EQ(fast[i].outline.size(), plain.outline.size());
        for (std::size_t k = 0; k < plain.outline.size(); ++k)
            ASSERT_TRUE(fast[i].outline[k].st == plain.outline[k].st && fast[i].outline[k].ed == plain.outline[k].ed)
                << k;
        if (!traced) continue;
        const SkyFactors f = GetTenkuRitu(plain.outline, inputs[i]);
        ASSERT_EQ(fast[i].factors.ok(), f.ok());
        EXPECT_EQ(fast[i].factors.naisetu, f.naisetu);
        EXPECT_EQ(fast[i].factors.gaisetu, f.gaisetu);
        measured += f.ok();
    }
    EXPECT_GT(measured, 0);
}

INSTANTIATE_TEST_SUITE_P(Drawings, SkySamples,
                         ::testing::Values(Sample{"terraces_r2007.dxf", "BUILDING", 1},
                                           Sample{"tower_r2018.dxf", "BUILDING", 3},
                                           Sample{"lshape_r12.dxf", "BUILDING", 3},
                                           Sample{"box_r2000.dxf", "BUILDING", 3},
                                           Sample{"sjis_r2000.dxf", "建物外形", 3}),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             const std::string f = info.param.file;
                             return f.substr(0, f.find('_'));
                         });

}  // namespace
}  // namespace velsorn
