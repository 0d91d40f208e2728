// Segments left out of the trace: those deep inside the projection of a wall, and no others.
#include <gtest/gtest.h>

#include "sky/sky_hidden.h"
#include "sky/sky_projection.h"
#include "sky_fixture.h"
#include "sky_reference.h"

namespace velsorn {
namespace {

using testing::AddBox;
using testing::PointAt;

struct Projected {
    std::vector<TLineEnt> segments;
    std::vector<sky_steps::ProjectedRun> runs;
    std::size_t arcFirst = 0;
};

Projected Project(const std::vector<TLineEnt>& building, const SkyInput& in) {
    Projected p;
    std::vector<TAcadPoint> rim;
    std::vector<TLineEnt> edges = BuildSkyEdges(building, in.plane);
    DropDuplicateEdges(edges);
    for (const TLineEnt& e : edges) {
        if (e.id < 0) continue;
        const std::size_t first = p.segments.size();
        sky_steps::ProjectEdge(e, in, p.segments, rim, nullptr);
        if (p.segments.size() > first) p.runs.push_back({first, p.segments.size() - first, e.id});
    }
    p.arcFirst = p.segments.size();
    sky_steps::AppendRimArc(rim, in.R(), p.segments, nullptr);
    return p;
}

// A low box straight behind a tall wide one: its top edges, seen only through the front box's
// walls, are left out (all but the pieces at its corners, where the radial lines down to the rim
// meet them); the front box's near edge and the rim arc stay. The outline is the plain form's.
TEST(SkyHidden, BoxBehindATallerOneIsLeftOut) {
    std::vector<TLineEnt> b;
    AddBox(b, -12000, 8000, 12000, 11000, 30000);  // front, first four edges
    AddBox(b, -3000, 20000, 3000, 24000, 9000);    // behind it
    const SkyInput in = PointAt(0, 0);
    const Projected p = Project(b, in);
    const std::vector<char> hidden = sky_steps::HiddenSegments(p.segments, p.runs, p.arcFirst, in.R());
    ASSERT_EQ(hidden.size(), p.segments.size());
    // Runs 0-3: the front box's top edges (south first, the near one); 4-7: the box behind.
    for (std::size_t r = 4; r < 8; ++r) {
        ASSERT_GT(p.runs[r].count, 10u);
        for (std::size_t i = p.runs[r].first + 3; i + 3 < p.runs[r].first + p.runs[r].count; ++i)
            EXPECT_TRUE(hidden[i]) << r << " " << i;
    }
    for (std::size_t i = p.runs[0].first; i < p.runs[0].first + p.runs[0].count; ++i) EXPECT_FALSE(hidden[i]);
    for (std::size_t i = p.arcFirst; i < p.segments.size(); ++i) EXPECT_FALSE(hidden[i]);

    OutlineWorkspace w1, w2;
    SkyProjection fast, plain;
    ASSERT_TRUE(GetTenkuLine(b, in, w1, fast));
    ASSERT_TRUE(reference::GetTenkuLine(b, in, w2, plain));
    ASSERT_EQ(fast.outline.size(), plain.outline.size());
    for (std::size_t i = 0; i < fast.outline.size(); ++i) EXPECT_TRUE(fast.outline[i].st == plain.outline[i].st);
}

// After merging, the merged segments of the box behind lie deep inside the front box's wedges:
// they are marked, and splitting and tracing without them gives the plain outline to the bit.
TEST(SkyHidden, MergedSegmentsInsideAWedgeLeaveTheOutlineAsItIs) {
    std::vector<TLineEnt> b;
    AddBox(b, -12000, 8000, 12000, 11000, 30000);
    AddBox(b, -3000, 20000, 3000, 24000, 9000);
    AddBox(b, -9000, 14000, -5000, 16000, 4000);  // a third, lower one between them
    for (double north : {90.0, 73.5, 0.0, 250.0}) {
        SCOPED_TRACE(north);
        SkyInput in = PointAt(0, 0);
        in.north = north;
        const long double rot = in.Rotation();
        const Projected p = Project(b, in);
        const sky_steps::SkyInterior interior(p.segments, p.runs, p.arcFirst, in.R());
        ASSERT_FALSE(interior.Empty());
        // The whole list, turned and merged, as the plain form merges it.
        OutlineWorkspace ws;
        for (const TLineEnt& s : p.segments) {
            TLineEnt t = s;
            t.st = sky_steps::TurnAboutCentre(s.st, rot);
            t.ed = sky_steps::TurnAboutCentre(s.ed, rot);
            ws.ChainLines.push_back(t);
        }
        ws.MergeOverlappingSegments(false);
        const std::vector<char> inside = sky_steps::InsideMerged(ws.ChainLines, interior, static_cast<double>(rot));
        std::size_t left = 0, marked = 0;
        for (std::size_t i = 0; i < ws.ChainLines.size(); ++i) {
            if (inside[i]) ++marked;
            else ws.ChainLines[left++] = ws.ChainLines[i];
        }
        ws.ChainLines.resize(left);
        EXPECT_GT(marked, 20u);
        ASSERT_TRUE(sky_steps::TraceMergedOutline(ws));

        OutlineWorkspace w2;
        SkyProjection plain;
        ASSERT_TRUE(reference::GetTenkuLine(b, in, w2, plain));
        ASSERT_EQ(ws.ChainLines.size(), plain.outline.size());
        for (std::size_t i = 0; i < plain.outline.size(); ++i)
            EXPECT_TRUE(ws.ChainLines[i].st == plain.outline[i].st && ws.ChainLines[i].ed == plain.outline[i].ed) << i;
    }
}

// A box the point stands beside, seen over more than 170 degrees, gives no wedge; nothing is
// left out that its outline could need.
TEST(SkyHidden, NothingLeftOutWithoutAWedge) {
    std::vector<TLineEnt> b;
    AddBox(b, -20000, 500, 20000, 900, 6000);
    const SkyInput in = PointAt(0, 0);
    const Projected p = Project(b, in);
    const std::vector<char> hidden = sky_steps::HiddenSegments(p.segments, p.runs, p.arcFirst, in.R());
    for (std::size_t i = 0; i < p.runs[0].count; ++i) EXPECT_FALSE(hidden[p.runs[0].first + i]);
}

}  // namespace
}  // namespace velsorn
