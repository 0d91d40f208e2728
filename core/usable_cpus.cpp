// The CPU count from sched_getaffinity and the cgroup quota (v2 cpu.max, or v1 cfs_quota_us and
// cfs_period_us), from the process's own cgroup up to the root: the tightest limit holds.
#include "core/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velsorn {

namespace {

// Takes the smaller of two counts: the CPUs in the affinity mask and the tightest cgroup quota.
// CgroupPaths lists the process's cgroups with their ancestors, QuotaCpus reads the quota files in
// each, and CpusOfQuota turns quota and period into CPUs. On the quota side 0 means no limit, and
// a missing file, which FileText returns as empty text, ends as 0 too.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// Stops at the first character that is no digit, so the line end of a cgroup file does no harm;
// text without a number gives 0.
long long ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() ? v : 0;
}

// The cgroup paths of the lines of /proc/self/cgroup that `wanted` accepts (by their controller
// field), each with its ancestors, nearest first.
std::vector<std::string> CgroupPaths(bool (*wanted)(std::string_view controllers)) {
    std::vector<std::string> paths;
    std::istringstream lines(FileText("/proc/self/cgroup"));
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        if (!wanted(std::string_view(line).substr(first + 1, second - first - 1))) continue;
        std::string path = line.substr(second + 1);
        for (;;) {
            while (path.size() > 1 && path.back() == '/') path.pop_back();
            // The root is stored as empty text so that mount + path + file name has no double
            // slash. "/a/b" gives "/a/b", "/a" and "".
            paths.push_back(path == "/" ? std::string() : path);
            if (path.empty() || path == "/") break;
            path.erase(path.rfind('/'));
        }
    }
    if (paths.empty() || !paths.back().empty()) paths.emplace_back();  // the mount's root
    return paths;
}

// The cgroup v2 line has an empty controller field, as in "0::/a/b".
bool IsUnified(std::string_view controllers) { return controllers.empty(); }
bool IsCpuController(std::string_view controllers) {
    std::size_t start = 0;
    while (start <= controllers.size()) {
        const std::size_t comma = std::min(controllers.find(',', start), controllers.size());
        // Compares whole names, so "cpu,cpuacct" matches but "cpuset" does not.
        if (controllers.substr(start, comma - start) == "cpu") return true;
        start = comma + 1;
    }
    return false;
}

// 0 stands for no limit on both sides, so it never replaces a real limit.
unsigned Tighter(unsigned limit, unsigned cpus) { return cpus > 0 && (limit == 0 || cpus < limit) ? cpus : limit; }

// The tightest quota along the process's cgroups; 0 when none is set.
unsigned QuotaCpus() {
    unsigned limit = 0;
    for (const std::string& path : CgroupPaths(IsUnified))
        limit = Tighter(limit, CpusOfCpuMax(FileText("/sys/fs/cgroup" + path + "/cpu.max")));
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
        for (const std::string& path : CgroupPaths(IsCpuController)) {
            const std::string dir = mount + path;
            limit = Tighter(limit, CpusOfQuota(ParseNumber(FileText(dir + "/cpu.cfs_quota_us")),
                                               ParseNumber(FileText(dir + "/cpu.cfs_period_us"))));
        }
    return limit;
}

unsigned AffinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

}  // namespace

unsigned CpusOfQuota(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 0;
    // 150000 per 100000 gives 249999 / 100000 = 2. The cap applies before the value is narrowed to
    // unsigned.
    return static_cast<unsigned>(std::min<long long>((quota + period - 1) / period, 1 << 20));
}

unsigned CpusOfCpuMax(std::string_view text) {
    const std::size_t blank = text.find(' ');
    // Empty text has no blank and so sets no limit, like "max".
    if (blank == std::string_view::npos || text.substr(0, blank) == "max") return 0;
    return CpusOfQuota(ParseNumber(text.substr(0, blank)), ParseNumber(text.substr(blank + 1)));
}

unsigned UsableCpus() {
    const unsigned affinity = AffinityCpus();
    const unsigned quota = QuotaCpus();
    // A quota of 0 must stay out of the minimum, or the result would be 0 CPUs.
    return quota > 0 ? std::min(affinity, quota) : affinity;
}

}  // namespace velsorn
