// The main window as a model: every control with its state, the fields the handlers keep between
// runs, the start-up and shut-down sequences and the handlers. A toolkit shows it; a script drives it.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/settings/settings.h"
#include "app/settings/site_inputs.h"
#include "app/window/controls.h"
#include "app/window/diagram_record.h"
#include "app/window/ui.h"
#include "core/feedback.h"
#include "core/outline.h"
#include "core/point.h"
#include "core/records.h"
#include "host/output.h"
#include "regulation/shadow_check.h"
#include "regulation/site.h"
#include "regulation/sky_check.h"
#include "sky/sky_map.h"
#include "sun/equal_time_grid.h"
#include "sun/point_times.h"
#include "sun/sun.h"

namespace velsorn {

// A control found by name; monostate when there is none of that name.
using ControlRef = std::variant<std::monostate, Edit*, Label*, Button*, CheckBox*, RadioGroup*, ComboBox*,
                                CheckListBox*, UpDown*, StringGrid*, ProgressBar*, Image*, PageControl*, PopupMenu*>;

enum class WindowState { Normal, Minimized };

inline constexpr char16_t kKeyBackspace = 8;
inline constexpr char16_t kKeyEnter = 13;

class TForm1 {
public:
    static constexpr const char* kCaption = "VELSORN 2011 Ver.2010.11.28 Beta";
    static constexpr int kClientWidth = 336, kClientHeight = 261;
    // The outer size adds a single-border frame with a caption bar.
    static constexpr int kWidth = kClientWidth + 16, kHeight = kClientHeight + 39;

    // Builds every control in its first-start state; nothing is read until FormCreate.
    TForm1(UserInterface& ui, AppPaths paths);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Start-up: tables, city list, grid headers, settings file, season and area-target handlers.
    void FormCreate();
    // Shut-down: writes the settings file. A failure is shown in a message box and returned
    // ("" when the file was written).
    std::string FormDestroy();

    // ---- handlers of this window's own controls
    void ComboBox1Change();   // a city entry chosen: fills the latitude fields
    void RadioGroup1Click();  // season: sets Declination
    void RadioGroup2Click();  // area method: table check boxes, mirror into RadioGroup4
    void RadioGroup4Click();  // the mirror: copies back into RadioGroup2
    // Sky maps: pick a point and draw its map (Button11: type B), draw the selected list row
    // (Button14: type B), draw every listed point in a row (Button24: type B); the map block, its
    // outline and everything that documents it.
    void Button8Click(const std::string& sender = "Button8");
    void Button13Click(const std::string& sender = "Button13");
    void Button18Click(const std::string& sender = "Button18");
    std::string MakeTenkuzu(int typ, bool InsertFlag);
    void TenkuRinkaku(int Sw, bool InsertFlag);

