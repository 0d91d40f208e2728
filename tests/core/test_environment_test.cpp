// The variables the test runner hands to every test: each one arrives, with its value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(TestEnvironment, EveryVariableOfTheRunnerArrives) {
    const char* samples = std::getenv("VELSORN_SAMPLES");
    const char* source = std::getenv("VELSORN_SOURCE");
    ASSERT_NE(samples, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(std::string(samples), VELSORN_SAMPLES_DIR);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(source) / "tests" / "CMakeLists.txt")) << source;
}

}  // namespace
