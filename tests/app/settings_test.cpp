// The settings file: where it lives, what a run writes, what the next run reads back, and that no
// content of the file can stop the program.
#include "app/settings/settings.h"
#include "app/settings/ini_file.h"
#include "app/window/control_properties.h"
#include "app/window/window_settings.h"
#include "app_fixture.h"
#include "core/text_encoding.h"
#include "tests/file_size_limit.h"

namespace velsorn::testing {
namespace {

using SettingsTest = AppFolder;

// The state of every control a user can see, one line per property.
std::string Snapshot(TForm1& f) {
    // The window's position belongs to no control, so it is added by hand.
    std::string out = "Left=" + std::to_string(f.Left) + " Top=" + std::to_string(f.Top) + "\n";
    for (const auto& [name, ref] : f.Controls()) {
        // GetProperty gives nothing for a property the control lacks, so one list of names serves
        // every kind of control.
        for (const char* p : {"Text", "Caption", "Checked", "ItemIndex", "Position", "Enabled", "Items"})
            if (auto v = GetProperty(ref, p)) out += name + "." + p + "=" + *v + "\n";
        // The ticks of a check list are a vector of their own, outside the named properties, and
        // need a line each.
        if (auto* l = std::get_if<CheckListBox*>(&ref))
            for (std::size_t i = 0; i < (*l)->checked.size(); ++i)
                out += name + ".Checked[" + std::to_string(i) + "]=" + ((*l)->checked[i] ? "1" : "0") + "\n";
    }
    return out;
}

// Every setting of the file away from its default.
void ChangeEverySetting(TForm1& f) {
    // Both values lie on the screen; a position that cannot be reached would be centred at the
    // next start and would not come back.
    f.Left = 33;
    f.Top = 44;
    Edit* texts[] = {&f.Edit3,      &f.Edit5,      &f.Edit23,     &f.Edit12, &f.Edit4,  &f.Edit6,          &f.Edit38,
                     &f.Edit2,      &f.Edit7,      &f.Edit11,     &f.Edit17, &f.Edit15, &f.Edit19,         &f.Edit20,
                     &f.Edit21,     &f.Edit22,     &f.Edit24,     &f.Edit25, &f.Edit13, &f.Edit18,         &f.Edit27,
                     &f.Edit28,     &f.Edit29,     &f.Edit30,     &f.Edit31, &f.Edit32, &f.Edit33,         &f.Edit34,
                     &f.Edit35,     &f.Edit36,     &f.Edit37,     &f.Edit8,  &f.Edit40, &f.KiseiSiteLayer, &f.KiseiZone,
                     &f.KiseiTimes, &f.KiseiPlane, &f.KiseiGround};
    // Each text carries its control's name, so two keys swapped between writing and reading would
    // show. The added character also tests the encoding.
    for (Edit* e : texts) e->text = e->name + "値";
    f.Edit27.text = "  時刻 レイヤ ";  // blanks at the ends must survive
    // The quotes are part of the value and must not be stripped on reading.
    f.Edit28.text = "\"quoted\"";
    f.RadioGroup1.index = 2;
    // Ticks 1, 4, 7, 10 and 13, so a shift by one place would show.
    for (std::size_t i = 0; i < 14; ++i) f.CheckListBox1.checked[i] = i % 3 == 1;
    f.RadioGroup3.index = 0;
    f.RadioGroup5.index = 2;
    f.RadioGroup6.index = 0;
    TForm1::SetPosition(f.UpDown5, 17);
    // Inverting takes each box away from its default without the test having to know it.
    for (CheckBox* c : {&f.CheckBox8, &f.CheckBox4, &f.CheckBox3, &f.CheckBox5, &f.CheckBox6, &f.CheckBox7,
                        &f.CheckBox9, &f.CheckBox10})
        c->checked = !c->checked;
    f.KiseiClass.index = 3;
    f.KiseiHokkaido.checked = true;
    f.RadioGroup2.index = 2;
    // The click handlers run after the indices are set, so whatever depends on them is up to date
    // when the snapshot is taken. Loading must reach the same state: index 2 here is also what
    // RadioGroup4 shows in the second form.
    f.RadioGroup2Click();
    f.RadioGroup1Click();
}

TEST_F(SettingsTest, SettingsWrittenAtExitComeBackAtTheNextStart) {
    TForm1& first = Start();
    ChangeEverySetting(first);
    // Taken before FormDestroy, which writes the file and returns an error text, empty on success.
    const std::string before = Snapshot(first);
    ASSERT_EQ(first.FormDestroy(), "");
    ASSERT_TRUE(std::filesystem::exists(root / "config" / "velsorn" / "velsorn.ini"));

    TForm1& second = Start();
    EXPECT_EQ(Snapshot(second), before);
    EXPECT_EQ(second.Edit27.text, "  時刻 レイヤ ");
    EXPECT_EQ(second.Edit28.text, "\"quoted\"");
    EXPECT_EQ(second.RadioGroup4.index, 2);
    // The declination is neither a control, and so missing from the snapshot, nor a key in the
    // file. It has to be derived again from the settings read.
    EXPECT_DOUBLE_EQ(second.Sun.Declination, first.Sun.Declination);
    EXPECT_TRUE(LastUi().messages.empty());
}

TEST_F(SettingsTest, FileHoldsEveryKeyInTheSystemsOrder) {
    TForm1& f = Start();
    ASSERT_EQ(f.FormDestroy(), "");
    std::vector<std::string> keys;
    std::istringstream text(ReadFile(f.SettingsFile()));
    // Section lines are kept whole and key lines are cut at the equals sign. The sections are
    // needed to tell repeated names apart, such as takasa under both [Common] and [Tokutei].
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) keys.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
    std::vector<std::string> want = {"[Form]", "Left",     "Top",    "[Common]", "ido1",    "ido2",
                                     "ido3",   "makita",   "takasa", "takasa2",  "kisetsu", "[Tokutei]",
                                     "takasa", "[Jikoku]", "kaishi", "owari",    "kankaku", "[Touji]"};
    for (int i = 0; i < 14; ++i) want.push_back("chk" + std::to_string(i));
    for (const char* k :
         {"kankaku",  "kankaku2", "kankaku3", "tyokusen", "tyokuchk", "[Nini]",  "kankaku",  "[Hekimen]", "senjou",
          "[Tenku]",  "Takasa",   "Menseki",  "Hankei",   "Kyuseki",  "Syakudo", "Moji",     "tateiti",   "HankeiB",
          "KyusekiB", "MojiB",    "tateitiB", "NextRow",  "MemoriB",  "HatchB",  "Memori",   "Hatch",     "IkkatsuA",
          "IkkatsuB", "Kaiten",   "[Layer]",  "Jikoku",   "Touji",    "Hekimen", "Hwaku",    "Htouji",    "Nini",
          "Tenku",    "Tmemori",  "Thatch",   "Tsansya",  "Ttateiti", "[Kisei]", "Shikichi", "Youto",     "Shurui",
          "Jikan",    "Takasa",   "Hokkaido", "Kouteisa"})
        want.push_back(k);
    // Comparing the whole list catches a missing key, an extra one and a changed order alike.
    EXPECT_EQ(keys, want);