    // Building acquisition and its re-use menu.
    void Button2Click();
    void Button2MouseDown(bool right_button);
    void N6Click();
    // Building preview.
    void DrawWaku3D(bool makeDxf);
    void UpDown3Click(bool next);
    void UpDown4Click(bool next);
    void CheckBox1Click();
    void SpeedButton2Click();
    // True north by two points.
    void SpeedButton1Click();
    // Hourly diagram and animation.
    void Button3Click();
    void Button17Click();
    void Button10Click();
    void DrawSornLine(bool AnimeFlag);
    // Equal-time diagram.
    void Button6Click();
    void Button7Click();
    void RunEsc();
    void CheckListBox1Click();
    void RadioGroup5Click();
    void PageControl1Change();
    // Regulation boundary lines around the selected site lines.
    void Button20Click();
    void MakeKyoukaisen(host::IDocument& AppDoc);
    // Specific points. Button21/Button22 also serve Button12/Button16 of the measurement-point
    // grid (the sender decides); the time computation, its stop and the table block.
    void Button21Click(const std::string& sender = "Button21");
    void Button22Click(const std::string& sender = "Button22");
    void TempPointsToSG(int sgno);
    void GetTokuteiJikan();
    void Button23Click();
    void Button15Click();
    void DrawNiniText();
    void Edit41Change();
    void StringGrid2Click();
    void Edit6Change();
    // Line conversion of one picked object, and the outline of the selected figures.
    void Button19Click();
    void Button1Click();
    // Wall shadow and wall equal-time diagrams.
    void Button5Click();
    void RadioGroup6Click();
    // Sky factors of the measurement point list (再計算) and the list's own handlers.
    void Button9Click();
    void StringGrid1Click();
    void Edit10Change();
    void Edit26Change();
    void N1Click();
    void N2Click();
    void SpeedButton8Click();
    // The point lists edited by hand (StringGrid1 or StringGrid2): X, Y, name and, on the sky
    // list, the plane typed into a cell (a row at the end adds a point), a row deleted, lines of
    // "X,Y" or "X<tab>Y" pasted at the end of the list ("" or why nothing was pasted).
    int GridLastEditableColumn(const StringGrid& g) const;
    void EditGridCell(StringGrid& g, int col, int row, const std::string& text);
    void DeleteGridRow(StringGrid& g, int row);
    std::string PasteGridPoints(StringGrid& g, const std::string& text);
    // The conforming building of the comparison: acquired from its own selection, or dropped.
    void AcquireConformingClick();
    void ClearConformingClick();
    // The sky-factor check from the site: a zone's numbers into the fields; the points, the
    // conforming buildings on their layers, 再計算 and the verdicts.
    void SkyZoneChange();
    void SkyCheckClick();
    // The shadow regulation check: the site from its layer, an edge's kind set by its number or
    // picked in the drawing (kept in the drawing), and the check drawn with its verdict.
    void KiseiReadSiteClick();
    void KiseiSetEdgeClick();
    void KiseiPickEdgeClick();
    void KiseiRunClick();

    // Where the held building comes from: "建物: NAME (N 辺)", or that none is held.
    std::string BuildingSourceText() const;
    // Before a handler that draws with the held building into the active drawing: when that
    // drawing is not the building's own, asks once per drawing; false when the user says no.
    bool MayUseBuildingHere(const std::string& handler);
    // A drawing saved under another name keeps its building.
    void DrawingRenamed(const std::string& from, const std::string& to);

    // A run of a diagram begins: its name is shown on the progress bar with each phase and the
    // time left. At its end the command line says "完了: NAME N 本, 所要時間 H:MM:SS", or that it
    // was stopped and what the stopped run left in the drawing (`kept`: what it drew stays;
    // drawn < 0: not known, after a failure); the bar is cleared.
    // `phases` names the run's phases in the order they start.
    void BeginRun(const std::string& name, std::vector<std::string> phases = {});
    void EndRun(int drawn, bool stopped, const std::string& unit = "本", bool kept = true);
    // The seconds since some fixed moment; replaced where a run's time must not vary.
    std::function<double()> Clock;

    // The window's side of a long computation: message boxes, progress bar, labels, pump.
    velsorn::Feedback& Feedback() { return feedback_; }
    // Where the running diagram's current long step has got to ("" when it says nothing).
    const std::string& RunStep() const { return run_.step; }
    // The fields a sun computation read at its start, kept in the GB_ fields.
    void StoreReadings(const SiteParameters& site);
    // The conditions a computation receives, from the fields as `site` read them.
    SiteConditions Conditions(const SiteParameters& site) const;

    // ---- key filters; each may replace the key by 0 (discarded) and move FocusedControl
    void Edit2KeyPress(char16_t& key);
    void Edit7KeyPress(char16_t& key);
    void Edit11KeyPress(char16_t& key);
    void Edit4KeyPress(char16_t& key);
    void Edit3KeyPress(char16_t& key);
    void Edit5KeyPress(char16_t& key);
    void Edit12KeyPress(char16_t& key);
    void Edit6KeyPress(char16_t& key);
    void Edit15KeyPress(char16_t& key);
    void Edit13KeyPress(char16_t& key);
    void Edit21KeyPress(char16_t& key);
    void Edit24KeyPress(char16_t& key);
    void Edit25KeyPress(char16_t& key);
    void Edit19KeyPress(char16_t& key);  // shared by Edit19 and Edit18
    void Edit20KeyPress(char16_t& key);
    void Edit22KeyPress(char16_t& key);
    void Edit17KeyPress(char16_t& key);
    void Edit26KeyPress(char16_t& key);
    // Keys that reach the window while no control has the focus.
    void FormKeyPress(char16_t& key);

