// Where the per-user files of the program live, and the settings file that carries the main
// window's settings from one run to the next.
#pragma once

#include <filesystem>
#include <string>

namespace velsorn {

class IniFile;

// The parts of the process environment that decide where per-user files go.
struct UserEnvironment {
    std::string xdg_config_home;  // $XDG_CONFIG_HOME, may be empty
    std::string home;             // $HOME, may be empty
    static UserEnvironment FromProcess();
};

struct AppPaths {
    std::filesystem::path executable;  // full path of the running program
    UserEnvironment env;
    // The running program (/proc/self/exe, else argv0 made absolute) and the process environment.
    static AppPaths ForThisProcess(const char* argv0);
};

// The per-user folder: $XDG_CONFIG_HOME/velsorn, else ~/.config/velsorn; empty when neither is set.
std::filesystem::path UserConfigFolder(const UserEnvironment& env);

// Where a file that the program also writes lives: beside the executable when it exists there,
// otherwise in the per-user folder (beside the executable when there is no per-user folder).
std::filesystem::path UserFilePath(const AppPaths& paths, const std::string& file_name);
// Where a file that the program only reads is found: beside the executable, else in the per-user
// folder; empty when it is in neither.
std::filesystem::path FindUserFile(const AppPaths& paths, const std::string& file_name);

// "<executable name>.ini" in the place UserFilePath chooses.
std::filesystem::path SettingsFilePath(const AppPaths& paths);

// Reads a settings file. A missing file gives an empty one and ""; a file that exists but cannot
// be read gives an empty one and the reason. Content is never an error: bad values read as defaults.
std::string LoadIniFile(const std::filesystem::path& file, IniFile& ini);
// Writes the text through a temporary file, so a failed write leaves the old file whole; creates
// the per-user folder when needed. Returns "" or the reason the file could not be written.
std::string SaveIniFile(const std::filesystem::path& file, const IniFile& ini);

}  // namespace velsorn
