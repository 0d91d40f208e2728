// The settings file: its place on disk and its reading and writing as text.
#include "app/settings/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/settings/city_list.h"
#include "app/settings/ini_file.h"
#include "core/replace_file.h"

namespace velsorn {
namespace fs = std::filesystem;

UserEnvironment UserEnvironment::FromProcess() {
    UserEnvironment env;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) env.xdg_config_home = v;
    if (const char* v = std::getenv("HOME")) env.home = v;
    return env;
}

AppPaths AppPaths::ForThisProcess(const char* argv0) {
    AppPaths paths;
    std::error_code ec;
    paths.executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec || paths.executable.empty()) paths.executable = fs::absolute(argv0 ? argv0 : "velsorn", ec);
    paths.env = UserEnvironment::FromProcess();
    return paths;
}

fs::path UserConfigFolder(const UserEnvironment& env) {
    // The XDG rules ignore a relative $XDG_CONFIG_HOME.
    if (!env.xdg_config_home.empty() && fs::path(env.xdg_config_home).is_absolute())
        return fs::path(env.xdg_config_home) / "velsorn";
    if (!env.home.empty()) return fs::path(env.home) / ".config" / "velsorn";
    return {};
}

fs::path UserFilePath(const AppPaths& paths, const std::string& file_name) {
    const fs::path folder = paths.executable.parent_path();
    const fs::path beside = folder / file_name;
    std::error_code ec;
    // A file already beside the program was put there for it; otherwise the program's folder (a
    // build tree, an installed bin folder) is no place for what a user changes.
    if (fs::exists(beside, ec)) return beside;
    const fs::path user = UserConfigFolder(paths.env);
    if (user.empty()) return beside;
    return user / file_name;
}

fs::path FindUserFile(const AppPaths& paths, const std::string& file_name) {
    std::error_code ec;
    const fs::path beside = paths.executable.parent_path() / file_name;
    if (fs::exists(beside, ec)) return beside;
    const fs::path user = UserConfigFolder(paths.env);
    if (!user.empty() && fs::exists(user / file_name, ec)) return user / file_name;
    return {};
}

fs::path SettingsFilePath(const AppPaths& paths) {
    return UserFilePath(paths, paths.executable.filename().replace_extension(".ini").string());
}

std::string LoadIniFile(const fs::path& file, IniFile& ini) {
    ini = IniFile();
    std::error_code ec;
    if (!fs::exists(file, ec)) return "";
    if (!fs::is_regular_file(file, ec)) return "not a regular file";
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::strerror(errno);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::strerror(errno);
    // Files written on Windows are Shift-JIS; DecodeTextFile tells them from ours.
    ini = IniFile::Parse(DecodeTextFile(bytes));
    return "";
}

std::string SaveIniFile(const fs::path& file, const IniFile& ini) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Written aside and renamed over the file, never rewritten in place: a full disk would cut
    // the only copy of the settings mid-value. A linked file is replaced where it really lives.
    return ReplaceFile(file, ini.Text());
}

}  // namespace velsorn