    // Runs the filter of the named control ("" or "Form1": the window's own); fields without a
    // filter let every key through.
    void KeyPress(const std::string& control, char16_t& key);
    // Types into a control as a user would: focus, filter, then the edit's text changes (Backspace
    // removes the last character, other control keys change nothing) and its change handler runs.
    // In `text`, "\r" or "\n" is Enter and "\b" Backspace.
    void TypeText(const std::string& control, const std::string& text);

    // ---- generic access for scripts and the toolkit
    ControlRef Find(const std::string& name);
    // Every control in creation order (tab by tab), with its name.
    const std::vector<std::pair<std::string, ControlRef>>& Controls() const { return controls_; }
    // Runs a handler by its name ("RadioGroup2Click", "ComboBox1Change"); false when none is known.
    bool RunHandler(const std::string& handler);
    // Whether a handler of that name exists: a button without one has nothing to do yet.
    bool HasHandler(const std::string& handler) const { return handlers_.count(handler) > 0; }
    // Lets later parts of the program add handlers by name.
    void RegisterHandler(const std::string& handler, std::function<void()> run);
    // Sets a spinner's position within its range; the associated edit follows.
    static void SetPosition(UpDown& updown, int position);

    // The calculation settings as the controls hold them now.
    SiteInputs ReadSiteInputs() const;
    // The edit that holds a numeric field of kSiteFields.
    Edit& FieldEdit(const SiteField& field);
    const Edit& FieldEdit(const SiteField& field) const;

    UserInterface& ui() { return ui_; }
    const AppPaths& paths() const { return paths_; }
    // Where the settings file is read and written (resolved at construction).
    const std::filesystem::path& SettingsFile() const { return settings_file_; }
    // Another settings file; an empty path means none is read or written (scripted sessions).
    void SetSettingsFile(std::filesystem::path file) { settings_file_ = std::move(file); }

    // ---- the window
    std::string Caption = kCaption;
    int Left = 0, Top = 0, Width = kWidth, Height = kHeight;
    // Where the drawing window was when the program last ended; a width of 0: never placed.
    int DrawingLeft = 0, DrawingTop = 0, DrawingWidth = 0, DrawingHeight = 0;
    bool StayOnTop = false;
    WindowState State = WindowState::Normal;
    std::string FocusedControl;  // "" when no control has the focus

    PageControl PageControl1;
    ProgressBar ProgressBar1;
    PopupMenu PopupMenu1, PopupMenu2;

