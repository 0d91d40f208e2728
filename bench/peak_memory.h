// Peak memory of one piece of work, measured in a child process so that neither the benchmark's
// own allocations nor an earlier run's high-water mark hide it.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace velsorn::bench {

struct ChildResult {
    bool ok = false;
    double peakMegabytes = 0;  // peak resident size of the child
    std::string report;        // what the child wrote to its report descriptor
};

// Runs work(fd) in a child process that exits afterwards; work may write a report to fd.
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
        work(fds[1]);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.ok = true;
    r.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return r;
}

// What `work` adds to the peak of a child that does nothing, in megabytes; -1 when no child ran.
template <class Work>
double PeakMegabytesAdded(Work&& work) {
    const ChildResult idle = RunInChild([](int) {});
    const ChildResult busy = RunInChild([&](int) { work(); });
    return idle.ok && busy.ok ? busy.peakMegabytes - idle.peakMegabytes : -1;
}

}  // namespace velsorn::bench
