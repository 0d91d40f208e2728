// The drawing window of the embedded CAD: the open drawing painted with pan and zoom, a command
// line (a log of what the CAD writes and a field for typed input), and the user's side of every
// request the CAD makes (points, angles, entities, selections, insertion points, texts).
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/window/picture_sheet.h"
#include "cad/embedded_cad.h"
#include "host/interaction.h"
#include "picture/drawing_painter.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace velsorn::gui {

class DrawingCanvas;

class DrawingWindow : public QMainWindow {
public:
    explicit DrawingWindow(std::shared_ptr<cad::CadApplication> cad, QWidget* parent = nullptr);
    ~DrawingWindow() override;

    // The user of the CAD as this window asks it; give it to the CadApplication.
    std::shared_ptr<host::Interaction> interaction() const { return interaction_; }

    // Repaints; a drawing other than the one shown before is fitted into the window.
    void DocumentChanged();
    void Fit();
    // "" or the reason, naming the file.
    std::string OpenFile(const std::filesystem::path& file);
    std::string SaveFile(const std::filesystem::path& file);
    // The sheet is printed on paper ("A3" or "A4"); a PNG has dpi dots per inch of it.
    std::string ExportFile(const std::filesystem::path& file, const std::string& paper = "A3", int dpi = 200);

    // ---- unsaved changes: the drawing is modified when it has changed since it was opened or saved
    bool Modified() const;
    // Before the drawing is closed or replaced: a modified drawing is saved or discarded as the user
    // answers; false when the user cancels or the save fails, and the drawing must stay.
    bool MayDiscardDrawing();
    // The menu's open and save-as: ask for the file, then open or save it (errors are shown).
    void OpenWithDialog();
    bool SaveWithDialog();
    // Ctrl+S: to the drawing's own file, or through the dialog when it has none yet.
    bool Save();
    // The questions to the user, Qt dialogs unless replaced (tests answer them themselves).
    enum class UnsavedAnswer { Save, Discard, Cancel };
    std::function<UnsavedAnswer()> ask_unsaved;
    std::function<std::optional<std::filesystem::path>()> ask_open_path;
    std::function<std::optional<std::filesystem::path>()> ask_save_path;
    std::function<void(const std::string& error)> show_error;
    // Told when a save under another file name renames the drawing.
    std::function<void(const std::string& from, const std::string& to)> drawing_renamed;
    // What a file held that the drawing could not keep, shown once after it is opened; and what a
    // save would lose, asked before the first such save of a drawing (false: do not save).
    std::function<void(const std::vector<std::string>& lines)> show_load_report;
    std::function<bool(const std::vector<std::string>& lines)> confirm_lossy_save;

    // The permanent note in the status bar (where the held building comes from).
    void SetStatusNote(const std::string& text);
    QString StatusNote() const;

    // Writes a line to the command line's log (the CR LF that ends a message is dropped).
    void Log(std::string_view text);
    QPlainTextEdit* log() const { return log_; }
    QLineEdit* input() const { return input_; }
    QWidget* canvas() const;
    const ViewTransform& view() const;

    // ---- the view: layers hidden here only (the drawing's own layer states stay as they are),
    // entities marked, the view fitted to what a run added
    void SetLayerShown(const std::string& layer, bool shown);
    bool LayerShown(const std::string& layer) const;
    QListWidget* layer_list() const { return layer_list_; }
    // The drawing as the canvas paints it: the open one, or a copy with the hidden layers off.
    const cad::Drawing* PaintedDrawing() const;
    // Marks entities in the view, for a while or (0) until marked again.
    void Mark(std::vector<cad::Handle> handles, int milliseconds);
    // What is marked now: while a selection is asked, what it has found so far.
    std::vector<cad::Handle> Marked() const;
    // How many blocks the user has placed in this window so far.
    int Placements() const { return placements_; }
    // The block being placed, at the drawing's origin, while an insertion point is asked.
    const cad::Drawing& PlacementPreview() const { return preview_; }
    // What the last answered selection found (the acquired building, after an acquisition).
    const std::vector<cad::Handle>& LastSelection() const { return last_selection_; }
    // Fits the view to the model-space entities from index first on (what a run has added).
    void FitEntitiesFrom(std::size_t first);

