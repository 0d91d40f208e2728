// Tests of the reader's low level: line splitting across read blocks and number parsing.
#include "dxf/dxf_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace velsorn::dxf {
namespace {

// Writes the content to a real file and reads it back through a DxfLineSource with the given block
// size. The source hands out string views, so each line is copied into a string before the next
// call.
std::vector<std::string> SplitWithBlock(const std::string& content, std::size_t block) {
    // The process id keeps tests that run in parallel from overwriting each other's file.
    const std::string path = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_lines.txt";
    // The unnamed stream is destroyed at the end of this statement, so the content is flushed and
    // closed before the file is opened below. Binary mode keeps CR and LF as given.
    std::ofstream(path, std::ios::binary) << content;
    int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    DxfLineSource source(fd, block);
    std::vector<std::string> lines;
    std::string_view line;
    while (source.next(line)) lines.emplace_back(line);
    EXPECT_FALSE(source.readFailed());
    ::close(fd);
    return lines;
}

TEST(DxfLineSource, SameLinesWhateverTheBlockSize) {
    // A CR directly before the LF belongs to the line end and is dropped, but the lone CR before
    // "b" stays in the line. The last line has no line end and still counts.
    const std::string content = "0\r\nSECTION\n\n" + std::string(100, 'a') + "\r\n\rb\nlast";
    const std::vector<std::string> expected{"0", "SECTION", "", std::string(100, 'a'), "\rb", "last"};
    // The run of 100 letters is longer than the first four block sizes, so that line has to be put
    // together from several reads. The last size takes the whole file at once.
    for (std::size_t block : {16u, 17u, 33u, 64u, 1u << 20}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(SplitWithBlock(content, block), expected);
    }
    EXPECT_TRUE(SplitWithBlock("", 16).empty());
    // One line end makes one empty line, whereas an empty file has no line at all.
    EXPECT_EQ(SplitWithBlock("\n", 16), std::vector<std::string>{""});
}

TEST(DxfNumbers, IntegersTable) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Blanks around the number are accepted, blanks inside it are not. The range is that of 32
    // bits: 2147483647 passes and 2147483648 fails. The lowest value is written as a difference
    // because 2147483648 does not fit an int before the minus applies.
    for (const Case& c : std::vector<Case>{{"0", true, 0},
                                           {"  62", true, 62},
                                           {"70  ", true, 70},
                                           {"\t-3", true, -3},
                                           {"+5", true, 5},
                                           {"2147483647", true, 2147483647},
                                           {"-2147483648", true, -2147483647 - 1},
                                           {"2147483648", false, 0},
                                           {"", false, 0},
                                           {" ", false, 0},
                                           {"-", false, 0},
                                           {"1.0", false, 0},
                                           {"1 2", false, 0},
                                           {"0x10", false, 0},
                                           {"abc", false, 0}}) {
        SCOPED_TRACE(c.text);
        std::int32_t v = -99;
        EXPECT_EQ(ParseDxfInt(c.text, v), c.ok);
        if (c.ok) {
            // The value is compared on success alone, so the test leaves open what a failed parse
            // puts into v.
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(DxfNumbers, RealsRoundLikeStrtold) {
    // The fast path must give the very value the C library's correctly rounded parser gives.
    for (const char* text : {"0.1",
                             "-0.1",
                             "1",
                             "123456.789",
                             "0.000123",
                             "1e-5",
                             "2.5E+3",
                             ".5",
                             "5.",
                             "-12345678901234567890.5",
                             "9999999999999999999",
                             "3.14159265358979323846264338",
                             "1e27",
                             "1e28",
                             "1.7976931348623157e308",
                             "4.9e-324",
                             "0.0000000000000000000000000001234",
                             "6.283185307179586",
                             "  42.125  ",
                             "1e-4950",
                             "100000000000000000000000000000"}) {
        SCOPED_TRACE(text);
        long double v = 0;
        ASSERT_TRUE(ParseDxfReal(text, v));
        // The comparison is exact, so a result one unit off in the last place fails.
        EXPECT_EQ(v, std::strtold(text, nullptr));
    }
    // Values beyond the range of double are refused even where long double could hold them:
    // 1.7976931348623157e308 passes above, 1.8e308 fails here. Very small values are not refused,
    // as 1e-4950 shows.
    for (const char* text : {"", " ", "abc", "1.2.3", "1e", "e5", "-", ".", "nan", "inf", "0x1p3", "1,5", "1e99999",
                             "1e400", "-1e309", "1.8e308"}) {
        SCOPED_TRACE(text);
        long double v;
        EXPECT_FALSE(ParseDxfReal(text, v));
    }
}

}  // namespace
}  // namespace velsorn::dxf
