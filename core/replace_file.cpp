// Write aside, flush, rename: the only way to replace a file that a full disk or a killed
// process cannot leave cut short.
#include "core/replace_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

namespace velsorn {
namespace {

// The temporary file being written, for the signal handlers; empty when there is none.
char g_writing[4096];
std::atomic<bool> g_registered{false};
struct sigaction g_previousTerm, g_previousInt;

extern "C" void RemoveTemporaryAndStop(int signal) {
    if (g_writing[0] != 0) ::unlink(g_writing);
    ::sigaction(signal, signal == SIGTERM ? &g_previousTerm : &g_previousInt, nullptr);
    ::raise(signal);
}

// While alive, SIGTERM and SIGINT first remove the temporary file (a stopped save leaves none
// behind), then do what they did before. A signal the process ignores stays ignored.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::string& path) {
        if (path.size() >= sizeof g_writing || g_registered.exchange(true)) return;
        std::memcpy(g_writing, path.c_str(), path.size() + 1);
        struct sigaction ours {};
        ours.sa_handler = RemoveTemporaryAndStop;
        sigemptyset(&ours.sa_mask);
        for (auto [signal, previous] : {std::pair{SIGTERM, &g_previousTerm}, std::pair{SIGINT, &g_previousInt}}) {
            ::sigaction(signal, nullptr, previous);
            if (previous->sa_handler != SIG_IGN) ::sigaction(signal, &ours, nullptr);
        }
        owner_ = true;
    }
    ~RemovedOnSignal() {
        if (!owner_) return;
        ::sigaction(SIGTERM, &g_previousTerm, nullptr);
        ::sigaction(SIGINT, &g_previousInt, nullptr);
        g_writing[0] = 0;
        g_registered = false;
    }
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    bool owner_ = false;
};

// Temporary files of an earlier save of the same file that was killed: our own naming
// (".NAME." and six characters of mkstemp) and untouched for a minute, so not being written.
void RemoveStaleTemporaries(const std::filesystem::path& dir, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string prefix = "." + name + ".";
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
        bool ours = true;
        for (std::size_t k = prefix.size(); k < entry.size(); ++k)
            ours = ours && std::isalnum(static_cast<unsigned char>(entry[k]));
        std::error_code e2;
        if (!ours || !it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        const auto written = fs::last_write_time(it->path(), e2);
        if (!e2 && now - written > std::chrono::minutes(1)) fs::remove(it->path(), e2);
    }
}

}  // namespace

std::string ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    return ReplaceFile(file, std::vector<std::string_view>{bytes});
}

std::string ReplaceFile(const std::filesystem::path& file, const std::vector<std::string_view>& pieces) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (file.filename().empty() || fs::is_directory(file, ec)) return "this is a folder; a file name is needed";
    fs::path target = fs::is_symlink(file, ec) ? fs::weakly_canonical(file, ec) : file;
    if (ec) target = file;
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    RemoveStaleTemporaries(dir, target.filename().string());
    std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    // No stop between creating the temporary file and arming its removal.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    const int fd = ::mkstemp(tmp.data());
    const int created = errno;
    std::optional<RemovedOnSignal> removed;
    if (fd >= 0) removed.emplace(tmp);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = created;
    if (fd < 0) return "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
    auto fail = [&](const std::string& what) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return what + ": " + reason;
    };
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions of the new file");
    for (const std::string_view bytes : pieces)
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail("cannot write");
            done += static_cast<std::size_t>(n);
        }
    if (::fsync(fd) != 0) return fail("cannot flush the file to disk");
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(tmp.c_str());
        return "cannot write: " + reason;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(tmp.c_str());
        return "cannot replace the file: " + reason;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);  // makes the rename itself durable
        ::close(dfd);
    }
    return "";
}

}  // namespace velsorn
