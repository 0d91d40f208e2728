// Peak memory of one piece of work, measured in a child process so that neither the benchmark's
// own allocations nor an earlier run's high-water mark hide it.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace velsorn::bench {

struct ChildResult {
    bool ok = false;
    double peakMegabytes = 0;  // what the work added to the child's resident size at its peak
    std::string report;        // what the work wrote to its report descriptor
};

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == field + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// Runs work(fd) in a child process that exits afterwards; work may write a report to fd. The
// child first hands the parent's free heap back and resets its high-water mark, so that memory
// freed by earlier runs and reused by this one is counted.
template <class Work>
ChildResult RunInChild(Work&& work) {
    ChildResult r;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return r;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKilobytes("VmRSS");
        std::string report;
        int pipeWork[2];
        if (::pipe(pipeWork) != 0) ::_exit(1);
        // The work's report (a few lines) waits in a second pipe so that the peak can lead the answer.
        work(pipeWork[1]);
        ::close(pipeWork[1]);
        char buf[4096];
        for (ssize_t n; (n = ::read(pipeWork[0], buf, sizeof buf)) > 0;)
            report.append(buf, static_cast<std::size_t>(n));
        const long peak = StatusKilobytes("VmHWM");
        const std::string head = std::to_string(peak - before) + "\n";
        if (::write(fds[1], head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
            ::write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            ::_exit(1);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    const std::size_t eol = all.find('\n');
    if (eol == std::string::npos) return r;
    r.ok = true;
    r.peakMegabytes = std::stod(all.substr(0, eol)) / 1024.0;
    r.report = all.substr(eol + 1);
    return r;
}

// What `work` adds to the resident size at its peak, in megabytes; -1 when no child ran.
template <class Work>
double PeakMegabytesAdded(Work&& work) {
    const ChildResult busy = RunInChild([&](int) { work(); });
    return busy.ok ? busy.peakMegabytes : -1;
}

}  // namespace velsorn::bench
