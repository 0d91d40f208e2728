// Tests of code-page conversion and the "\U+XXXX" escapes of older DXF text.
#include "core/text_encoding.h"

#include <gtest/gtest.h>

namespace velsorn {
namespace {

// The same two characters in both encodings: 8C 9A and 95 A8 in Shift-JIS, E5 BB BA and E7 89 A9
// in UTF-8. Their code points are U+5EFA and U+7269, which the escape tests below spell out.
const std::string kKenSjis = "\x8C\x9A\x95\xA8";  // 建物
const std::string kKenUtf8 = "\xE5\xBB\xBA\xE7\x89\xA9";

TEST(TextEncoding, CodePageNames) {
    EXPECT_EQ(IconvNameForCodePage("ANSI_932"), "CP932");
    EXPECT_EQ(IconvNameForCodePage("ansi_1252"), "CP1252");
    EXPECT_EQ(IconvNameForCodePage("ANSI_949"), "CP949");
    EXPECT_EQ(IconvNameForCodePage("ANSI_"), "");
    EXPECT_EQ(IconvNameForCodePage("ANSI_99999"), "");
    EXPECT_EQ(IconvNameForCodePage("UTF-8"), "");
    // An unknown name gives an empty iconv name above, but a converter built from it falls back to
    // ANSI_932. A known name comes back in capitals.
    EXPECT_EQ(CodePageConverter("nonsense").codePage(), "ANSI_932");
    EXPECT_EQ(CodePageConverter("ansi_1250").codePage(), "ANSI_1250");
}

TEST(TextEncoding, ToUtf8) {
    struct Case {
        std::string text, codePage, utf8;
    };
    for (const Case& c : std::vector<Case>{
             {kKenSjis + "A", "ANSI_932", kKenUtf8 + "A"},
             {"\xB1", "ANSI_932", "\xEF\xBD\xB1"},  // half-width katakana
             {"Caf\xE9", "ANSI_1252", "Caf\xC3\xA9"},
             {"\x80", "ANSI_1252", "\xE2\x82\xAC"},   // euro sign
             {"a\x8C", "ANSI_932", "a\xEF\xBF\xBD"},  // lead byte without its trail
             {"\xA0\xFD"
              "b",
              "ANSI_932",
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "b"},                                 // undefined bytes
             {"\\U+5EFA", "ANSI_932", "\\U+5EFA"},  // escapes are a separate step
         }) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePageToUtf8(c.text, c.codePage), c.utf8);
    }
}

TEST(TextEncoding, FromUtf8EscapesWhatThePageLacks) {
    EXPECT_EQ(Utf8ToCodePage(kKenUtf8, "ANSI_932"), kKenSjis);
    EXPECT_EQ(Utf8ToCodePage(kKenUtf8 + " caf\xC3\xA9", "ANSI_1252"), "\\U+5EFA\\U+7269 caf\xE9");
    // U+1F600 lies above U+FFFF, so it is written as a surrogate pair: 1F600 - 10000 = F600, whose
    // upper ten bits give D800 + 3D and lower ten DC00 + 200.
    EXPECT_EQ(Utf8ToCodePage("\xF0\x9F\x98\x80", "ANSI_932"), "\\U+D83D\\U+DE00");
    // A byte that is not UTF-8 has no code point to escape, so it becomes a plain "?". The literal
    // is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(Utf8ToCodePage("a\xFF"
                             "b",
                             "ANSI_1252"),
              "a?b");
    // A round trip through a page that lacks the characters loses nothing.
    const std::string mixed = "\xE5\xBB\xBA caf\xC3\xA9 \xD0\x94 \xF0\x9F\x98\x80";
    for (const char* page : {"ANSI_932", "ANSI_1252", "ANSI_1251", "ANSI_936"})
        EXPECT_EQ(DecodeUnicodeEscapes(CodePageToUtf8(Utf8ToCodePage(mixed, page), page)), mixed) << page;
}

TEST(TextEncoding, UnicodeEscapes) {
    struct Case {
        std::string text, decoded;
    };
    // A surrogate pair joins into one character, while a lone half becomes U+FFFD. Fewer than four
    // hex digits leave the text as it is. A doubled backslash does not protect an escape: the
    // second one starts it and the first stays.
    for (const Case& c : std::vector<Case>{
             {"\\U+5EFA\\U+7269", kKenUtf8},
             {"x\\u+00e9y", "x\xC3\xA9y"},
             {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
             {"\\U+D83D!", "\xEF\xBF\xBD!"},
             {"\\U+12", "\\U+12"},
             {"\\U+12G4", "\\U+12G4"},
             {"\\P\\U+0041", "\\PA"},
             {"\\\\U+0041", "\\A"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeUnicodeEscapes(c.text), c.decoded);
    }
}

TEST(TextEncoding, SanitizeUtf8) {
    EXPECT_EQ(SanitizeUtf8(kKenUtf8), kKenUtf8);
    // Each byte of the cut-off sequence gets its own replacement character, and the "b" after it
    // survives.
    EXPECT_EQ(SanitizeUtf8("a\xE5\xBB"
                           "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(SanitizeUtf8("\xC0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
    // ED A0 80 would encode U+D800. Three bad bytes, each replaced by the three bytes of U+FFFD,
    // make nine.
    EXPECT_EQ(SanitizeUtf8("\xED\xA0\x80").size(), 9u);               // surrogate
    EXPECT_TRUE(IsAscii("plain"));
    EXPECT_FALSE(IsAscii(kKenUtf8));
}

}  // namespace
}  // namespace velsorn
