// What the edit fields let through, where Enter moves the focus, and typing as scripts do it.
#include "app_fixture.h"

namespace velsorn::testing {
namespace {

using KeyFilterTest = AppFolder;

// Ctrl with a letter arrives as the letter's place in the alphabet, and V is the 22nd. A filter
// that drops this character blocks pasting by keyboard.
constexpr char16_t kCtrlV = 22;

// The characters each filtered field accepts besides digits and Backspace.
const std::vector<std::pair<std::string, std::u16string>> kFiltered = {
    {"Edit2", u"."},  {"Edit7", u"."},   {"Edit11", u"."},  {"Edit4", u"."},   {"Edit3", u""},
    {"Edit5", u""},   {"Edit12", u".-"}, {"Edit6", u"."},   {"Edit15", u""},   {"Edit13", u""},
    {"Edit21", u""},  {"Edit24", u""},   {"Edit25", u""},   {"Edit19", u"."},  {"Edit18", u"."},
    {"Edit20", u"."}, {"Edit22", u"."},  {"Edit17", u".-"}, {"Edit26", u".-"},
};

// KeyPress takes the key by reference: it leaves an accepted key alone and sets a rejected one to
// 0.
TEST_F(KeyFilterTest, FilteredFieldsKeepDigitsBackspaceAndTheirExtrasOnly) {
    TForm1& f = Start();
    // The probes mix allowed characters with near misses such as the comma, the plus sign, the
    // exponent letter, the full-width blank and control characters.
    const std::u16string probes = u"09.-a Z,+e\x3000" + std::u16string(1, kCtrlV) + u"\x01\x1b";
    for (const auto& [control, extras] : kFiltered) {
        for (char16_t probe : probes) {
            char16_t key = probe;
            f.KeyPress(control, key);
            const bool want = (probe >= u'0' && probe <= u'9') || extras.find(probe) != std::u16string::npos;
            EXPECT_EQ(key, want ? probe : char16_t(0)) << control << " key " << int(probe);
        }
        // Backspace must pass in each field whatever its extras are, or typing could not be
        // corrected.
        char16_t backspace = kKeyBackspace;
        f.KeyPress(control, backspace);
        EXPECT_EQ(backspace, kKeyBackspace) << control;
    }
}

// The key is set to 0 even where there is no next field. Pairs that name the same field twice mean
// that the focus stays put.
TEST_F(KeyFilterTest, EnterIsConsumedAndMovesTheFocusWhereTheFieldSays) {
    TForm1& f = Start();
    const std::pair<std::string, std::string> moves[] = {{"Edit2", "Edit7"},  {"Edit7", "Edit11"}, {"Edit11", "Edit4"},
                                                         {"Edit3", "Edit5"},  {"Edit5", "Edit23"}, {"Edit12", "Edit2"},
                                                         {"Edit4", "Edit4"},  {"Edit6", "Edit6"},  {"Edit19", "Edit19"},
                                                         {"Edit17", "Edit17"}};
    for (const auto& [from, to] : moves) {
        // The focus is placed on the starting field first, so each pair is independent of the one
        // before.
        f.FocusedControl = from;
        char16_t key = kKeyEnter;
        f.KeyPress(from, key);
        EXPECT_EQ(key, 0) << from;
        EXPECT_EQ(f.FocusedControl, to) << from;
    }
}

TEST_F(KeyFilterTest, UnfilteredFieldsAndTheWindowItself) {
    TForm1& f = Start();
    // These fields hold free text, so letters, Japanese characters and even the paste key must
    // come through unchanged.
    for (const char* control : {"Edit23", "Edit8", "Edit40", "Edit38", "Edit10", "Edit41", "Edit27", "Edit37"}) {
        for (char16_t probe : {u'a', u'-', u'\x3042', kCtrlV}) {
            char16_t key = probe;
            f.KeyPress(control, key);
            EXPECT_EQ(key, probe) << control;
        }
    }
    // The window's own filter: digits, ".", Enter (kept) and Backspace.
    const std::pair<char16_t, bool> form[] = {{u'7', true},  {u'.', true},  {kKeyEnter, true}, {kKeyBackspace, true},
                                              {u'-', false}, {u'a', false}, {kCtrlV, false}};
    for (const auto& [probe, kept] : form) {
        char16_t key = probe;
        // An empty control name addresses the window itself. Here Enter is kept, whereas the
        // filtered fields consume it.
        f.KeyPress("", key);
        EXPECT_EQ(key, kept ? probe : char16_t(0)) << int(probe);
    }
}

// TypeText sends each character through the same filter as a key press, so scripts cannot enter
// what a user could not.
TEST_F(KeyFilterTest, TypingChangesTheTextAsTheFilterAllows) {
    TForm1& f = Start();
    f.Edit4.text = "";
    // This field accepts digits and the point only, so the minus sign and the "m" are dropped and
    // "4.5" remains.
    f.TypeText("Edit4", "-4.5m");
    EXPECT_EQ(f.Edit4.text, "4.5");

    f.Edit12.text = "";
    f.TypeText("Edit12", "-12.5");
    EXPECT_EQ(f.Edit12.text, "-12.5");

    f.Edit3.text = "";
    // The "a" is dropped, "43" loses its 3 to the Backspace, and the 5 then gives "45".
    f.TypeText("Edit3", "4a3\b5");
    EXPECT_EQ(f.Edit3.text, "45");

    // Enter moves on; the rest goes into the next field.
    f.Edit2.text = "";
    f.Edit7.text = "";
    // The newline acts as Enter: "9" stays in Edit2, the focus moves to Edit7 and "17" is typed
    // there.
    f.TypeText("Edit2", "9\n17");
    EXPECT_EQ(f.Edit2.text, "9");
    EXPECT_EQ(f.Edit7.text, "17");
    EXPECT_EQ(f.FocusedControl, "Edit7");

    // Unfiltered fields take any text, Backspace removes one whole character.
    f.Edit27.text = "";
    // The removed 線 takes three bytes in UTF-8, and 𠀋 is two UTF-16 units, so neither may be
    // handled byte by byte or unit by unit.
    f.TypeText("Edit27", "日影線\b𠀋");
    EXPECT_EQ(f.Edit27.text, "日影𠀋");

    // A read-only field does not change.
    f.TypeText("Edit9", "7");
    EXPECT_EQ(f.Edit9.text, "4");
}

TEST_F(KeyFilterTest, TypingRunsTheFieldsChangeHandler) {
    TForm1& f = Start();
    int changes = 0;
    f.RegisterHandler("Edit10Change", [&] { ++changes; });
    f.TypeText("Edit10", "12\b");
    // Two typed digits and one Backspace are three changes, so deleting has to run the handler as
    // well.
    EXPECT_EQ(changes, 3);
}

// The city box is an editable combo: typed text lands in it, and only an entry spelled out in
// full fills the latitude through the change handler.
TEST_F(KeyFilterTest, TypingIntoTheCityBoxChangesItsText) {
    TForm1& f = Start();
    ASSERT_FALSE(f.ComboBox1.items.empty());
    const std::string entry = f.ComboBox1.items.front();
    int changes = 0;
    f.ComboBox1.text = "";
    f.TypeText("ComboBox1", "ab\b");
    // "ab" loses its last letter, and "a" matches no entry, so the index stays at -1.
    EXPECT_EQ(f.ComboBox1.text, "a");
    EXPECT_EQ(f.ComboBox1.index, -1);
    f.Edit3.text = "1";
    f.ComboBox1.text = "";
    // The counting handler is registered under the real handler's name and calls it itself, so the
    // latitude is still filled in.
    f.RegisterHandler("ComboBox1Change", [&] {
        ++changes;
        f.ComboBox1Change();
    });
    f.TypeText("ComboBox1", entry);
    EXPECT_EQ(f.ComboBox1.text, entry);
    // Once the whole entry has been typed, the box selects it without a click. Only then does the
    // change handler have an entry to read.
    EXPECT_EQ(f.ComboBox1.index, 0);
    // Only the fact that the handler ran is checked, so the number of calls for one entry may
    // change.
    EXPECT_GT(changes, 0);
    EXPECT_NE(f.Edit3.text, "1");
}

// Enter in Edit26 writes the height to column 4 of the current row, selects the next point, runs
// the grid's click handler and moves the focus to Edit10.
TEST_F(KeyFilterTest, EnterInTheHeightCorrectionStoresItAndMovesToTheNextPoint) {
    TForm1& f = Start();
    StringGrid& g = f.StringGrid1;
    // One heading row and three points. Rows 1 and 2 get coordinates now, while row 3 stays empty
    // until the wrap-around case.
    g.SetRowCount(4);
    for (int r = 1; r <= 2; ++r) {
        g.SetCell(1, r, std::to_string(r * 1000));
        g.SetCell(2, r, "0");
    }
    int clicks = 0;
    f.RegisterHandler("StringGrid1Click", [&] { ++clicks; });

    g.row = 1;
    f.Edit26.text = "2.5";
    char16_t key = kKeyEnter;
    f.KeyPress("Edit26", key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(g.Cell(4, 1), "2.5");
    EXPECT_EQ(g.row, 2);
    EXPECT_EQ(f.FocusedControl, "Edit10");
    EXPECT_EQ(clicks, 1);

    // A blank height leaves the cell; the last row wraps to the first.
    g.row = 3;
    // Row 3 needs coordinates to count as a point, otherwise Enter would do nothing here.
    g.SetCell(1, 3, "5");
    g.SetCell(2, 3, "5");
    f.Edit26.text = "  ";
    key = kKeyEnter;
    f.KeyPress("Edit26", key);
    EXPECT_EQ(g.Cell(4, 3), "");
    // Row 0 holds the headings, so the step after the last row goes to 1.
    EXPECT_EQ(g.row, 1);

    // A row without coordinates: nothing happens.
    g.SetCell(1, 2, "");
    g.row = 2;
    // Focus, row and height are all set beforehand, so a partial run of the handler would show in
    // one of the checks below.
    f.FocusedControl = "Edit26";
    f.Edit26.text = "9";
    key = kKeyEnter;
    f.KeyPress("Edit26", key);
    EXPECT_EQ(g.Cell(4, 2), "");
    EXPECT_EQ(g.row, 2);
    EXPECT_EQ(f.FocusedControl, "Edit26");
}

}  // namespace
}  // namespace velsorn::testing
