// The list of cities whose latitude fills the latitude fields, built in or read from a text file
// in any of the encodings a Japanese Windows editor saves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velsorn {

// The 48 entries "基準  ,36°00′" … "沖縄  ,26°12′".
const std::vector<std::string>& BuiltInCities();

// Text file bytes to UTF-8: a UTF-8 or UTF-16 (LE/BE) byte-order mark decides; without one, valid
// UTF-8 stays UTF-8 and anything else is read as Shift-JIS (CP932).
std::string DecodeTextFile(std::string_view bytes);

// One entry per line; line ends of any style, blank lines skipped.
std::vector<std::string> ParseCityList(std::string_view utf8);

// Reads the file's entries into `cities`. Returns "" on success or when the file does not exist
// (the list is then left alone), otherwise the system's reason it could not be read; a file without any
// entry also leaves the list alone.
std::string LoadCityListFile(const std::filesystem::path& file, std::vector<std::string>& cities);

}  // namespace velsorn
