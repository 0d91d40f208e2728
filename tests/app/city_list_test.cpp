// The city list: the built-in entries and the user's file in the encodings editors save.
#include "app/settings/city_list.h"
#include "app_fixture.h"
#include "core/text_encoding.h"

namespace velsorn::testing {
namespace {

using CityListTest = AppFolder;

// The exact strings matter, including the blanks that pad short names before the comma. The size
// is asserted first because index 47 would otherwise be out of range.
TEST(CityList, BuiltInListHasTheFortyEightEntriesInOrder) {
    const auto& cities = BuiltInCities();
    ASSERT_EQ(cities.size(), 48u);
    EXPECT_EQ(cities[0], "基準  ,36°00′");
    EXPECT_EQ(cities[1], "北海道,43°04′");
    EXPECT_EQ(cities[14], "神奈川,35°27′");
    EXPECT_EQ(cities[47], "沖縄  ,26°12′");
}

// Writes a byte order mark and then two bytes per code unit. For example 東, 0x6771, becomes 67 71
// in big-endian and 71 67 in little-endian order. Surrogates are written as separate units, so an
// unpaired one passes through unchanged.
std::string Utf16(const std::u16string& text, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST(CityList, EveryEncodingDecodesToTheSameText) {
    const std::string text = "東京  ,35°40′\r\n札幌,35°10′20″\r\n";
    const std::u16string wide = u"東京  ,35°40′\r\n札幌,35°10′20″\r\n";
    // The expected text has no byte order mark, so decoding must drop it. The plain UTF-8 and
    // Shift-JIS rows carry no mark at all and have to be told apart by their bytes.
    const std::pair<const char*, std::string> files[] = {
        {"UTF-8", text},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text},
        {"UTF-16LE", Utf16(wide, false)},
        {"UTF-16BE", Utf16(wide, true)},
        {"Shift-JIS", Utf8ToCodePage(text, "ANSI_932")},
    };
    for (const auto& [name, bytes] : files) EXPECT_EQ(DecodeTextFile(bytes), text) << name;
    // The pair D840 DC0B combines to 0x10000 + (0x40 << 10) + 0x0B = U+2000B, which must come out
    // as one character.
    EXPECT_EQ(DecodeTextFile(Utf16(u"\xD840\xDC0B", false)), "𠀋");
    EXPECT_EQ(DecodeTextFile(Utf16(u"\xD840x", false)), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(CityList, OneEntryPerLineBlankLinesSkipped) {
    // CR LF, a lone LF and a lone CR each end a line, and the last entry counts without a
    // terminator.
    EXPECT_EQ(ParseCityList("a,1°2′\r\n\r\n  \nb,3°4′\rc,5°6′"),
              (std::vector<std::string>{"a,1°2′", "b,3°4′", "c,5°6′"}));
}

TEST_F(CityListTest, FileBesideTheProgramReplacesTheListAndGivesSeconds) {
    WriteFile(root / "bin" / "sorn_ido.txt", Utf8ToCodePage("基準,36°00′\r\n札幌,35°10′20″\r\n\r\n", "ANSI_932"));
    TForm1& f = Start();
    ASSERT_EQ(f.ComboBox1.items, (std::vector<std::string>{"基準,36°00′", "札幌,35°10′20″"}));
    // Setting the index directly runs no handler, so the change handler is called by hand.
    f.ComboBox1.index = 1;
    f.ComboBox1Change();
    EXPECT_EQ(f.Edit3.text, "35");
    EXPECT_EQ(f.Edit5.text, "10");
    EXPECT_EQ(f.Edit23.text, "20");
}

TEST_F(CityListTest, FileInTheUserFolderIsFoundAndAnEmptyFileKeepsTheBuiltInList) {
    WriteFile(root / "config" / "velsorn" / "sorn_ido.txt", "\xEF\xBB\xBF那覇,26°12′30″\n");
    EXPECT_EQ(Start().ComboBox1.items, (std::vector<std::string>{"那覇,26°12′30″"}));

    // The file in the user folder still exists here. Expecting the built-in list shows that the
    // file beside the program comes first and that, when it holds no entries, the search does not
    // go on to the user folder.
    WriteFile(root / "bin" / "sorn_ido.txt", "\r\n");
    EXPECT_EQ(Start().ComboBox1.items, BuiltInCities());
}

TEST_F(CityListTest, UnreadableFileIsReportedAndTheBuiltInListStays) {
    // A directory under the file's name exists but cannot be read as a file. Unlike permission
    // bits, this also works when the tests run as root.
    std::filesystem::create_directories(root / "bin" / "sorn_ido.txt");
    TForm1& f = Start();
    EXPECT_EQ(f.ComboBox1.items, BuiltInCities());
    ASSERT_EQ(LastUi().messages.size(), 1u);
    EXPECT_NE(LastUi().messages[0].text.find("sorn_ido.txt"), std::string::npos);
}

}  // namespace
}  // namespace velsorn::testing
