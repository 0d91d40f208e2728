// The DXF writer's number text against std::to_chars, which wrote every number of a saved file
// before and whose text saved files must keep: random bit patterns over the whole range, the
// numbers drawings are made of, and the awkward ones (ties, powers of two, bounds, denormals).

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cad/dxf_io.h"
#include "cad/shortest_number.h"

namespace {

using velsorn::cad::kShortestTextMax;
using velsorn::cad::ShortestText;
using Limits = std::numeric_limits<long double>;

// The expected text comes from std::to_chars, the shortest that reads back as the same long
// double, and the tested text from ShortestText, run in a guarded buffer. The main test feeds both
// with families of numbers from one seeded generator and counts the differences; the other two
// compare NaN and check the coordinates of a line in a saved DXF text. std::to_chars writes no
// closing zero, so the string is cut at the pointer it returns.
std::string Library(long double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Eight bytes beyond the promised room are filled with '#' and must still be there afterwards, so
// a write just past kShortestTextMax fails the test instead of going unnoticed.
std::string Ours(long double v) {
    char buf[kShortestTextMax + 8];
    std::memset(buf, '#', sizeof buf);
    char* end = ShortestText(buf, v);
    EXPECT_LE(end - buf, kShortestTextMax);
    EXPECT_EQ(std::string(buf + kShortestTextMax, 8), "########") << "written past the room it has";
    return std::string(buf, end);
}

// The long double with these fields: sign, biased exponent and the 64-bit significand as stored.
long double FromFields(bool negative, int biased, std::uint64_t significand) {
    static_assert(Limits::digits == 64, "these cases are written for the 80-bit format");
    // On a little-endian machine the 80-bit format keeps the significand in bytes 0 to 7, then 15
    // exponent bits with the sign above them; the rest is padding, zero here. A biased exponent of
    // 16383 with only the top significand bit set is 1.0.
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    const auto signExp = static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
    std::memcpy(bytes + 8, &signExp, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

struct Family {
    const char* name;
    std::function<void(std::mt19937_64&, std::vector<long double>&)> fill;
};

TEST(ShortestText, WritesWhatTheLibraryWritesForEveryKindOfNumber) {
    constexpr int kRandom = 200000;
    const std::vector<Family> families = {
        {"random bits, whole range",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             // The exponent runs from 1 to 32766, leaving out 0 for denormals and 32767 for
             // infinity and NaN. This format stores the leading one bit, so it has to be set for a
             // normal number.
             for (int i = 0; i < kRandom; ++i)
                 out.push_back(FromFields(g() & 1, 1 + static_cast<int>(g() % 32766), g() | (1ULL << 63)));
         }},
        {"random bits, magnitudes 2^-90 to 2^70",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             for (int i = 0; i < 2 * kRandom; ++i)
                 out.push_back(FromFields(g() & 1, 16383 - 90 + static_cast<int>(g() % 160), g() | (1ULL << 63)));
         }},
        {"short binary significands (exact decimal expansions)",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             for (int i = 0; i < kRandom; ++i) {
                 const int bits = 1 + static_cast<int>(g() % 40);
                 // Keeps only the top bits of the significand: with bits = 3 the low 61 are
                 // cleared. Such values have short exact expansions, so a tie can really occur.
                 const std::uint64_t m = (g() | (1ULL << 63)) & ~((1ULL << (64 - bits)) - 1);
                 out.push_back(FromFields(g() & 1, 16383 - 24 + static_cast<int>(g() % 90), m));
             }
         }},
        {"computed coordinates",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             std::uniform_real_distribution<long double> r(-1e6L, 1e6L), t(0, 6.283185307179586L);
             for (int i = 0; i < kRandom; ++i) {
                 const long double radius = r(g), angle = t(g);
                 out.push_back(radius * std::cos(angle));
                 out.push_back(radius * std::sin(angle) / 3);
             }
         }},
        {"numbers typed in a drawing",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             for (int i = 0; i < kRandom; ++i) {
                 // The remainder runs from 0 to 2e12, so n covers -1e12 to 1e12 with both ends.
                 const auto n = static_cast<long long>(g() % 2000000000001ULL) - 1000000000000LL;
                 out.push_back(static_cast<long double>(n));
                 out.push_back(n / 1000.0L);
                 // The division is done in double here, so its rounding error is carried along and
                 // the shortest long double text becomes long, unlike that of the line above.
                 out.push_back(static_cast<long double>(n / 1000.0));  // a double widened
                 out.push_back(n + 0.5L);
             }
         }},
        {"near ties of the last digit",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             // 20 and 21 significant digits ending in 5 read in: the value lies near a half-way
             // point between two shorter texts.
             char text[64];
             for (int i = 0; i < kRandom; ++i) {
                 // The texts have 19 to 21 digits, about as many as a long double can tell apart
                 // or slightly more. With point = 0 the text begins with the decimal point, which
                 // strtold accepts.
                 const int digits = 19 + static_cast<int>(g() % 3), point = static_cast<int>(g() % 14);
                 int k = 0;
                 for (int d = 0; d < digits; ++d) {
                     if (d == point) text[k++] = '.';
                     text[k++] = static_cast<char>(d == 0 ? '1' + g() % 9 : d == digits - 1 ? '5' : '0' + g() % 10);
                 }
                 text[k] = 0;
                 const long double v = std::strtold(text, nullptr);
                 out.push_back(v);
                 out.push_back(std::nextafter(v, Limits::infinity()));
                 out.push_back(std::nextafter(v, -Limits::infinity()));
             }
         }},
        {"powers of two and ten with their neighbours",
         [](std::mt19937_64&, std::vector<long double>& out) {
             // The range runs from the smallest denormal to the largest power of two. At a power
             // of two the neighbour below is usually half as far away as the one above, so the
             // room for a shorter text is lopsided.
             for (int k = -16445; k <= 16383; ++k) {
                 const long double p = std::ldexp(1.0L, k);
                 out.push_back(p);
                 out.push_back(std::nextafter(p, 0.0L));
                 out.push_back(-std::nextafter(p, Limits::infinity()));
             }
             for (int k = -4950; k <= 4932; ++k) {
                 const long double p = std::pow(10.0L, k);
                 out.push_back(p);
                 out.push_back(std::nextafter(p, 0.0L));
                 out.push_back(std::nextafter(p, Limits::infinity()));
             }
         }},
        {"bounds, zeros, denormals, infinities",
         [](std::mt19937_64& g, std::vector<long double>& out) {
             for (long double v : {0.0L,
                                   -0.0L,
                                   1e12L,
                                   -1e12L,
                                   std::nextafter(1e12L, 0.0L),
                                   std::nextafter(1e12L, 2e12L),
                                   Limits::denorm_min(),
                                   -Limits::denorm_min(),
                                   Limits::min(),
                                   std::nextafter(Limits::min(), 0.0L),
                                   Limits::max(),
                                   -Limits::max(),
                                   Limits::epsilon(),
                                   1 - Limits::epsilon() / 2,
                                   Limits::infinity(),
                                   -Limits::infinity(),
                                   18446744073709551615.0L,
                                   9223372036854775808.0L,
                                   std::nextafter(9223372036854775808.0L, 0.0L),
                                   0.1L,
                                   0.3L,
                                   1.0L / 3})
                 out.push_back(v);
             // Exponent field 0 gives numbers at the denormal end, and shifting by 0 to 63 bits
             // varies the length of their significands.
             for (int i = 0; i < 20000; ++i) out.push_back(FromFields(g() & 1, 0, g() >> (g() % 64)));
         }},
    };
    // The fixed seed makes a failure repeatable. The families share this generator, so adding or
    // moving one changes the numbers of those after it.
    std::mt19937_64 g(20270102);
    for (const Family& f : families) {
        std::vector<long double> values;
        f.fill(g, values);
        int wrong = 0;
        for (long double v : values) {
            const std::string want = Library(v), got = Ours(v);
            // wrong goes up only when the texts differ. The first five are shown, with the value
            // in hexadecimal because that is exact; the rest are just counted.
            if (got != want && ++wrong <= 5) {
                char hex[64];
                std::snprintf(hex, sizeof hex, "%La", v);
                ADD_FAILURE() << f.name << ": " << hex << " written " << got << ", the library writes " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << f.name << ", of " << values.size();
    }
}

TEST(ShortestText, NotANumberIsWrittenAsTheLibraryWritesIt) {
    EXPECT_EQ(Ours(Limits::quiet_NaN()), Library(Limits::quiet_NaN()));
    EXPECT_EQ(Ours(-Limits::quiet_NaN()), Library(-Limits::quiet_NaN()));
}

// The writer's own rules around the text: a whole number gets ".0", a number that is not finite is
// saved as 0.
TEST(ShortestText, SavedCoordinatesReadAsReals) {
    using namespace velsorn::cad;
    Drawing d;
    Entity e;
    e.layer = "0";
    e.handle = 0x40;
    // Each coordinate meets another rule: 5 gets ".0", negative zero keeps its sign, 1e12 has an
    // exponent and gets no ".0", and infinity becomes 0.0.
    e.geom = LineGeom{{5, -0.0L, 1e12L}, {1.0L / 3, Limits::infinity(), 1e-7L}};
    d.model_space.push_back(e);
    const std::string text = FormatDxf(d);
    const auto start = text.find("AcDbLine\n");
    ASSERT_NE(start, std::string::npos);
    const std::string want = " 10\n5.0\n 20\n-0.0\n 30\n1e+12\n 11\n" + Library(1.0L / 3) + "\n 21\n0.0\n 31\n1e-07\n";
    // The 9 skips "AcDbLine" and its line break, so the comparison starts at group code 10.
    EXPECT_EQ(text.substr(start + 9, want.size()), want);
}

}  // namespace