    // Tab " 時刻"
    ComboBox ComboBox1;
    Edit Edit3, Edit5, Edit23, Edit12;
    Button SpeedButton1;
    RadioGroup RadioGroup1;
    Edit Edit2, Edit7, Edit11, Edit4;
    Image Image2;
    UpDown UpDown3, UpDown4;
    CheckBox CheckBox1;
    Button SpeedButton2, Button2, Button17, Button3, Button10;
    Label BuildingLabel;  // where the held building comes from
    // Tab "等時間"
    CheckListBox CheckListBox1;
    RadioGroup RadioGroup5;
    Label Label22, Label2;
    Button Button6, Button5, Button7;
    CheckBox CheckBox4;
    RadioGroup RadioGroup6;
    Label Label24, Label26;
    // Tab "特定点"
    Button Button21, Button22;
    Edit Edit41, Edit6;
    RadioGroup RadioGroup3;
    StringGrid StringGrid2;
    Button Button15, Button23, Button4;
    // Tab "天空１"
    Edit Edit19;
    Button SpeedButton8;
    Edit Edit17;
    RadioGroup RadioGroup2;
    CheckBox CheckBox10, CheckBox3, CheckBox5;
    Edit Edit16;
    UpDown UpDown2;
    Edit Edit15, Edit13, Edit20, Edit18, Edit8;
    CheckBox CheckBox6, CheckBox7;
    Edit Edit14;
    UpDown UpDown6;
    Edit Edit21, Edit24, Edit22, Edit25, Edit40;
    Button Button8, Button11;
    // Tab "天空２"
    Button Button12, Button16;
    Edit Edit10, Edit26;
    RadioGroup RadioGroup4;
    StringGrid StringGrid1;
    Button Button13, Button14;
    CheckBox CheckBox9;
    Button Button18, Button24, Button9;
    Button AcquireConforming, ClearConforming;
    Label ConformingLabel;
    // The sky-factor check from the site (also on "天空２")
    Edit SkySiteLayer, SkyRoads;
    ComboBox SkyZone;
    Edit SkyRoadSlope, SkyRoadDistance, SkyNeighbourRise, SkyNeighbourSlope, SkyNorthRise, SkyNorthSlope;
    Edit SkyAbsoluteHeight;
    CheckBox SkyLimitRoad, SkyLimitNeighbour, SkyLimitNorth;
    Button SkyCheckButton;
    Label SkyCheckLabel;
    // Tab " 設定１"
    Edit Edit27, Edit28, Edit29, Edit30, Edit31, Edit32, Edit33, Edit34, Edit35, Edit36, Edit37;
    Edit Edit38;
    CheckBox CheckBox8;
    Edit Edit9;
    UpDown UpDown5;
    // Tab "設定２"
    CheckBox CheckBox2;
    Button Button20, Button19, Button1;
    Edit Edit1;
    UpDown UpDown1;
    Edit Edit39;
    UpDown UpDown8;
    // Tab "日影規制"
    Edit KiseiSiteLayer, KiseiEdgeNumber, KiseiEdgeWidth, KiseiZone, KiseiTimes, KiseiPlane, KiseiGround;
    RadioGroup KiseiEdgeKind, KiseiClass;
    CheckBox KiseiHokkaido;
    Button KiseiReadSite, KiseiSetEdge, KiseiPickEdge, KiseiRun;
    Label KiseiEdges, KiseiResult;
    std::vector<std::string> InfoLines;  // the information group

    // ---- fields the handlers keep between runs
    TAcadPoint IDPOINT1, IDPOINT2;
    double GB_cvsc = 0, GB_ycen = 0, GB_xcen = 0;
    double GB_idodo = 0, GB_idohun = 0, GB_idobyou = 0;
    double GB_kita = 0;
    double GB_takasa = 0;
    int GB_kisetu = 0;
    double GB_kaisi = 0, GB_owari = 0;
    std::string MENTAKA;
    int GB_toujiidx = -1, GB_hyoukaidx = -1;
    StringGrid* sg = nullptr;
    int GB_Draw3dHdeg = 0, GB_Draw3dVdeg = 0;
    std::string GB_TenMeiA, GB_TenMeiB;
    // The step of the last shadow-time run, as the table's footer names it ("30 秒").
    std::string TokuteiStepText;
    // The last shadow-time run, with the StringGrid2 row of each of its points.
    PointTimes TokuteiTimes;
    std::vector<int> TokuteiRows;
    // The conditions the point times in StringGrid2 were computed with; their table records them.
    DiagramRecord TokuteiRecord;

