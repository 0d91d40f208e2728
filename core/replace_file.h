// Replacing a file's contents so that it is either the old file or the whole new one: the bytes
// go to a temporary file beside it, which is renamed over it once written and flushed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velsorn {

// Returns "" or what failed with the system's reason ("cannot write: No space left on device");
// on failure the file is untouched and no temporary file is left behind. A symbolic link is
// kept: what it points at is replaced. A new file gets the usual permissions, an old one keeps
// its own. Temporary files that an earlier, killed save of the same file left are removed, and
// SIGTERM or SIGINT during the save removes the one being written.
std::string ReplaceFile(const std::filesystem::path& file, std::string_view bytes);
// As above, the new contents being these pieces one after the other.
std::string ReplaceFile(const std::filesystem::path& file, const std::vector<std::string_view>& pieces);

}  // namespace velsorn
