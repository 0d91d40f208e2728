// The main window's controls in their first-start state, its start-up and shut-down, and the
// handlers of its own controls.
#include "app/window/form.h"

#include <algorithm>

#include "app/settings/city_list.h"
#include "app/settings/ini_file.h"
#include "app/window/window_settings.h"

namespace velsorn {
namespace {

// Three radio groups share this list (RadioGroup3, RadioGroup5 and RadioGroup6), and
// ReadSiteInputs hands on only the chosen index, so a change of order changes what a step index
// means. Each group opens at index 1, which is 30秒.
const std::vector<std::string> kEvalSteps = {"10秒", "30秒", "60秒"};

}  // namespace

// Fills in the name and page of a control and registers it by address in both the ordered list and
// the name map. The control itself is not copied, so it has to live as long as the form's lists
// do. The page is the 0-based position in PageControl1.pages; controls outside the tabs pass -1.
template <class T>
T& TForm1::Add(T& control, const std::string& name, int page) {
    control.name = name;
    control.page = page;
    controls_.emplace_back(name, ControlRef(&control));
    // A name used twice keeps both entries in controls_, but here the later control replaces the
    // earlier one, so a lookup by name finds only the last.
    by_name_[name] = ControlRef(&control);
    return control;
}
// The kinds that controls built in other files of the window take.
template Edit& TForm1::Add(Edit&, const std::string&, int);
// The template's body is in this source file alone, so a control kind that another file adds needs
// its own instantiation here, or the program fails to link.
template Label& TForm1::Add(Label&, const std::string&, int);
template Button& TForm1::Add(Button&, const std::string&, int);
template CheckBox& TForm1::Add(CheckBox&, const std::string&, int);
template ComboBox& TForm1::Add(ComboBox&, const std::string&, int);

// Leaves the controls at their built-in defaults; the city list and the saved settings are loaded
// later, in FormCreate. The path is worked out from the member paths_, because the parameter has
// already been moved from.
TForm1::TForm1(UserInterface& ui, AppPaths paths) : ui_(ui), paths_(std::move(paths)) {
    settings_file_ = SettingsFilePath(paths_);
    // Outline holds the address of a member, as the control lists and the handlers' captured this
    // also do, so the form has to stay at one place in memory.
    Outline.Progress = &feedback_;
    BuildControls();
}

// Builds the tabs in order through small helpers that register a control with Add and then set its
// first values. A spinner has to follow the edit it is tied to, since it writes its position into
// that edit and a later edit() call would overwrite the text.
void TForm1::BuildControls() {
    const auto edit = [this](Edit& e, const std::string& name, int page, const std::string& text,
                             const std::string& label = "", const std::string& unit = "") {
        Add(e, name, page);
        e.text = text;
        e.label = label;
        e.unit = unit;
    };
    const auto button = [this](Button& b, const std::string& name, int page, const std::string& caption,
                               const std::string& hint = "") {
        Add(b, name, page);
        b.caption = caption;
        b.hint = hint;
    };
    const auto check = [this](CheckBox& c, const std::string& name, int page, const std::string& caption, bool checked,
                              const std::string& hint = "") {
        Add(c, name, page);
        c.caption = caption;
        c.checked = checked;
        c.hint = hint;
    };
    const auto radio = [this](RadioGroup& g, const std::string& name, int page, const std::string& caption,
                              const std::vector<std::string>& items, int index, int columns) {
        Add(g, name, page);
        g.caption = caption;
        g.items = items;
        g.index = index;
        g.columns = columns;
    };
    const auto spinner = [this](UpDown& u, const std::string& name, int page, int min, int max, int position,
                                Edit* associate) {
        // The range and the associate are set before SetPosition, which clamps to that range and
        // writes the associate's text.
        Add(u, name, page);
        u.min = min;
        u.max = max;
        u.associate = associate;
        SetPosition(u, position);
    };
    const auto label = [this](Label& l, const std::string& name, int page) { Add(l, name, page); };
    // First texts come from a default-constructed SiteInputs, the same struct ReadSiteInputs
    // fills, so those defaults are kept in one place.
    const SiteInputs defaults;

    Add(PageControl1, "PageControl1", -1);
    // The order here gives the page numbers used below: 0 is 時刻, 4 is 天空２ and 7 is 日影規制. Inserting
    // a tab in the middle means renumbering every control after it.
    PageControl1.pages = {{"TabSheet1", " 時刻"},  {"TabSheet2", "等時間"},  {"TabSheet3", "特定点"},
                          {"TabSheet4", "天空１"}, {"TabSheet5", "天空２"},  {"TabSheet6", " 設定１"},
                          {"TabSheet7", "設定２"}, {"TabSheet8", "日影規制"}};
    PageControl1.active_page = 0;

    // Tab " 時刻"
    Add(ComboBox1, "ComboBox1", 0);
    // This is a prompt shown in the box, not one of the entries in items.
    ComboBox1.text = "都市参照";
    ComboBox1.hint = "主要都市の緯度を採用";
    // FormCreate passes this same list to the loader when the user has a city file; without one
    // the built-in cities stay.
    ComboBox1.items = BuiltInCities();
    ComboBox1.drop_down_count = 16;
    edit(Edit3, "Edit3", 0, defaults.Edit3, "緯度", "度");
    edit(Edit5, "Edit5", 0, defaults.Edit5, "", "分");
    edit(Edit23, "Edit23", 0, defaults.Edit23, "", "秒");
    edit(Edit12, "Edit12", 0, defaults.Edit12, "真北");
    button(SpeedButton1, "SpeedButton1", 0, "...", "２点指示で真北を設定");
    radio(RadioGroup1, "RadioGroup1", 0, "", {"冬至", "秋春", "夏至"}, 0, 3);
    edit(Edit2, "Edit2", 0, defaults.Edit2, "時刻");
    edit(Edit7, "Edit7", 0, defaults.Edit7, "～", "時");
    edit(Edit11, "Edit11", 0, defaults.Edit11, "間隔", "時間");
    edit(Edit4, "Edit4", 0, defaults.Edit4, "測定面の高さ", "ﾒｰﾄﾙ");
    Add(Image2, "Image2", 0);
    Image2.width = Image2.height = 148;
    Image2.group = "Panel1";
    // The buffer holds one value per pixel, 148 × 148 = 21904, so its size has to change together
    // with the width and height above.
    Image2.pixels.assign(148 * 148, 0xFF000000u);
    // No edit shows this position. Starting at 500 in a range of 0 to 1000 leaves equal room to
    // turn either way.
    spinner(UpDown3, "UpDown3", 0, 0, 1000, 500, nullptr);
    UpDown3.horizontal = true;
    UpDown3.hint = "左右に回転";
    spinner(UpDown4, "UpDown4", 0, 0, 1000, 500, nullptr);
    UpDown4.horizontal = true;
    UpDown4.hint = "上下に回転";
    check(CheckBox1, "CheckBox1", 0, "直下", true, "仮想の直下線分を表示");
    button(SpeedButton2, "SpeedButton2", 0, "", "表示中のイメージを描画");
    button(Button2, "Button2", 0, "取得", "建物の図形を選択（右クリックで前回取得した建物）");
    button(Button17, "Button17", 0, "ｱﾆﾒ", "時間ごとの日影線を表示");
    button(Button3, "Button3", 0, "時刻", "時刻日影図を作成");
    button(Button10, "Button10", 0, "中止", "アニメ、時刻日影の描画を中止");
    Button17.enabled = Button3.enabled = Button10.enabled = false;
    label(BuildingLabel, "BuildingLabel", 0);
    BuildingLabel.caption = BuildingSourceText();

    // Tab "等時間"
    Add(CheckListBox1, "CheckListBox1", 1);
    CheckListBox1.group = "等時間日影図";
    CheckListBox1.columns = 2;
    CheckListBox1.items = {"1.5Hr", "2.0Hr", "2.5Hr", "3.0Hr", "3.5Hr", "4.0Hr", "4.5Hr",
                           "5.0Hr", "5.5Hr", "6.0Hr", "6.5Hr", "7.0Hr", "7.5Hr", "8.0Hr"};
    // The ticks run parallel to items, one per duration, and are matched by index alone: index 0
    // is 1.5Hr, index 1 is 2.0Hr, index 13 is 8.0Hr. Sizing from items keeps the two in step when
    // a duration is added.
    CheckListBox1.checked.assign(CheckListBox1.items.size(), true);
    radio(RadioGroup5, "RadioGroup5", 1, "評価時間", kEvalSteps, 1, 1);
    RadioGroup5.group = "等時間日影図";
    label(Label22, "Label22", 1);
    label(Label2, "Label2", 1);
    button(Button6, "Button6", 1, "等時間日影", "等時間日影図を作成");
    button(Button5, "Button5", 1, "壁面/壁面等時間", "壁面線分を選択");
    button(Button7, "Button7", 1, "中止");
    Button6.enabled = Button5.enabled = Button7.enabled = false;
    check(CheckBox4, "CheckBox4", 1, "壁線上に描く", true);
    CheckBox4.group = "壁面/壁面等時間";
    radio(RadioGroup6, "RadioGroup6", 1, "評価時間", kEvalSteps, 1, 1);
    RadioGroup6.group = "壁面/壁面等時間";
    label(Label24, "Label24", 1);
    label(Label26, "Label26", 1);
    Label22.group = Label2.group = Button6.group = Button7.group = "等時間日影図";
    Label24.group = Label26.group = Button5.group = "壁面/壁面等時間";

    // Tab "特定点"
    button(Button21, "Button21", 2, "特定点連続指示", "特定点を連続で指示");
    button(Button22, "Button22", 2, "特定点一括取得", "複数の特定点のマーク（円、番号）を一括で選択");
    edit(Edit41, "Edit41", 2, "1", "番号修正");
    edit(Edit6, "Edit6", 2, defaults.Edit6, "測定面の高さ", "ﾒｰﾄﾙ");
    radio(RadioGroup3, "RadioGroup3", 2, "", kEvalSteps, 1, 1);
    Add(StringGrid2, "StringGrid2", 2);
    StringGrid2.hint = "右クリックで順位反転";
    StringGrid2.popup_menu = "PopupMenu1";
    // The count has to agree with the eleven headers and widths that SetGridHeaders writes.
    StringGrid2.SetColCount(11);
    button(Button15, "Button15", 2, "作成");
    button(Button23, "Button23", 2, "再計算");
    button(Button4, "Button4", 2, "特定点", "特定点を指示");
    Button4.enabled = Button4.visible = false;

    // Tab "天空１"
    edit(Edit19, "Edit19", 3, defaults.Edit19, "図面の尺度");
    button(SpeedButton8, "SpeedButton8", 3, "...", "DIMSCALEを取得");
    edit(Edit17, "Edit17", 3, defaults.Edit17, "測定面高さ", "ﾒｰﾄﾙ");
    // RadioGroup4 on the next tab offers the same three choices in the same order, because the two
    // groups copy each other's index.
    radio(RadioGroup2, "RadioGroup2", 3, "求積対象", {"AREA", "計画建物", "適合建物"}, 0, 3);
    check(CheckBox10, "CheckBox10", 3, "天空図回転", true, "方位に合わせて天空図を回転");
    check(CheckBox3, "CheckBox3", 3, "求積表", true);
    check(CheckBox5, "CheckBox5", 3, "位置表", true);
    edit(Edit16, "Edit16", 3, "1", "測定点No.");
    Edit16.read_only = true;
    spinner(UpDown2, "UpDown2", 3, 1, 9999, 1, &Edit16);
    edit(Edit15, "Edit15", 3, defaults.Edit15, "半径", "(図寸)");
    edit(Edit13, "Edit13", 3, defaults.Edit13, "目盛", "（度）");
    edit(Edit20, "Edit20", 3, defaults.Edit20, "文字");
    edit(Edit18, "Edit18", 3, defaults.Edit18, "ﾊｯﾁ");
    edit(Edit8, "Edit8", 3, defaults.Edit8, "一括作図のXピッチ");
    // The group name ends in a blank, and Button8 further down repeats the same literal; the
    // strings have to stay identical for the button to carry the same group.
    for (Control* c : std::initializer_list<Control*>{&CheckBox3, &CheckBox5, &Edit16, &UpDown2, &Edit15, &Edit13,
                                                      &Edit20, &Edit18, &Edit8})
        c->group = "type A ";
    check(CheckBox6, "CheckBox6", 3, "求積表", true);
    check(CheckBox7, "CheckBox7", 3, "位置表", true);
    edit(Edit14, "Edit14", 3, "1", "測定点No.");
    spinner(UpDown6, "UpDown6", 3, 1, 9999, 1, &Edit14);
    edit(Edit21, "Edit21", 3, defaults.Edit21, "半径", "(図寸)");
    edit(Edit24, "Edit24", 3, defaults.Edit24, "目盛", "（度）");
    edit(Edit22, "Edit22", 3, defaults.Edit22, "文字");
    edit(Edit25, "Edit25", 3, defaults.Edit25, "ﾊｯﾁ");
    edit(Edit40, "Edit40", 3, defaults.Edit40, "一括作図のXピッチ");
    for (Control* c : std::initializer_list<Control*>{&CheckBox6, &CheckBox7, &Edit14, &UpDown6, &Edit21, &Edit24,
                                                      &Edit22, &Edit25, &Edit40})
        c->group = "type B ";
    button(Button8, "Button8", 3, "測定点指示", "測定位置を指示");
    button(Button11, "Button11", 3, "測定点指示", "測定位置を指示");
    Button8.group = "type A ";
    Button11.group = "type B ";

    // Tab "天空２"
    button(Button12, "Button12", 4, "測定点連続指示", "測定点の座標を連続で指示");
    button(Button16, "Button16", 4, "測定点一括取得", "複数の測定点のマーク（円と文字）を選択");
    edit(Edit10, "Edit10", 4, "1", "番号修正");
    edit(Edit26, "Edit26", 4, "0", "高さ修正", "ﾒｰﾄﾙ");
    radio(RadioGroup4, "RadioGroup4", 4, "", {"AREA", "計画", "適合"}, 0, 3);
    Add(StringGrid1, "StringGrid1", 4);
    StringGrid1.hint = "右クリックで順位反転";
    StringGrid1.popup_menu = "PopupMenu1";
    // Seven columns, matching the headers and widths in SetGridHeaders.
    StringGrid1.SetColCount(7);
    button(Button13, "Button13", 4, "作図(A)");
    button(Button14, "Button14", 4, "作図(B)");
    check(CheckBox9, "CheckBox9", 4, "↓", false);
    button(Button18, "Button18", 4, "一括(A)");
    button(Button24, "Button24", 4, "一括(B)");
    button(Button9, "Button9", 4, "再計算", "天空率の計算だけを行います");
    // Beyond the original window: a conforming building for 再計算 to compare the planned one with.
    button(AcquireConforming, "AcquireConforming", 4, "適合建物取得", "比較する適合建物の図形を選択");
    button(ClearConforming, "ClearConforming", 4, "適合建物解除", "適合建物との比較をやめる");
    ClearConforming.enabled = false;
    label(ConformingLabel, "ConformingLabel", 4);
    ConformingLabel.caption = "適合建物なし";
    for (Control* c : std::initializer_list<Control*>{&AcquireConforming, &ClearConforming, &ConformingLabel})
        c->group = "適合建物との比較";

    // Tab " 設定１"
    const std::pair<Edit*, const char*> layers[] = {{&Edit27, "時刻"},   {&Edit28, "等時間"}, {&Edit29, "壁面"},
                                                    {&Edit30, "(枠)"},   {&Edit31, "(等時)"}, {&Edit32, "特定点"},
                                                    {&Edit33, "天空図"}, {&Edit34, "(目盛)"}, {&Edit35, "(ﾊｯﾁ)"},
                                                    {&Edit36, "(三斜)"}, {&Edit37, "(位置)"}};
    // The control names are computed, so the table has to stay in numeric order without gaps: i =
    // 0 gives Edit27 and i = 10 gives Edit37. The same index picks the default layer name, and
    // ReadSiteInputs reads the edits back in this order.
    for (std::size_t i = 0; i < std::size(layers); ++i)
        edit(*layers[i].first, "Edit" + std::to_string(27 + i), 5, defaults.layers[i], layers[i].second);
    edit(Edit38, "Edit38", 5, defaults.Edit38, "文字高さ", "(実寸)");
    Edit38.group = "共通";
    check(CheckBox8, "CheckBox8", 5, "ｽﾑｰｼﾞﾝｸﾞ係数", true);
    CheckBox8.group = "等時間・壁面等時間";
    edit(Edit9, "Edit9", 5, "4");
    Edit9.read_only = true;
    // Edit9 is read-only, so its number is set through this spinner and stays within 2 to 20.
    spinner(UpDown5, "UpDown5", 5, 2, 20, 4, &Edit9);
    Edit9.group = UpDown5.group = "等時間・壁面等時間";

    // Tab "設定２"
    check(CheckBox2, "CheckBox2", 6, "評価時間を 1/10 に", false);
    CheckBox2.group = "等時間";
    button(Button20, "Button20", 6, "境界線作成", "敷地の線分を選択");
    button(Button19, "Button19", 6, "線分化");
    button(Button1, "Button1", 6, "輪郭作成");
    edit(Edit1, "Edit1", 6, "5", "ﾘﾄﾗｲ");
    spinner(UpDown1, "UpDown1", 6, 1, 10, 5, &Edit1);
    edit(Edit39, "Edit39", 6, "1", "日影時間");
    spinner(UpDown8, "UpDown8", 6, 1, 7, 1, &Edit39);
    Edit39.visible = UpDown8.visible = false;

    // Tab "日影規制"
    edit(KiseiSiteLayer, "KiseiSiteLayer", 7, "SITE", "敷地の画層");
    button(KiseiReadSite, "KiseiReadSite", 7, "敷地取得", "敷地の画層の閉じた外形を辺に分ける");
    label(KiseiEdges, "KiseiEdges", 7);
    edit(KiseiEdgeNumber, "KiseiEdgeNumber", 7, "1", "辺");
    radio(KiseiEdgeKind, "KiseiEdgeKind", 7, "辺の種類", {"隣地", "道路", "水路", "線路"}, 1, 4);
    edit(KiseiEdgeWidth, "KiseiEdgeWidth", 7, "6", "幅員", "m");
    button(KiseiSetEdge, "KiseiSetEdge", 7, "辺に設定");
    button(KiseiPickEdge, "KiseiPickEdge", 7, "辺を指示", "図面で敷地の辺を指示");
    for (Control* c : std::initializer_list<Control*>{&KiseiEdgeNumber, &KiseiEdgeKind, &KiseiEdgeWidth, &KiseiSetEdge,
                                                      &KiseiPickEdge})
        c->group = "道路・水路・線路";
    edit(KiseiZone, "KiseiZone", 7, "", "用途地域");
    // The opening choice, index 1, is (2) 4h/2.5h, and the times edit below starts with the same
    // pair, 4,2.5.
    radio(KiseiClass, "KiseiClass", 7, "規制", {"(1) 3h/2h", "(2) 4h/2.5h", "(3) 5h/3h", "時間指定"}, 1, 2);
    edit(KiseiTimes, "KiseiTimes", 7, "4,2.5", "t1,t2", "時間");
    edit(KiseiPlane, "KiseiPlane", 7, "4", "測定面", "m");
    check(KiseiHokkaido, "KiseiHokkaido", 7, "北海道 (9～15時)", false);
    edit(KiseiGround, "KiseiGround", 7, "0", "高低差", "m");
    button(KiseiRun, "KiseiRun", 7, "規制チェック", "5m・10mラインでの日影時間を調べる");
    label(KiseiResult, "KiseiResult", 7);

    InfoLines = {"Velsorn.exe for BricsCAD V10/11", "Build 2010.11.28 Beta", "Linux edition: the Velsorn developers"};

    Add(ProgressBar1, "ProgressBar1", -1);

    // One menu serves both grids, which refer to it by this name in their popup_menu. The entries
    // marked "-" have no handler in the table below.
    PopupMenu1.name = "PopupMenu1";
    PopupMenu1.items = {{"N2", "順位を反転"}, {"N3", "-"}, {"N1", "すべてをクリップボードにコピー"}};
    PopupMenu2.name = "PopupMenu2";
    PopupMenu2.items = {{"N6", "直前に取得した図形を採用"},
                        {"N7", "その１つ前に取得した図形を採用"},
                        {"N8", "-"},
                        {"N9", "取り消し"}};
    // Menus are entered by hand in the same two containers that Add fills, so Find reaches them by
    // name like the other controls.
    for (PopupMenu* m : {&PopupMenu1, &PopupMenu2}) {
        controls_.emplace_back(m->name, ControlRef(m));
        by_name_[m->name] = ControlRef(m);
    }

    // Keys are a control or menu entry name followed by its event, as RunHandler receives them.
    // Twin buttons share one method and pass their own name to tell it which was pressed. The
    // assignment replaces the whole table, so a handler registered before this point would be
    // lost.
    handlers_ = {
        {"ComboBox1Change", [this] { ComboBox1Change(); }},
        {"RadioGroup1Click", [this] { RadioGroup1Click(); }},
        {"RadioGroup2Click", [this] { RadioGroup2Click(); }},
        {"RadioGroup4Click", [this] { RadioGroup4Click(); }},
        {"Button8Click", [this] { Button8Click("Button8"); }},
        {"Button11Click", [this] { Button8Click("Button11"); }},
        {"Button13Click", [this] { Button13Click("Button13"); }},
        {"Button14Click", [this] { Button13Click("Button14"); }},
        {"Button18Click", [this] { Button18Click("Button18"); }},
        {"Button24Click", [this] { Button18Click("Button24"); }},
        {"Button2Click", [this] { Button2Click(); }},
        {"Button2MouseDown", [this] { Button2MouseDown(true); }},
        {"N6Click", [this] { N6Click(); }},
        {"N7Click", [this] { N6Click(); }},
        {"N9Click", [this] { ReuseMenuShown = false; }},
        {"UpDown3Click", [this] { UpDown3Click(true); }},
        {"UpDown4Click", [this] { UpDown4Click(true); }},
        {"CheckBox1Click", [this] { CheckBox1Click(); }},
        {"SpeedButton2Click", [this] { SpeedButton2Click(); }},
        {"SpeedButton1Click", [this] { SpeedButton1Click(); }},
        {"Button3Click", [this] { Button3Click(); }},
        {"Button17Click", [this] { Button17Click(); }},
        {"Button10Click", [this] { Button10Click(); }},
        {"Button6Click", [this] { Button6Click(); }},
        {"Button7Click", [this] { Button7Click(); }},
        {"Button21Click", [this] { Button21Click("Button21"); }},
        {"Button12Click", [this] { Button21Click("Button12"); }},
        {"Button22Click", [this] { Button22Click("Button22"); }},
        {"Button16Click", [this] { Button22Click("Button16"); }},
        {"Button23Click", [this] { Button23Click(); }},
        {"Button15Click", [this] { Button15Click(); }},
        {"Edit41Change", [this] { Edit41Change(); }},
        {"StringGrid2Click", [this] { StringGrid2Click(); }},
        {"Edit6Change", [this] { Edit6Change(); }},
        {"CheckListBox1Click", [this] { CheckListBox1Click(); }},
        {"RadioGroup5Click", [this] { RadioGroup5Click(); }},
        {"PageControl1Change", [this] { PageControl1Change(); }},
        {"Button20Click", [this] { Button20Click(); }},
        {"Button19Click", [this] { Button19Click(); }},
        {"Button1Click", [this] { Button1Click(); }},
        {"Button5Click", [this] { Button5Click(); }},
        {"RadioGroup6Click", [this] { RadioGroup6Click(); }},
        {"Button9Click", [this] { Button9Click(); }},
        {"StringGrid1Click", [this] { StringGrid1Click(); }},
        {"Edit10Change", [this] { Edit10Change(); }},
        {"Edit26Change", [this] { Edit26Change(); }},
        {"N1Click", [this] { N1Click(); }},
        {"N2Click", [this] { N2Click(); }},
        {"SpeedButton8Click", [this] { SpeedButton8Click(); }},
        {"AcquireConformingClick", [this] { AcquireConformingClick(); }},
        {"ClearConformingClick", [this] { ClearConformingClick(); }},
        {"KiseiReadSiteClick", [this] { KiseiReadSiteClick(); }},
        {"KiseiSetEdgeClick", [this] { KiseiSetEdgeClick(); }},
        {"KiseiPickEdgeClick", [this] { KiseiPickEdgeClick(); }},
        {"KiseiRunClick", [this] { KiseiRunClick(); }},
    };
    // Called last, when the handler table is already in place and additions to it are kept.
    BuildSkyCheckControls();
}

// Writes row 0 of both grids, so the list's own rows begin below it. The column counts set in
// BuildControls have to be in place first.
void TForm1::SetGridHeaders() {
    StringGrid1.col_widths = {27, 44, 44, 50, 50, 40, 40};
    // The factor columns carry the names the recalculation gives them (the area methods of
    // RadioGroup4), so the list's headers never change under the user.
    const char* const heads1[] = {"番号", " X座標", " Y座標", " 測定点", " 測定面", " 計画", " 適合"};
    for (int c = 0; c < 7; ++c) StringGrid1.SetCell(c, 0, heads1[c]);

    StringGrid2.default_col_width = 64;
    // All eleven widths are reset first and then the number column is narrowed; in the other order
    // the reset would undo it.
    StringGrid2.col_widths.assign(11, 64);
    StringGrid2.col_widths[0] = 30;
    const char* const heads2[] = {"番号",      " X座標",    " Y座標",    " 測定点",   " 日影時間", " 入時刻 1",
                                  " 出時刻 1", " 入時刻 2", " 出時刻 2", " 入時刻 3", " 出時刻 3"};
    for (int c = 0; c < 11; ++c) StringGrid2.SetCell(c, 0, heads2[c]);
}

// Second stage of start-up, run on a form the constructor has built. Fixed starting values are set
// first, then the settings are read over them, and last the click handlers bring dependent state
// into line. Problems with either file are shown in a message and start-up goes on.
void TForm1::FormCreate() {
    // Only the extension changes, so the path stays beside the program: a program at /opt/app/sorn
    // gives /opt/app/sorn.dxf.
    ExeDxfPath = std::filesystem::path(paths_.executable).replace_extension(".dxf").string();

    const std::filesystem::path cities = FindUserFile(paths_, "sorn_ido.txt");
    if (!cities.empty()) {
        const std::string error = LoadCityListFile(cities, ComboBox1.items);
        if (!error.empty())
            ui_.MessageBox("Form1", kApplicationTitle,
                           "都市リストを読み込めません．\r\n" + cities.string() + "\r\n" + error);
    }

    GB_hyoukaidx = -1;
    GB_toujiidx = -1;
    PageControl1.active_page = 0;

    SetGridHeaders();

    RadioGroup1.index = 0;
    // Needs the tick list BuildControls has already sized; on an empty list this index would be
    // out of range.
    CheckListBox1.checked[0] = true;
    Label22.caption.clear();
    Label2.caption.clear();
    Label24.caption.clear();
    Label26.caption.clear();

    IniFile ini;
    // With no settings path nothing is loaded and ini stays empty, but ReadSettings still runs on
    // it.
    const std::string error = settings_file_.empty() ? "" : LoadIniFile(settings_file_, ini);
    if (!error.empty())
        ui_.MessageBox("Form1", kApplicationTitle,
                       "設定ファイルを読み込めません．\r\n" + settings_file_.string() + "\r\n" + error);
    ReadSettings(*this, ini);

    StayOnTop = true;
    // Assigning an index in code runs no handler, so these two calls make the sun's declination,
    // the twin radio group and the table check boxes follow the settings just read. They have to
    // come after ReadSettings.
    RadioGroup1Click();
    RadioGroup2Click();
}

// Saves the settings at shut-down. The result is empty when the save worked or there is no
// settings path; otherwise it is the same text the user was shown.
std::string TForm1::FormDestroy() {
    if (settings_file_.empty()) return "";
    // Rewriting the file read at start keeps what this program does not know in it.
    IniFile ini;
    LoadIniFile(settings_file_, ini);
    // The window's values go in after the file's, so they win for the keys both have.
    WriteSettings(*this, ini);
    const std::string error = SaveIniFile(settings_file_, ini);
    if (error.empty()) return "";
    const std::string text = "設定ファイルを保存できません．\r\n" + settings_file_.string() + "\r\n" + error;
    ui_.MessageBox("Form1", kApplicationTitle, text);
    return text;
}

// Splits the chosen entry at its marks into degrees, minutes and seconds. An entry such as
// "Name,35°41′22″" puts 35 in Edit3, 41 in Edit5 and 22 in Edit23.
void TForm1::ComboBox1Change() {
    // Typed text that selects no entry leaves the latitude alone.
    if (ComboBox1.index < 0 || ComboBox1.index >= static_cast<int>(ComboBox1.items.size())) return;
    const std::string& entry = ComboBox1.items[ComboBox1.index];
    // Also true for an empty string. Only ASCII blanks and tabs count as empty; a full-width space
    // counts as text.
    const auto trimmed_empty = [](const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; };
    Edit3.text = TextBetween(",", "°", entry);
    // Each part falls back by itself, so an entry with no readable figures gives 36°00′00″.
    if (trimmed_empty(Edit3.text)) Edit3.text = "36";
    Edit5.text = TextBetween("°", "′", entry);
    if (trimmed_empty(Edit5.text)) Edit5.text = "00";
    Edit23.text = TextBetween("′", "″", entry);
    if (trimmed_empty(Edit23.text)) Edit23.text = "00";
}

// Runs on a click and once from FormCreate. The present declination goes in as well, and the
// result replaces it.
void TForm1::RadioGroup1Click() { Sun.Declination = SeasonDeclination(RadioGroup1.index, Sun.Declination); }

// Copies the choice to the twin group on the other sky tab and switches the table boxes. Index 0,
// AREA, turns all four off; 1 and 2 turn them on. Their ticks are left as they were.
void TForm1::RadioGroup2Click() {
    RadioGroup4.index = RadioGroup2.index;
    const bool tables = RadioGroup2.index > 0;
    CheckBox3.enabled = CheckBox6.enabled = CheckBox5.enabled = CheckBox7.enabled = tables;
}

// Passes the choice the other way and lets RadioGroup2Click do the rest. That call writes the same
// index back, which is harmless because plain assignments trigger no handler and so cannot loop.
void TForm1::RadioGroup4Click() {
    RadioGroup2.index = RadioGroup4.index;
    RadioGroup2Click();
}

// An unknown name gives a default-constructed ControlRef instead of an error, so callers have to
// test for it.
ControlRef TForm1::Find(const std::string& name) {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? ControlRef{} : it->second;
}

// The result tells whether the name is known, not whether the handler ran: false means there is no
// such handler.
bool TForm1::RunHandler(const std::string& handler) {
    const auto it = handlers_.find(handler);
    if (it == handlers_.end()) return false;
    // A refusal still returns true, so the caller does not take it for an unknown name.
    if (!MayUseBuildingHere(handler)) return true;
    it->second();
    return true;
}

// Adds a handler or replaces the one of that name. A running handler must not replace itself,
// because the assignment would destroy the function being executed.
void TForm1::RegisterHandler(const std::string& handler, std::function<void()> run) {
    handlers_[handler] = std::move(run);
}

// Keeps the position and the tied edit's text equal. For UpDown5, with its range of 2 to 20,
// asking for 25 stores 20 and writes "20". The minimum must not exceed the maximum, as std::clamp
// requires. The text follows the position here, not the reverse.
void TForm1::SetPosition(UpDown& updown, int position) {
    updown.position = std::clamp(position, updown.min, updown.max);
    if (updown.associate) updown.associate->text = std::to_string(updown.position);
}

// Each control name in kSiteFields has to be registered as an Edit before this is called: an
// unknown name makes at() throw, and a control of another kind makes std::get throw.
Edit& TForm1::FieldEdit(const SiteField& field) { return *std::get<Edit*>(by_name_.at(field.control)); }

const Edit& TForm1::FieldEdit(const SiteField& field) const { return *std::get<Edit*>(by_name_.at(field.control)); }

// Takes a snapshot of the window's inputs. Edit texts are copied as typed, without parsing or
// range checks, and later changes in the window do not reach the returned copy.
SiteInputs TForm1::ReadSiteInputs() const {
    SiteInputs in;
    // Each table entry pairs a control name with a pointer to a SiteInputs member, so a new text
    // field needs an entry there and no new line here.
    for (const SiteField& f : kSiteFields) in.*f.text = FieldEdit(f).text;
    in.season = RadioGroup1.index;
    // The order has to match the layer table in BuildControls, since both are tied to
    // SiteInputs::layers by index alone; swapping two entries would exchange their layer names.
    const Edit* layers[] = {&Edit27, &Edit28, &Edit29, &Edit30, &Edit31, &Edit32,
                            &Edit33, &Edit34, &Edit35, &Edit36, &Edit37};
    for (std::size_t i = 0; i < in.layers.size(); ++i) in.layers[i] = layers[i]->text;
    // Stops at the shorter of the two lists, so durations without a check box keep their
    // SiteInputs default.
    for (std::size_t i = 0; i < in.durations.size() && i < CheckListBox1.checked.size(); ++i)
        in.durations[i] = CheckListBox1.checked[i];
    // These are positions in kEvalSteps, not seconds: 1 stands for 30秒.
    in.step_specific = RadioGroup3.index;
    in.step_equal = RadioGroup5.index;
    in.step_wall = RadioGroup6.index;
    in.smoothing = CheckBox8.checked;
    // Taken from the spinner, not parsed from Edit9, and filled in even when smoothing is
    // unticked.
    in.smoothing_factor = UpDown5.position;
    in.on_wall = CheckBox4.checked;
    // Reading one group is enough, because the click handlers keep RadioGroup4 at the same index.
    in.sky_target = RadioGroup2.index;
    // A disabled box still reports its tick, so these four table flags can be true while
    // sky_target is 0.
    in.table_area_a = CheckBox3.checked;
    in.table_position_a = CheckBox5.checked;
    in.table_area_b = CheckBox6.checked;
    in.table_position_b = CheckBox7.checked;
    in.next_row = CheckBox9.checked;
    in.rotate_map = CheckBox10.checked;
    return in;
}

}  // namespace velsorn