    // The executable's path with the extension ".dxf": the exchange file of the outline tools.
    std::string ExeDxfPath;
    // The season's solar declination in radians, set only by RadioGroup1Click.
    SunValues Sun;  // Declination from the season, the rest from PrepareSun
    // The building of the last successful acquisition.
    std::vector<TLineEnt> BuildingEdges;
    // The drawing the building was acquired in ("" when unknown), and the other drawings the user
    // agreed to draw it into.
    std::string BuildingDrawing;
    std::vector<std::string> BuildingDrawingsAgreed;
    // The wall of the last wall run, oriented towards the building.
    TLineEnt WallLine;
    // The conforming building (the envelope the slant-plane rules allow) that 再計算 compares the
    // planned one with; empty when none is held.
    std::vector<TLineEnt> ConformingEdges;
    // The verdict of the last 再計算 over the check's points (no limits when it had none).
    SkyCheckVerdict SkyVerdict;
    // The site of the check tab, and the last check with the drawing it was run in (its inputs
    // hold no building).
    Site KiseiSite;
    bool KiseiChecked = false;
    ShadowCheckInputs KiseiInputs;
    ShadowCheckResult KiseiOutcome;
    std::string KiseiDrawing;
    // Cleared by the stop buttons; every drawing loop checks it.
    std::atomic<bool> DrawingActive{false};

    // The last sky map drawn: its block, position rows and covered region, until its tables are done.
    SkyMap TenkuMap;
    // The edge list the sky maps of the building share, and their measurements for 再計算.
    SkyMapShare SkyMaps;
    // The list rows whose maps the last 一括 put into the drawing.
    std::vector<int> SkyMapRows;
    // When set, the sky map tables are put into the drawing by it instead of being placed by the
    // user, and the batch drawing draws them too.
    std::function<bool(const std::string& block, const std::string& what)> SkyTablePlace;

    // The CAD program the handlers draw into; empty when none runs.
    host::HostLink Host;
    // Around interactive steps in the CAD program (minimise, restore, command polling).
    host::WindowHooks HostHooks;
    // Outline lists and ShowProgress shared by the shadow and sky computations.
    OutlineWorkspace Outline;
    // The acquisition lists read from the last selection.
    EntityLists Acquired;
    // The re-use menu of Button2 is open (set by a right click, cleared by any of its items).
    bool ReuseMenuShown = false;
    // False where nobody sees Image2 (the one-shot commands): the preview is then not built, which
    // for a large building would cost several times the building's own memory.
    bool PreviewShown = true;
    // One animation frame's pause; scripted sessions leave it empty and skip the wait.
    std::function<void(int ms)> Wait;
    // The equal-time counter grid and raster, allocated at the first use and kept.
    EqualTimeGrid& ShadowGrid();

private:
    void GridPointsChanged(StringGrid& g, int row);
    // The window's progress bar, labels, message boxes and pump, for diagram runs and (while
    // ShowProgress is set) for the outline operations.
    class FormFeedback : public velsorn::Feedback {
    public:
        explicit FormFeedback(TForm1& form) : form_(form) {}
        void PhaseStarted(int steps) override;
        void Progress(int done) override;
        void Status(StatusSlot slot, const std::string& text) override;
        void ProcessMessages() override;
        void Message(const std::string& caption, const std::string& text) override;
        void Prompt(const std::string& text) override;

    private:
        TForm1& form_;
    };

    // The progress bar's text for the current phase: position and the time it still needs.
    void ShowRunProgress();
    void BuildControls();
    template <class T>
    T& Add(T& control, const std::string& name, int page);
    void BuildSkyCheckControls();
    void SetGridHeaders();

    UserInterface& ui_;
    AppPaths paths_;
    std::filesystem::path settings_file_;
    std::vector<std::pair<std::string, ControlRef>> controls_;
    std::map<std::string, ControlRef> by_name_;
    std::map<std::string, std::function<void()>> handlers_;
    FormFeedback feedback_{*this};
    std::unique_ptr<EqualTimeGrid> shadow_grid_;
    // The diagram run under way ("" when none): its start, and its current phase's.
    struct RunClock {
        std::string name;
        std::vector<std::string> phases;
        double started = 0, phase_started = 0;
        int phase = 0;
        std::string step;  // where the current long step has got to
    } run_;
};

}  // namespace velsorn
