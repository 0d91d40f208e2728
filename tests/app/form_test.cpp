// The main window model: first-start state, its own handlers, control lookup and the inputs the
// computations read.
#include <set>

#include "app/window/control_properties.h"
#include "app_fixture.h"

namespace velsorn::testing {
namespace {

using FormTest = AppFolder;

// No file is written before Start, so the values checked here are those a user sees with an empty
// configuration folder.
TEST_F(FormTest, FirstStartWithoutSettingsFileShowsEveryDefault) {
    TForm1& f = Start();
    EXPECT_EQ(f.Edit3.text, "36");
    EXPECT_EQ(f.Edit5.text, "0");
    EXPECT_EQ(f.Edit23.text, "0");
    EXPECT_EQ(f.Edit12.text, "90.0");
    EXPECT_EQ(f.RadioGroup1.index, 0);
    // This is -23.45 degrees in radians, the sun's declination at the winter solstice, and belongs
    // to season index 0.
    EXPECT_DOUBLE_EQ(f.Sun.Declination, -0.4092797095926703);
    EXPECT_EQ(f.Edit2.text, "8.0");
    EXPECT_EQ(f.Edit7.text, "16.0");
    EXPECT_EQ(f.Edit11.text, "1.0");
    EXPECT_EQ(f.Edit4.text, "4.0");
    EXPECT_EQ(f.Edit38.text, "300.0");
    // The durations run from 1.5 to 8.0 hours in half-hour steps: (8.0 - 1.5) / 0.5 + 1 = 14
    // entries.
    ASSERT_EQ(f.CheckListBox1.items.size(), 14u);
    EXPECT_EQ(f.CheckListBox1.items.front(), "1.5Hr");
    EXPECT_EQ(f.CheckListBox1.items.back(), "8.0Hr");
    for (bool c : f.CheckListBox1.checked) EXPECT_TRUE(c);
    EXPECT_EQ(f.RadioGroup3.index, 1);
    EXPECT_EQ(f.RadioGroup5.index, 1);
    EXPECT_EQ(f.RadioGroup6.index, 1);
    EXPECT_TRUE(f.CheckBox8.checked);
    EXPECT_EQ(f.UpDown5.position, 4);
    // This edit shows the position of UpDown5, so the two values have to agree from the start.
    EXPECT_EQ(f.Edit9.text, "4");
    // Sky target "AREA": both table boxes of each type ticked but disabled.
    EXPECT_EQ(f.RadioGroup2.index, 0);
    EXPECT_EQ(f.RadioGroup4.index, 0);
    for (const CheckBox* c : {&f.CheckBox3, &f.CheckBox5, &f.CheckBox6, &f.CheckBox7}) {
        EXPECT_TRUE(c->checked) << c->name;
        EXPECT_FALSE(c->enabled) << c->name;
    }
    // The headless screen counts as 1920 by 1080, and the window is centred on it with integer
    // division.
    EXPECT_EQ(f.Left, (1920 - f.Width) / 2);
    EXPECT_EQ(f.Top, (1080 - f.Height) / 2);
    EXPECT_EQ(f.PageControl1.active_page, 0);
    EXPECT_EQ(f.PageControl1.pages[0].caption, " 時刻");
    EXPECT_TRUE(f.StayOnTop);
    EXPECT_EQ(f.Caption, "VELSORN 2011 Ver.2010.11.28 Beta");
    EXPECT_EQ(f.GB_toujiidx, -1);
    EXPECT_EQ(f.GB_hyoukaidx, -1);
    // The path is built from the executable's folder, so it follows the AppPaths given to the
    // window and not the working directory.
    EXPECT_EQ(f.ExeDxfPath, (root / "bin" / "velsorn.dxf").string());
    EXPECT_TRUE(LastUi().messages.empty());
}

TEST_F(FormTest, StartStateOfButtonsLabelsAndGrids) {
    TForm1& f = Start();
    for (const Button* b : {&f.Button3, &f.Button17, &f.Button10, &f.Button6, &f.Button5, &f.Button7, &f.Button4})
        EXPECT_FALSE(b->enabled) << b->name;
    // Button4 is hidden as well as disabled, unlike the other buttons in the loop above.
    EXPECT_FALSE(f.Button4.visible);
    EXPECT_FALSE(f.Edit39.visible);
    for (const Button* b : {&f.Button2, &f.Button8, &f.Button11, &f.Button9, &f.Button15, &f.Button13})
        EXPECT_TRUE(b->enabled) << b->name;
    for (const Label* l : {&f.Label22, &f.Label2, &f.Label24, &f.Label26}) EXPECT_EQ(l->caption, "");

    // The column count is asserted before cells are addressed. Cell takes the column first and the
    // row second, and row 0 holds the headings.
    ASSERT_EQ(f.StringGrid1.col_count, 7);
    EXPECT_EQ(f.StringGrid1.col_widths, (std::vector<int>{27, 44, 44, 50, 50, 40, 40}));
    EXPECT_EQ(f.StringGrid1.Cell(0, 0), "番号");
    EXPECT_EQ(f.StringGrid1.Cell(6, 0), " 適合");  // as the recalculation names it
    ASSERT_EQ(f.StringGrid2.col_count, 11);
    EXPECT_EQ(f.StringGrid2.col_widths[0], 30);
    EXPECT_EQ(f.StringGrid2.col_widths[10], 64);
    EXPECT_EQ(f.StringGrid2.Cell(4, 0), " 日影時間");
    EXPECT_EQ(f.StringGrid2.Cell(10, 0), " 出時刻 3");

    EXPECT_EQ(f.UpDown3.position, 500);
    EXPECT_EQ(f.UpDown1.position, 5);
    EXPECT_EQ(f.Edit1.text, "5");
    EXPECT_EQ(f.ComboBox1.text, "都市参照");
    EXPECT_EQ(f.ComboBox1.items.size(), 48u);
    EXPECT_EQ(f.PopupMenu2.items[1].caption, "その１つ前に取得した図形を採用");
}

// The summer and winter values differ only in sign, and the equinox is zero. An index of -1,
// meaning no choice, must not alter the declination.
TEST_F(FormTest, SeasonHandlerSetsDeclinationAndKeepsItForAnUnknownIndex) {
    TForm1& f = Start();
    const struct {
        int index;
        double declination;
    } cases[] = {{2, 0.4092797095926703}, {1, 0.0}, {0, -0.4092797095926703}, {-1, -0.4092797095926703}};
    // All cases run on one window, so their order matters: -1 comes after 0 and expects the value
    // that 0 left behind.
    for (const auto& c : cases) {
        f.RadioGroup1.index = c.index;
        f.RadioGroup1Click();
        EXPECT_DOUBLE_EQ(f.Sun.Declination, c.declination) << c.index;
    }
}

// The two radio groups mirror each other, and the four table boxes are enabled only when the index
// is above 0.
TEST_F(FormTest, AreaTargetEnablesTableBoxesAndMirrorsBothWays) {
    TForm1& f = Start();
    // The window starts at 0, so 1 and 2 come first to cause a real change, and the final 0 checks
    // that the boxes are disabled again.
    for (int index : {1, 2, 0}) {
        f.RadioGroup2.index = index;
        // Goes through the lookup by handler name, so it also proves that the handler is
        // registered. The mirrored group further down is called directly.
        ASSERT_TRUE(f.RunHandler("RadioGroup2Click"));
        EXPECT_EQ(f.RadioGroup4.index, index);
        for (const CheckBox* c : {&f.CheckBox3, &f.CheckBox5, &f.CheckBox6, &f.CheckBox7})
            EXPECT_EQ(c->enabled, index > 0) << c->name << " at " << index;
    }
    f.RadioGroup4.index = 2;
    f.RadioGroup4Click();
    EXPECT_EQ(f.RadioGroup2.index, 2);
    EXPECT_TRUE(f.CheckBox7.enabled);
}

// Latitude text is cut out of the entry after the comma. Missing seconds become "00", and an entry
// without usable numbers gives 36, 00, 00. Blanks around a number are dropped, but digits are not
// padded: " 41 ° 5 ′" gives "41" and "5".
TEST_F(FormTest, CityEntryFillsTheLatitude) {
    TForm1& f = Start();
    const struct {
        std::string entry, deg, min, sec;
    } cases[] = {
        {"北海道,43°04′", "43", "04", "00"}, {"札幌,35°10′20″", "35", "10", "20"}, {"名前だけ", "36", "00", "00"},
        {"名前,°′″", "36", "00", "00"},      {"名前, 41 ° 5 ′", "41", "5", "00"},
    };
    for (const auto& c : cases) {
        // The whole list is replaced by the one entry under test, so index 0 always means that
        // entry.
        f.ComboBox1.items = {c.entry};
        f.ComboBox1.index = 0;
        f.ComboBox1Change();
        EXPECT_EQ(f.Edit3.text, c.deg) << c.entry;
        EXPECT_EQ(f.Edit5.text, c.min) << c.entry;
        EXPECT_EQ(f.Edit23.text, c.sec) << c.entry;
    }
    // Typed text that selects no entry leaves the fields as they are.
    f.ComboBox1.index = -1;
    // A value that no case above produced makes it visible if the handler writes to the field
    // after all.
    f.Edit3.text = "12";
    f.ComboBox1Change();
    EXPECT_EQ(f.Edit3.text, "12");
}

// Runs each built-in entry through the change handler, so a misspelt separator in the list shows
// up as a wrong field. The list holds no seconds, hence "00" each time.
TEST_F(FormTest, EveryBuiltInCityGivesTwoDigitDegreesAndMinutes) {
    TForm1& f = Start();
    for (int i = 0; i < static_cast<int>(f.ComboBox1.items.size()); ++i) {
        f.ComboBox1.index = i;
        f.ComboBox1Change();
        const std::string& e = f.ComboBox1.items[i];
        EXPECT_EQ(f.Edit3.text.size(), 2u) << e;
        EXPECT_EQ(f.Edit5.text.size(), 2u) << e;
        // The size check counts bytes, and a lone "°" also has two in UTF-8, so the digits have to
        // be checked separately.
        EXPECT_EQ(f.Edit3.text.find_first_not_of("0123456789"), std::string::npos) << e;
        EXPECT_EQ(f.Edit5.text.find_first_not_of("0123456789"), std::string::npos) << e;
        EXPECT_EQ(f.Edit23.text, "00") << e;
    }
}

// Scripts address controls by name, so each name must be unique and Find must return the same
// control that the list holds.
TEST_F(FormTest, FindResolvesEveryControlByItsOwnName) {
    TForm1& f = Start();
    std::set<std::string> names;
    for (const auto& [name, ref] : f.Controls()) {
        // insert reports false in second when the name was already in the set.
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
        EXPECT_EQ(f.Find(name), ref) << name;
        // A control without a Name property yields no value and is skipped; where there is one, it
        // has to match the name in the list.
        if (auto got = GetProperty(ref, "Name")) {
            EXPECT_EQ(*got, name);
        }
    }
    // Walks the numbered names without gaps, so a control left out of the lookup fails here even
    // though the loop above could not miss it.
    for (int i = 1; i <= 41; ++i) EXPECT_EQ(ControlKind(f.Find("Edit" + std::to_string(i))), "TEdit") << i;
    for (int i = 1; i <= 24; ++i) EXPECT_EQ(ControlKind(f.Find("Button" + std::to_string(i))), "TButton") << i;
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(ControlKind(f.Find("CheckBox" + std::to_string(i))), "TCheckBox");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(ControlKind(f.Find("RadioGroup" + std::to_string(i))), "TRadioGroup");
    // An unknown name gives the empty alternative of the variant rather than an error.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.Find("Edit42")));
    EXPECT_FALSE(f.RunHandler("NoSuchHandlerClick"));
}

// GetProperty returns no value for a property the control lacks. SetProperty returns an empty
// string on success and an error text otherwise.
TEST_F(FormTest, PropertiesByNameReadAndSetTheControls) {
    TForm1& f = Start();
    EXPECT_EQ(GetProperty(f.Find("StringGrid1"), "Cells[1,0]"), " X座標");
    // Indexes start at 0, so 13 is the last of the 14 durations.
    EXPECT_EQ(GetProperty(f.Find("CheckListBox1"), "Checked[13]"), "1");
    EXPECT_EQ(GetProperty(f.Find("Button3"), "Enabled"), "0");
    EXPECT_EQ(GetProperty(f.Find("Edit3"), "Checked"), std::nullopt);

    // A position out of range is accepted and clamped, in contrast to an item index out of range,
    // which is refused further down.
    EXPECT_EQ(SetProperty(f.Find("UpDown5"), "Position", "30"), "");
    EXPECT_EQ(f.UpDown5.position, 20);  // clamped to the range
    EXPECT_EQ(f.Edit9.text, "20");      // the associated edit follows
    // Choosing an item by property also copies its text into the box.
    EXPECT_EQ(SetProperty(f.Find("ComboBox1"), "ItemIndex", "1"), "");
    EXPECT_EQ(f.ComboBox1.text, "北海道,43°04′");
    // The rows must exist before a cell in them is set: four rows make 3 the last valid row for
    // the next call.
    EXPECT_EQ(SetProperty(f.Find("StringGrid1"), "RowCount", "4"), "");
    EXPECT_EQ(SetProperty(f.Find("StringGrid1"), "Cells[2,3]", "12.5"), "");
    EXPECT_EQ(f.StringGrid1.Cell(2, 3), "12.5");

    // The group's choices are 0 to 2, so 3 is refused, as is text that is not a number. The last
    // check of this test confirms that neither attempt moved the index.
    EXPECT_NE(SetProperty(f.Find("RadioGroup1"), "ItemIndex", "3"), "");
    EXPECT_NE(SetProperty(f.Find("RadioGroup1"), "ItemIndex", "x"), "");
    // The grid has seven columns, 0 to 6, so column 7 is the first one outside.
    EXPECT_NE(SetProperty(f.Find("StringGrid1"), "Cells[7,0]", "x"), "");
    EXPECT_NE(SetProperty(f.Find("StringGrid1"), "RowCount", "1"), "");
    EXPECT_NE(SetProperty(f.Find("Edit3"), "Position", "1"), "");
    // Find gives the empty reference here, and setting a property on it must report an error
    // instead of failing silently.
    EXPECT_NE(SetProperty(f.Find("Nothing"), "Text", "1"), "");
    EXPECT_EQ(f.RadioGroup1.index, 0);
}

TEST_F(FormTest, SiteInputsComeFromTheirOwnControls) {
    TForm1& f = Start();
    // Every edit shows its own name, so a field read from the wrong control shows up.
    for (const auto& [name, ref] : f.Controls())
        if (auto* e = std::get_if<Edit*>(&ref)) (*e)->text = name;
    f.RadioGroup1.index = 2;
    f.RadioGroup3.index = 0;
    f.RadioGroup5.index = 2;
    f.RadioGroup6.index = 1;
    f.RadioGroup2.index = 1;
    // Exactly one duration is ticked, so a shifted index in the copied list would be noticed.
    f.CheckListBox1.checked.assign(14, false);
    f.CheckListBox1.checked[3] = true;
    // With CheckBox3 and CheckBox7 off and the two between them on, the table flags must read
    // false, true, true, false. Swapping an area flag with its position flag would break that
    // pattern.
    f.CheckBox3.checked = false;
    f.CheckBox7.checked = false;
    // Of these four boxes only this one is on, and next_row is the only one of their flags
    // expected to be true.
    f.CheckBox9.checked = true;
    f.CheckBox10.checked = false;
    f.CheckBox8.checked = false;
    f.CheckBox4.checked = false;
    TForm1::SetPosition(f.UpDown5, 9);

    const SiteInputs in = f.ReadSiteInputs();
    const std::pair<std::string, std::string> edits[] = {
        {in.Edit3, "Edit3"},   {in.Edit5, "Edit5"},   {in.Edit23, "Edit23"}, {in.Edit12, "Edit12"},
        {in.Edit2, "Edit2"},   {in.Edit7, "Edit7"},   {in.Edit11, "Edit11"}, {in.Edit4, "Edit4"},
        {in.Edit6, "Edit6"},   {in.Edit38, "Edit38"}, {in.Edit17, "Edit17"}, {in.Edit19, "Edit19"},
        {in.Edit15, "Edit15"}, {in.Edit13, "Edit13"}, {in.Edit20, "Edit20"}, {in.Edit18, "Edit18"},
        {in.Edit8, "Edit8"},   {in.Edit21, "Edit21"}, {in.Edit24, "Edit24"}, {in.Edit22, "Edit22"},
        {in.Edit25, "Edit25"}, {in.Edit40, "Edit40"}};
    for (const auto& [got, want] : edits) EXPECT_EQ(got, want);
    // The eleven layer names come from consecutive edits: layers[0] from Edit27 up to layers[10]
    // from Edit37.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(in.layers[i], "Edit" + std::to_string(27 + i));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(in.durations[i], i == 3) << i;
    EXPECT_EQ(in.season, 2);
    EXPECT_EQ(in.step_specific, 0);
    EXPECT_EQ(in.step_equal, 2);
    EXPECT_EQ(in.step_wall, 1);
    EXPECT_EQ(in.sky_target, 1);
    EXPECT_EQ(in.smoothing_factor, 9);
    EXPECT_FALSE(in.smoothing);
    EXPECT_FALSE(in.on_wall);
    EXPECT_FALSE(in.table_area_a);
    EXPECT_TRUE(in.table_position_a);
    EXPECT_TRUE(in.table_area_b);
    EXPECT_FALSE(in.table_position_b);
    EXPECT_TRUE(in.next_row);
    EXPECT_FALSE(in.rotate_map);
}

// Uses a UI of its own on the shared stream and starts no window, so the printed text can be
// compared as a whole.
TEST_F(FormTest, MessagesArePrintedWithTheirCaption) {
    HeadlessUI ui(&printed);
    ui.MessageBox("StringGrid1", kApplicationTitle, "測定点データがありません．\r\n次の行");
    // The line break is printed as a backslash and an n, which keeps one message on one output
    // line. The stored message further down keeps its CR LF.
    EXPECT_EQ(printed.str(), "message: VELSORN 2011: 測定点データがありません．\\n次の行\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].owner, "StringGrid1");
    EXPECT_EQ(ui.messages[0].text, "測定点データがありません．\r\n次の行");
}

}  // namespace
}  // namespace velsorn::testing
