// How many CPUs this process may really run on: its affinity mask and its cgroup's CPU quota,
// which a container or a pinned run sets well below the machine's core count.
#pragma once

#include <string_view>

namespace velsorn {

// The CPUs of the affinity mask, lowered to the quota of the process's cgroup; at least 1.
unsigned UsableCpus();

// The CPUs a quota of `quota` per `period` gives, rounded up; 0 when there is no limit
// (a quota or period of 0 or less).
unsigned CpusOfQuota(long long quota, long long period);

// The same from the text of a cgroup v2 "cpu.max" file ("max 100000", "150000 100000").
unsigned CpusOfCpuMax(std::string_view text);

}  // namespace velsorn
