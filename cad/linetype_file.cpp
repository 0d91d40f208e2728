// Reading linetype definitions from a linetype file.
#include "cad/linetype_file.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/names.h"
#include "core/text.h"
#include "host/host_error.h"

#ifndef VELSORN_CAD_SOURCE_DIR
// Finds a linetype file, reads it whole and extracts one definition by name. LoadLinetype runs the
// steps in order: FindLinetypeFile settles the path, ParseLinetype looks for the header line with
// the wanted name, and ParsePattern reads the lengths below it. The helpers report failure by an
// empty or false result, which LoadLinetype turns into a HostError.
#define VELSORN_CAD_SOURCE_DIR ""
#endif

namespace velsorn::cad {

namespace fs = std::filesystem;

namespace {

bool ParsePattern(const std::string& line, std::vector<double>& out) {
    // "A,12.7,-6.35,0": the alignment letter, then the lengths.
    std::stringstream ss(line);
    std::string item;
    bool first = true;
    while (std::getline(ss, item, ',')) {
        item = Trim(item);
        if (first) {
            first = false;
            if (item != "A" && item != "a") return false;
            continue;
        }
        double v = 0;
        const char* b = item.data();
        const char* e = b + item.size();
        // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
        if (!item.empty() && *b == '+') ++b;
        auto [end, ec] = std::from_chars(b, e, v);
        // The whole item must be a number: "12.7x" and an empty item fail, and so do "inf" and
        // "nan", which from_chars would accept.
        if (ec != std::errc() || end != e || !std::isfinite(v)) return false;  // shapes and texts are not supported
        out.push_back(v);
    }
    return true;
}

}  // namespace

std::optional<Linetype> ParseLinetype(const std::string& text, const std::string& name) {
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] != '*') continue;
        const auto comma = line.find(',');
        // For "*DASHED,text" the comma is at 7, so six characters from position 1 give "DASHED".
        const std::string this_name = Trim(line.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
        if (!SameName(this_name, name)) continue;
        Linetype lt;
        lt.name = UpperName(this_name);
        if (comma != std::string::npos) lt.description = Trim(line.substr(comma + 1));
        std::string pattern;
        while (std::getline(in, pattern)) {
            pattern = Trim(pattern);
            if (pattern.empty() || pattern.rfind(";;", 0) == 0) continue;
            // An unreadable pattern ends the search; a later definition of the same name is not
            // tried.
            if (!ParsePattern(pattern, lt.pattern)) return std::nullopt;
            break;
        }
        return lt;
    }
    return std::nullopt;
}

std::string FindLinetypeFile(const std::string& file) {
    std::error_code ec;
    if (file.empty()) return "";
    if (fs::is_regular_file(file, ec)) return file;
    // Only the file name is kept for the fallback folders; any folder in the request is dropped.
    const fs::path leaf = fs::path(file).filename();
    std::vector<fs::path> dirs;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        dirs.push_back(exe.parent_path());
        dirs.push_back(exe.parent_path().parent_path());
    }
    if (*VELSORN_CAD_SOURCE_DIR) dirs.emplace_back(VELSORN_CAD_SOURCE_DIR);
    for (const fs::path& d : dirs) {
        const fs::path candidate = d / leaf;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return "";
}

Linetype LoadLinetype(const std::string& name, const std::string& file) {
    const std::string path = FindLinetypeFile(file);
    if (path.empty()) throw host::HostError("線種ファイルが見つかりません: " + file);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw host::HostError("線種ファイルを読めません: " + path);
    auto lt = ParseLinetype(text.str(), name);
    if (!lt) throw host::HostError("線種 " + name + " は " + path + " にありません.");
    return *lt;
}

}  // namespace velsorn::cad
