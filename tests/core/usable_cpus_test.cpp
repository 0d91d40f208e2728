// The CPU count the threaded computations start from: the affinity mask and the cgroup quota.
#include <gtest/gtest.h>

#include <sched.h>

#include "core/usable_cpus.h"

namespace velsorn {
namespace {

TEST(UsableCpus, QuotaTextsGiveTheCpusRoundedUp) {
    struct Case {
        const char* text;
        unsigned cpus;
    };
    for (const Case c : {Case{"max 100000\n", 0},
                         {"200000 100000\n", 2},
                         {"150000 100000", 2},
                         {"50000 100000", 1},
                         {"100000 100000", 1},
                         {"", 0},
                         {"garbage", 0},
                         {"-1 100000", 0},
                         {"100000 0", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CpusOfCpuMax(c.text), c.cpus);
    }
    EXPECT_EQ(CpusOfQuota(-1, 100000), 0u);  // cgroup v1 without a limit
    EXPECT_EQ(CpusOfQuota(300000, 100000), 3u);
}

// Pinned to one CPU, as taskset or a container does, the count follows the mask, not the machine.
TEST(UsableCpus, FollowTheAffinityMask) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const unsigned all = UsableCpus();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&before)));
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = UsableCpus();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace velsorn
