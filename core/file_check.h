// Why a file the user named cannot be read, in words: every reader refuses the same things (a
// missing file, a folder, a pipe that would block for ever) with the same reasons.
#pragma once

#include <filesystem>
#include <string>

namespace velsorn {

// "" when `file` is a regular file that can be opened for reading; otherwise the reason
// ("the file does not exist", "this is a folder, not a file", ...).
std::string UnreadableReason(const std::filesystem::path& file);

}  // namespace velsorn
