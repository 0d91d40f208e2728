// Write aside, flush, rename: the only way to replace a file that a full disk or a killed
// process cannot leave cut short.
#include "core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velsorn {

// Resolves the target, fills a mkstemp file in the same directory, then sets the mode, writes,
// syncs, closes and renames, in that order. Until the rename succeeds, a failure after the
// temporary file exists removes it and returns a message. The directory is synced last, and its
// result does not affect the answer.
std::string ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (file.filename().empty() || fs::is_directory(file, ec))
        return "this is a folder; a file name is needed";
    fs::path target = fs::is_symlink(file, ec) ? fs::weakly_canonical(file, ec) : file;
    if (ec) target = file;
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // rename cannot cross file systems, so the temporary file must share the target's directory.
    std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
    auto fail = [&](const std::string& what) {
        // Saved first, because close and unlink may overwrite errno.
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
        // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp creates the file with mode 0600, which the rename would otherwise carry over.
    if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions of the new file");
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