    // ---- the requests of the CAD; each waits in a nested event loop until it is answered
    enum class Request { None, Point, Angle, Entity, Selection, Insertion, Text };
    Request waiting() const { return request_.kind; }
    TAcadPoint GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base);
    double GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base);
    host::EntityPick GetEntity(std::string_view prompt);
    std::vector<host::ScreenSelection> SelectObjects(std::string_view prompt);
    TAcadPoint GetInsertionPoint(std::string_view prompt, const host::InsertionRequest& request);
    std::string GetText(std::string_view prompt, std::string_view typed);

    // ---- the user's answers (mouse and keyboard end here)
    void ClickAt(TAcadPoint world);                 // a left click in the drawing
    void WindowAt(TAcadPoint from, TAcadPoint to);  // a drag: left to right Window, else Crossing
    void Submit(const std::string& typed);          // Enter on the command line (typed may be empty)
    void Cancel();                                  // Escape
    // True while the main window runs a handler that draws: typed commands, undo and redo wait
    // until it ends, so they neither change the drawing under the run nor stop it waiting for text.
    std::function<bool()> busy;
    // Esc while no request waits: stops the run of the main window, if one is going.
    std::function<void()> stop_run;
    std::function<PictureSheet()> picture_sheet;  // the conditions exported pictures carry
    // The drawing's undo and redo (menu, Ctrl+Z, Ctrl+Y); refused while a command waits.
    void UndoStep();
    void RedoStep();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string export_paper_ = "A3";  // the last paper and resolution chosen for a picture
    int export_dpi_ = 200;
    struct Pending {
        Request kind = Request::None;
        std::optional<TAcadPoint> base;  // point and angle: the rubber line starts here
        bool answered = false;
        TAcadPoint point;
        double angle = 0;
        host::EntityPick pick;
        std::vector<host::ScreenSelection> selection;
        std::vector<std::string> handles;  // entities clicked during a selection
        // After a typed WINDOW or CROSSING: the next two clicks are the box's corners.
        std::optional<host::ScreenSelection::Mode> box_mode;
        std::optional<TAcadPoint> box_first;
        std::string text, typed;
    };
    friend class DrawingCanvas;

    Pending Wait(Request kind, std::string_view prompt, const std::optional<TAcadPoint>& base);
    void Answer();
    void AddSelection(const host::ScreenSelection& s);
    void TypedSelection(const std::string& typed);
    void MarkSaved(const std::filesystem::path& file);
    // Tells the user and returns true when a run of the main window is in progress.
    bool RefusedWhileBusy();
    const cad::Drawing* drawing() const;
    void BuildMenus();
    void BuildLayerList();
    void RefreshLayerList();

    std::shared_ptr<cad::CadApplication> cad_;
    std::shared_ptr<host::Interaction> interaction_;
    DrawingCanvas* canvas_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* status_note_ = nullptr;
    Pending request_;
    QEventLoop* loop_ = nullptr;
    const cad::CadDocument* shown_ = nullptr;
    // The document as last opened or saved here: its change count then and its file.
    std::weak_ptr<const cad::CadDocument> saved_doc_;
    std::uint64_t saved_changes_ = 0;
    std::optional<std::filesystem::path> saved_file_;
    cad::Drawing saved_drawing_;  // the content then, so that a change undone by hand is no change
    // The drawing as it was when the user chose not to save it: not asked again unless it changes.
    std::weak_ptr<const cad::CadDocument> discarded_doc_;
    std::uint64_t discarded_changes_ = 0;
    // Modified() compares contents once per change count.
    mutable const cad::CadDocument* modified_doc_ = nullptr;
    mutable std::uint64_t modified_changes_ = 0;
    mutable bool modified_ = false;
    QListWidget* layer_list_ = nullptr;
    QStringList listed_layers_;
    std::set<std::string> hidden_layers_;  // upper case
    mutable cad::Drawing painted_;
    mutable const cad::CadDocument* painted_doc_ = nullptr;
    mutable std::uint64_t painted_changes_ = 0;
    std::vector<cad::Handle> marked_, last_selection_;
    cad::Drawing preview_;
    int placements_ = 0;
    int mark_serial_ = 0;
    // The document whose losses on saving the user has accepted; not asked again.
    std::weak_ptr<const cad::CadDocument> loss_accepted_doc_;
    // The DXF version of the file the drawing was opened from, until its first save says so.
    std::weak_ptr<const cad::CadDocument> opened_doc_;
    std::string opened_version_;
};

// Sets the window's load report and lossy-save question to Qt message boxes.
void InstallFileReportDialogs(DrawingWindow& window);

}  // namespace velsorn::gui
