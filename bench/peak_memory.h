// Peak memory of one piece of work, measured in a child process so that neither the benchmark's
// own allocations nor an earlier run's high-water mark hide it.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velsorn::bench {

// Peak resident size of a child that runs `work` and exits, in megabytes; -1 when no child ran.
template <class Work>
double ChildPeakMegabytes(Work&& work) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What `work` adds to the peak of a child that does nothing.
template <class Work>
double PeakMegabytesAdded(Work&& work) {
    const double idle = ChildPeakMegabytes([] {});
    const double busy = ChildPeakMegabytes(work);
    return idle < 0 || busy < 0 ? -1 : busy - idle;
}

}  // namespace velsorn::bench
