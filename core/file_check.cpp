// The reasons a named file cannot be read, from its status and from the failed open itself.
#include "core/file_check.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace velsorn {
namespace {

std::string Reason(std::error_code ec) {
    if (ec == std::errc::no_such_file_or_directory) return "the file does not exist";
    if (ec == std::errc::permission_denied) return "no permission to read it";
    if (ec == std::errc::filename_too_long) return "the name is too long";
    if (ec == std::errc::not_a_directory) return "a part of its path is not a folder";
    if (ec == std::errc::too_many_symbolic_link_levels) return "its links lead round in a circle";
    return ec.message();
}

}  // namespace

std::string UnreadableReason(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec) return Reason(ec);
    if (std::filesystem::is_directory(status)) return "this is a folder, not a file";
    // Opening a pipe would wait for a writer for ever; a device is no file of ours either.
    if (!std::filesystem::is_regular_file(status)) return "not a regular file (a pipe or a device)";
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (in) return "";
    return errno != 0 ? Reason(std::error_code(errno, std::generic_category())) : "it cannot be opened";
}

}  // namespace velsorn