    const IniFile ini = IniFile::Parse(ReadFile(f.SettingsFile()));
    // The key and its default value are spelled differently, Htouji and SORN_HTOJI, and both
    // spellings must stay as they are.
    EXPECT_EQ(ini.Get("Layer", "Htouji"), "SORN_HTOJI");
    EXPECT_EQ(ini.Get("Touji", "chk13"), "1");
    EXPECT_EQ(ini.Get("Touji", "tyokusen"), "4");
    EXPECT_EQ(ini.Get("Common", "makita"), "90.0");
}

TEST_F(SettingsTest, NiniSectionIsWrittenButNeverRead) {
    WriteFile(root / "bin" / "velsorn.ini", "[Nini]\nkankaku=2\n[Touji]\nkankaku2=0\n");
    TForm1& f = Start();
    EXPECT_EQ(f.RadioGroup3.index, 1);  // from the default, not from [Nini]
    EXPECT_EQ(f.RadioGroup5.index, 0);

    // One control feeds two sections: RadioGroup3 is written as kankaku under [Nini] and under
    // [Touji], though only the latter is read.
    f.RadioGroup3.index = 0;
    ASSERT_EQ(f.FormDestroy(), "");
    const IniFile ini = IniFile::Parse(ReadFile(f.SettingsFile()));
    EXPECT_EQ(ini.Get("Nini", "kankaku"), "0");
    EXPECT_EQ(ini.Get("Touji", "kankaku"), "0");
}

TEST_F(SettingsTest, WallEqualTimeLayerUsesTheHtoujiKey) {
    // The spelling Htoji, tempting because the default value has it, is an unknown key, so the
    // default stays.
    WriteFile(root / "bin" / "velsorn.ini", "[Layer]\nHtoji=WRONG\nJikoku=MY_HOURS\n");
    TForm1& f = Start();
    EXPECT_EQ(f.Edit31.text, "SORN_HTOJI");
    EXPECT_EQ(f.Edit27.text, "MY_HOURS");
    forms.clear();
    // Section and key names match in any letter case, and bare blanks around a value are dropped.
    WriteFile(root / "bin" / "velsorn.ini", "[layer]\nHTOUJI= WALL_EQ \n");
    EXPECT_EQ(Start().Edit31.text, "WALL_EQ");
}

TEST_F(SettingsTest, BadValuesTakeTheirDefaults) {
    // Each bad entry falls back by itself and its neighbours still count: Left=abc is centred
    // while Top=12 is kept, and " 2 " is read as 2 although kankaku before it is out of range.
    WriteFile(root / "bin" / "velsorn.ini",
              "garbage line\n\x01\x02\xff\n[Form]\nLeft=abc\nTop=12\n[Common]\nkisetsu=7\n"
              "[Touji]\nchk0=0\nchk1=x\nchk2=5\nchk3=-1\nkankaku=-1\nkankaku2= 2 \ntyokusen=99\n"
              "tyokuchk=\n[Tenku]\nMenseki=1.5\nNextRow=1\n[Hekimen\nsenjou=0\n");
    TForm1& f = Start();
    EXPECT_EQ(f.Left, (1920 - f.Width) / 2);
    EXPECT_EQ(f.Top, 12);
    EXPECT_EQ(f.RadioGroup1.index, 0);
    EXPECT_FALSE(f.CheckListBox1.checked[0]);
    EXPECT_TRUE(f.CheckListBox1.checked[1]);
    EXPECT_TRUE(f.CheckListBox1.checked[2]);
    EXPECT_TRUE(f.CheckListBox1.checked[3]);
    EXPECT_EQ(f.RadioGroup3.index, 1);
    EXPECT_EQ(f.RadioGroup5.index, 2);
    // 99 is out of range, so the default 4 comes back, in the position and in the text that shows
    // it.
    EXPECT_EQ(f.UpDown5.position, 4);
    EXPECT_EQ(f.Edit9.text, "4");
    EXPECT_TRUE(f.CheckBox8.checked);
    EXPECT_EQ(f.RadioGroup2.index, 0);
    // The header "[Hekimen" is not closed and opens no section, so the senjou=0 after it does not
    // reach this box.
    EXPECT_TRUE(f.CheckBox9.checked);
    EXPECT_TRUE(LastUi().messages.empty());
}

TEST_F(SettingsTest, StoredPositionOffTheScreenIsCentred) {
    // The last two would overflow a sum in int and wrap into a reachable place.
    for (const char* text :
         {"[Form]\nLeft=5000\nTop=-400\n", "[Form]\nLeft=2147483647\nTop=10\n", "[Form]\nLeft=10\nTop=-2147483648\n"}) {
        SCOPED_TRACE(text);
        WriteFile(root / "bin" / "velsorn.ini", text);
        TForm1& f = Start();
        // One coordinate out of reach centres both: the second text has a usable Top=10, yet it is
        // not kept. This differs from a value that cannot be read, which is replaced alone.
        EXPECT_EQ(f.Left, (1920 - f.Width) / 2);
        EXPECT_EQ(f.Top, (1080 - f.Height) / 2);
    }
}

TEST_F(SettingsTest, LatitudeBeyondAPoleInTheFileTakesTheDefault) {
    WriteFile(root / "bin" / "velsorn.ini", "[Common]\nido1=999\nido2=30\n");
    TForm1& f = Start();
    EXPECT_EQ(f.Edit3.text, "36");
    // Degrees and minutes fall back together. The 30 is valid by itself but belongs to a refused
    // latitude, and keeping it would give 36 degrees 30 minutes, which nobody entered.
    EXPECT_EQ(f.Edit5.text, "0");
}

// A full disk: writes past a size limit fail as they would with no space left. The settings
// file must keep its old text whole, and no temporary file may stay beside it.
TEST_F(SettingsTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
    const std::filesystem::path file = root / "full" / "velsorn.ini";
    std::filesystem::create_directories(file.parent_path());
    const std::string old_text = "[Form]\nLeft=1\n";
    WriteFile(file, old_text);
    IniFile ini;
    // Each line takes at least 46 bytes, so the text is over 9000 bytes, well past the limit of
    // 1000 set below.
    for (int i = 0; i < 200; ++i) ini.WriteString("Common", "key" + std::to_string(i), std::string(40, 'v'));
    std::string error;
    {
        // The limit lasts only for this block. It must be gone before the second save, which has
        // to succeed.
        FileSizeLimit limit(1000);
        error = SaveIniFile(file, ini);
    }
    EXPECT_NE(error, "");
    EXPECT_NE(error.find("large"), std::string::npos) << error;  // the system's reason, EFBIG
    EXPECT_EQ(ReadFile(file), old_text);
    // The folder holds a single entry, the old file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    // The same data saves once the limit is lifted, so the failure came from the limit and not
    // from the contents.
    EXPECT_EQ(SaveIniFile(file, ini), "");
    EXPECT_EQ(ReadFile(file), ini.Text());
}

// Parsing, writing and parsing again gives the same text, whatever CRs stray in the file.
TEST(IniFileText, IsStableForStrayCarriageReturns) {
    for (const char* text : {"[A]\nk=v\r\r\n", "[A]\r\r\nk=v\r", "x\r\r\n[A]\nk=\r\n", "[A]\nk=a\rb\n",
                             "\r\n\r\r\n[A\r]\r\nk\r=v\r\n", "[A]\rk=v\r\r"}) {
        // The first pass may tidy the text, so the input itself is not compared. From then on
        // nothing may change, or each run would alter the file a little more.
        const std::string once = IniFile::Parse(text).Text();
        EXPECT_EQ(IniFile::Parse(once).Text(), once) << ::testing::PrintToString(std::string(text));
    }
}

TEST_F(SettingsTest, AreaTargetFromTheFileEnablesTheTables) {
    WriteFile(root / "bin" / "velsorn.ini", "[Tenku]\nMenseki=1\nKyuseki=0\n");
    TForm1& f = Start();
    EXPECT_EQ(f.RadioGroup4.index, 1);
    // Whether the box can be used follows from the area target, Menseki=1, while its tick comes
    // from Kyuseki=0. The two must not be mixed up on loading.
    EXPECT_TRUE(f.CheckBox3.enabled);
    EXPECT_FALSE(f.CheckBox3.checked);
}

TEST_F(SettingsTest, RewritingKeepsWhatTheProgramDoesNotKnow) {
    WriteFile(root / "bin" / "velsorn.ini", "; my notes\n[Extra]\nfoo=bar\n\n[Layer]\nJikoku=X\n");
    TForm1& f = Start();
    f.Edit27.text = "Y";
    ASSERT_EQ(f.FormDestroy(), "");
    const std::string text = ReadFile(f.SettingsFile());
    // Comments, foreign sections and their order at the head of the file must survive word for
    // word; rfind at position 0 tests the beginning of the text.
    EXPECT_EQ(text.rfind("; my notes\n[Extra]\nfoo=bar\n", 0), 0u) << text;
    const IniFile ini = IniFile::Parse(text);
    EXPECT_EQ(ini.Get("Layer", "Jikoku"), "Y");
    // The value is replaced in place. A second Jikoku line added beside the old one could still
    // satisfy the check above.
    EXPECT_EQ(text.find("Jikoku=X"), std::string::npos);
}

TEST_F(SettingsTest, ShiftJisFileFromWindowsIsRead) {
    // The file is written in code page 932, so the reader has to recognise bytes that are not
    // UTF-8 and convert them.
    WriteFile(root / "bin" / "velsorn.ini", Utf8ToCodePage("[Layer]\nJikoku=日影時刻\n", "ANSI_932"));
    EXPECT_EQ(Start().Edit27.text, "日影時刻");
}

TEST_F(SettingsTest, FileThatCannotBeWrittenIsReported) {
    // A folder in the file's place can be neither read nor replaced.
    std::filesystem::create_directories(root / "bin" / "velsorn.ini");
    TForm1& f = Start();
    ASSERT_EQ(LastUi().messages.size(), 1u);  // the unreadable file at start
    // The failure is reported three ways: as the return value, as a message to the user and in the
    // printed output.
    const std::string error = f.FormDestroy();
    EXPECT_NE(error, "");
    ASSERT_EQ(LastUi().messages.size(), 2u);
    EXPECT_EQ(LastUi().messages[1].caption, "VELSORN 2011");
    EXPECT_NE(LastUi().messages[1].text.find("velsorn.ini"), std::string::npos);
    EXPECT_NE(printed.str().find("message: VELSORN 2011: 設定ファイルを保存できません．"), std::string::npos);
}

TEST_F(SettingsTest, FilePlaceFollowsTheProgramFolderThenTheUserFolder) {
    // A writable program folder (a build tree) is not where a new file goes.
    EXPECT_EQ(SettingsFilePath(paths), root / "config" / "velsorn" / "velsorn.ini");
    // A file already beside the program is the program's own.
    WriteFile(root / "bin" / "velsorn.ini", "");
    // Mere existence decides, since the file is empty here.
    EXPECT_EQ(SettingsFilePath(paths), root / "bin" / "velsorn.ini");
    std::filesystem::remove(root / "bin" / "velsorn.ini");
    // Without any per-user folder the program's folder is the only place.
    AppPaths homeless = paths;
    // Both variables must be empty, because HOME alone still gives a per-user folder, as shown
    // further down.
    homeless.env.xdg_config_home = homeless.env.home = "";
    EXPECT_EQ(SettingsFilePath(homeless), root / "bin" / "velsorn.ini");

    // Elsewhere too the file goes to $XDG_CONFIG_HOME/velsorn.
    AppPaths elsewhere = paths;
    elsewhere.executable = root / "missing" / "folder" / "velsorn";
    EXPECT_EQ(SettingsFilePath(elsewhere), root / "config" / "velsorn" / "velsorn.ini");
    elsewhere.env.xdg_config_home = "";
    EXPECT_EQ(SettingsFilePath(elsewhere), root / "home" / ".config" / "velsorn" / "velsorn.ini");
    // A relative path would depend on the folder the program was started from, so it is treated as
    // if it were not set.
    elsewhere.env.xdg_config_home = "relative/dir";
    EXPECT_EQ(SettingsFilePath(elsewhere), root / "home" / ".config" / "velsorn" / "velsorn.ini");

    // The user folder is created when the file is first written.
    paths = elsewhere;
    TForm1& f = Start();
    ASSERT_EQ(f.FormDestroy(), "");
    EXPECT_TRUE(std::filesystem::exists(root / "home" / ".config" / "velsorn" / "velsorn.ini"));
}

TEST_F(SettingsTest, LinkedSettingsFileIsRewrittenWhereItLives) {
    WriteFile(root / "dotfiles" / "velsorn.ini", "[Layer]\nJikoku=A\n");
    // The program is pointed at the link, while the text lives in another folder.
    std::filesystem::create_symlink(root / "dotfiles" / "velsorn.ini", root / "bin" / "velsorn.ini");
    TForm1& f = Start();
    EXPECT_EQ(f.Edit27.text, "A");
    f.Edit27.text = "B";
    ASSERT_EQ(f.FormDestroy(), "");
    // Replacing the file by renaming a new one over it would turn the link into a plain file, so
    // the link has to be followed before writing.
    EXPECT_TRUE(std::filesystem::is_symlink(root / "bin" / "velsorn.ini"));
    EXPECT_EQ(IniFile::Parse(ReadFile(root / "dotfiles" / "velsorn.ini")).Get("Layer", "Jikoku"), "B");
}

TEST_F(SettingsTest, ExecutableExtensionIsReplaced) {
    paths.executable = root / "bin" / "Velsorn.exe";
    // Only the extension changes, and the capital letter of the program's name is kept.
    EXPECT_EQ(SettingsFilePath(paths).filename(), "Velsorn.ini");
    // The running test program names itself.
    EXPECT_EQ(AppPaths::ForThisProcess(nullptr).executable.filename(), "app_tests");
}

}  // namespace
}  // namespace velsorn::testing
