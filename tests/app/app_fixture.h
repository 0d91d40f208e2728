// A throw-away program folder and per-user folder for tests of the main window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/window/form.h"
#include "app/window/ui.h"

namespace velsorn::testing {

// Gives each test its own temporary folder tree and starts main windows inside it. SetUp creates
// the folder and points the AppPaths at it, and TearDown deletes the tree. Start builds a headless
// UI and a window on it and runs FormCreate, so files that startup should read must be written
// first. A test may call Start again, and all windows share the same paths and output stream.
class AppFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "velsorn-app-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and root is
        // taken from it afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root = templ;
        std::filesystem::create_directories(root / "bin");
        paths.executable = root / "bin" / "velsorn";
        paths.env.xdg_config_home = (root / "config").string();
        paths.env.home = (root / "home").string();
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // A started window; the UI outlives it.
    TForm1& Start() {
        // The window is constructed on a reference to this UI. Holding it by unique_ptr keeps its
        // address fixed when the vector grows.
        uis.push_back(std::make_unique<HeadlessUI>(&printed));
        forms.push_back(std::make_unique<TForm1>(*uis.back(), paths));
        forms.back()->FormCreate();
        return *forms.back();
    }
    HeadlessUI& LastUi() { return *uis.back(); }

    void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
        // The config folder is only named in SetUp, so parent folders are made here on demand.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a later Start. Binary mode keeps CR LF and encoded text unaltered.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path root;
    AppPaths paths;
    std::ostringstream printed;
    // Members are destroyed in reverse order: the windows go first, then their UIs, then the
    // stream the UIs print to. Keep this order.
    std::vector<std::unique_ptr<HeadlessUI>> uis;
    std::vector<std::unique_ptr<TForm1>> forms;
};

}  // namespace velsorn::testing
