// The drawing window: the canvas with the command line under it, its menus, and the drawing's file
// (open, save, export, and the question before unsaved changes are lost).
#include "gui/drawing_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cctype>

#include "cad/dxf_io.h"
#include "gui/drawing_canvas.h"
#include "gui/qt_text.h"
#include "gui/window_interaction.h"
#include "picture/picture_export.h"

namespace velsorn::gui {
namespace {

// Qt's own file dialog, so that it speaks the program's language and adds the extension.
std::optional<std::filesystem::path> AskFile(QWidget* parent, const QString& title, bool save) {
    // The result is empty both when the user cancels and when the dialog ends without a chosen
    // file, so callers have one case to test.
    QFileDialog dialog(parent, title, {}, QStringLiteral("DXF (*.dxf *.DXF)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt adds this suffix when the typed name has none. "plan" becomes "plan.dxf", but "plan.v2"
    // already counts as having one, which is why SaveWithDialog() passes the answer through
    // WithDxfExtension() as well.
    dialog.setDefaultSuffix(QStringLiteral("dxf"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("保存") : QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

// The paper and resolution of an exported picture, offered with the last ones chosen; nothing when
// the user cancels.
std::optional<std::pair<std::string, int>> AskPictureSize(QWidget* parent, const std::string& paper, int dpi) {
    // The dialog lives on the stack and owns its fields, so the chosen values have to be copied
    // out before the function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("用紙と解像度"));
    auto* form = new QFormLayout(&dialog);
    auto* papers = new QComboBox(&dialog);
    papers->addItems({QStringLiteral("A3"), QStringLiteral("A4")});
    // A paper name that is not in the list leaves the first entry, A3, selected.
    papers->setCurrentText(QString::fromStdString(paper));
    auto* resolution = new QSpinBox(&dialog);
    // The range must be set before the value: a new spin box goes from 0 to 99 and would cut a
    // resolution of 200 down to 99. The step of 50 applies to the arrows; a number between steps,
    // such as 120, can still be typed.
    resolution->setRange(50, 600);
    resolution->setSingleStep(50);
    resolution->setSuffix(QStringLiteral(" dpi"));
    resolution->setValue(dpi);
    form->addRow(QStringLiteral("用紙:"), papers);
    form->addRow(QStringLiteral("解像度 (PNG):"), resolution);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("書き出す"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{papers->currentText().toStdString(), resolution->value()};
}

// The release a DXF version string stands for.
std::string DxfVersionName(const std::string& version) {
    // "AC1021" gives "DXF R2007 (AC1021)". A code missing from the table is returned as it came,
    // so the log still shows something useful.
    static const std::pair<const char*, const char*> names[] = {{"AC1009", "DXF R12"},   {"AC1012", "DXF R13"},
                                                                {"AC1014", "DXF R14"},   {"AC1015", "DXF R2000"},
                                                                {"AC1018", "DXF R2004"}, {"AC1021", "DXF R2007"},
                                                                {"AC1024", "DXF R2010"}, {"AC1027", "DXF R2013"},
                                                                {"AC1032", "DXF R2018"}};
    for (const auto& [code, name] : names)
        if (version == code) return std::string(name) + " (" + code + ")";
    return version;
}

// A name typed without the drawing's extension gets it.
std::filesystem::path WithDxfExtension(std::filesystem::path file) {
    // extension() includes the dot. The lower-case copy serves the comparison alone: "plan.DXF"
    // keeps its spelling, "plan" becomes "plan.dxf", and "plan.v2" becomes "plan.v2.dxf", since
    // the ending is appended and not exchanged.
    std::string ext = file.extension().string();
    // tolower() is undefined for negative values, which the bytes of a non-ASCII name can be where
    // char is signed; hence the cast.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".dxf") file += ".dxf";
    return file;
}

}  // namespace

// Builds the widgets first, then the replaceable questions, then the menus and the layer list.
// DocumentChanged() has to come last because it uses the canvas and refreshes the layer list.
DrawingWindow::DrawingWindow(std::shared_ptr<cad::CadApplication> cad, QWidget* parent)
    : QMainWindow(parent), cad_(std::move(cad)), interaction_(std::make_shared<WindowInteraction>(this)) {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* split = new QSplitter(Qt::Vertical);
    canvas_ = new DrawingCanvas(*this);
    split->addWidget(canvas_);
    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    // Past 2000 lines the oldest are dropped, so a long session cannot let the log grow without
    // bound.
    log_->setMaximumBlockCount(2000);
    // A click in the log leaves the keyboard focus where it was, so typing can go on in the
    // command field.
    log_->setFocusPolicy(Qt::NoFocus);
    split->addWidget(log_);
    // The canvas takes the extra height when the window grows; the log keeps its own until the
    // user moves the splitter.
    split->setStretchFactor(0, 1);
    split->setSizes({420, 80});
    layout->addWidget(split, 1);
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(4, 2, 4, 2);
    prompt_ = new QLabel(QStringLiteral("コマンド:"));
    input_ = new QLineEdit;
    h->addWidget(prompt_);
    h->addWidget(input_, 1);
    layout->addWidget(line);
    setCentralWidget(central);
    input_->installEventFilter(this);
    status_note_ = new QLabel;
    statusBar()->addPermanentWidget(status_note_);
    // The text is taken and the field cleared before Submit() runs. Clearing it afterwards could
    // wipe input typed while Submit() was still at work.
    QObject::connect(input_, &QLineEdit::returnPressed, this, [this] {
        const std::string typed = input_->text().toStdString();
        input_->clear();
        Submit(typed);
    });
    ask_unsaved = [this] {
        // The question belongs to this window, so the window is brought back and raised first;
        // otherwise the box could go unnoticed.
        if (isMinimized()) showNormal();
        raise();
        const auto doc = cad_->document();
        QMessageBox box(
            QMessageBox::Warning, windowTitle(),
            QStringLiteral("図面 %1 は変更されています。保存しますか？").arg(doc ? Q(doc->name()) : QString()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        box.setDefaultButton(QMessageBox::Save);
        // Escape and the box's close button count as Cancel, the answer that keeps the drawing
        // open and unsaved.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
            case QMessageBox::Save: return UnsavedAnswer::Save;
            case QMessageBox::Discard: return UnsavedAnswer::Discard;
            default: return UnsavedAnswer::Cancel;
        }
    };
    ask_open_path = [this] { return AskFile(this, QStringLiteral("DXFを開く"), false); };
    ask_save_path = [this] { return AskFile(this, QStringLiteral("DXFに名前を付けて保存"), true); };
    show_error = [this](const std::string& error) { QMessageBox::warning(this, windowTitle(), Q(error)); };
    InstallFileReportDialogs(*this);
    BuildMenus();
    BuildLayerList();
    resize(720, 560);
    DocumentChanged();
}

DrawingWindow::~DrawingWindow() {
    // interaction() hands out shared ownership, so the object can outlive the window it points to
    // and must be cut loose here. The static cast holds because the constructor creates exactly
    // this type.
    static_cast<WindowInteraction*>(interaction_.get())->Detach();
    // Ends the nested event loop of a request that is still waiting, since no answer can come from
    // this window any more.
    if (loop_) loop_->quit();
}

void DrawingWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("表示"));
    QToolBar* bar = addToolBar(QStringLiteral("図面"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* open = file->addAction(QStringLiteral("DXFを開く..."), this, [this] { OpenWithDialog(); });
    open->setShortcut(QKeySequence::Open);
    QAction* save_here = file->addAction(QStringLiteral("保存"), this, [this] { Save(); });
    save_here->setShortcut(QKeySequence::Save);
    QAction* save = file->addAction(QStringLiteral("DXFに名前を付けて保存..."), this, [this] { SaveWithDialog(); });
    save->setShortcut(QKeySequence::SaveAs);
    // Cancelling either dialog leaves the remembered paper and resolution as they were. Once both
    // are answered the choice is kept, even if the export then fails.
    QAction* picture = file->addAction(QStringLiteral("画像を書き出す..."), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("画像を書き出す"), {},
                                                          QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
        if (path.isEmpty()) return;
        const auto size = AskPictureSize(this, export_paper_, export_dpi_);
        if (!size) return;
        export_paper_ = size->first;
        export_dpi_ = size->second;
        if (const std::string error = ExportFile(path.toStdString(), export_paper_, export_dpi_); !error.empty())
            show_error(error);
    });
    QAction* undo = view->addAction(QStringLiteral("元に戻す"), this, [this] { UndoStep(); });
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = view->addAction(QStringLiteral("やり直し"), this, [this] { RedoStep(); });
    // Ctrl+Y everywhere, with the platform's own redo keys; a key listed twice would make Qt
    // call the shortcut ambiguous and do nothing.
    QList<QKeySequence> redo_keys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redo_keys.contains(k)) redo_keys.append(k);
    redo->setShortcuts(redo_keys);
    QAction* fit = view->addAction(QStringLiteral("全体表示"), this, [this] { Fit(); });
    fit->setShortcut(QKeySequence(Qt::Key_F5));
    // The tool bar shows the icon text, while the menu keeps the longer text with its dots. Both
    // use the same action objects, so a change to one action shows in both places.
    open->setIconText(QStringLiteral("開く"));
    save_here->setIconText(QStringLiteral("保存"));
    save->setIconText(QStringLiteral("名前を付けて保存"));
    picture->setIconText(QStringLiteral("画像"));
    for (QAction* a : {open, save_here, save, picture, undo, redo, fit}) bar->addAction(a);
}

bool DrawingWindow::RefusedWhileBusy() {
    // A run that is itself waiting for the user passes this test. Undo and redo catch that case
    // with their own check of request_, which tells the user to press Esc instead of waiting for
    // the run.
    if (!busy || !busy() || request_.kind != Request::None) return false;
    Log("作図の実行中です。終了するか中止してから操作してください");
    return true;
}

void DrawingWindow::UndoStep() {
    if (RefusedWhileBusy()) return;
    if (request_.kind != Request::None) {
        Log("コマンドが入力を待っています。Esc で取り消してから元に戻してください");
        return;
    }
    const auto doc = cad_->document();
    if (!doc) return;
    Log(doc->Undo() ? "元に戻しました" : "元に戻す操作はありません");
    DocumentChanged();
}

void DrawingWindow::RedoStep() {
    if (RefusedWhileBusy()) return;
    if (request_.kind != Request::None) {
        Log("コマンドが入力を待っています。Esc で取り消してからやり直してください");
        return;
    }
    const auto doc = cad_->document();
    if (!doc) return;
    Log(doc->Redo() ? "やり直しました" : "やり直す操作はありません");
    DocumentChanged();
}

// The pointer is borrowed: the local shared pointer ends with this call, so the result is good
// only while something else keeps the document alive.
const cad::Drawing* DrawingWindow::drawing() const {
    const auto doc = cad_->document();
    return doc ? &doc->drawing() : nullptr;
}

const ViewTransform& DrawingWindow::view() const { return canvas_->view; }

QWidget* DrawingWindow::canvas() const { return canvas_; }

void DrawingWindow::DocumentChanged() {
    // During a run a repaint is skipped only if the document is the one already shown, no request
    // is waiting and the canvas says none is due. A newly opened document or a waiting request
    // gets the full update at once.
    const auto doc = cad_->document();
    // Inside a run only now and then: the end of the run brings the window up to date.
    if (busy && busy() && request_.kind == Request::None && doc.get() == shown_ && !canvas_->RunRepaintDue()) return;
    // "[*]" shows the mark of a modified drawing where the platform puts it.
    setWindowTitle(QStringLiteral("VELSORN CAD - ") + (doc ? Q(doc->name()) : QStringLiteral("(図面なし)")) +
                   QStringLiteral("[*]"));
    setWindowModified(Modified());
    RefreshLayerList();
    // Fitting happens only when the document is another one, so an edit to the same drawing keeps
    // the user's pan and zoom.
    if (doc.get() != shown_) {
        shown_ = doc.get();
        canvas_->Fit();
    }
    canvas_->update();
}

void DrawingWindow::Fit() { canvas_->Fit(); }

void DrawingWindow::SetStatusNote(const std::string& text) {
    if (status_note_->text() != Q(text)) status_note_->setText(Q(text));
}

QString DrawingWindow::StatusNote() const { return status_note_->text(); }

std::string DrawingWindow::OpenFile(const std::filesystem::path& file) {
    // A waiting request refers to the drawing now open, so that drawing must not be replaced
    // underneath it.
    if (request_.kind != Request::None) return "コマンドが入力を待っています。先に応答するか取り消してください";
    // The file is read into a separate drawing. If loading throws a DxfFileError, the open
    // document and its saved state are untouched.
    cad::Drawing drawing = cad::EmptyDrawing();
    cad::DxfLoadReport report;
    try {
        report = cad::LoadDxf(file, drawing);
    } catch (const cad::DxfFileError& e) {
        return e.what();
    }
    cad_->OpenDrawing(std::move(drawing), file.filename().string());
    // Must follow OpenDrawing(): this line and MarkSaved() both ask the application for its
    // current document, which has to be the new one by then.
    opened_doc_ = cad_->document();
    opened_version_ = report.version;
    MarkSaved(file);
    Log("開きました: " + file.string());
    for (const std::string& line : report.warnings) Log(line);
    DocumentChanged();
    // Comes after DocumentChanged() so that the report box takes its title from the window with
    // the new drawing's name.
    if (!report.warnings.empty() && show_load_report) show_load_report(report.warnings);
    return "";
}

std::string DrawingWindow::SaveFile(const std::filesystem::path& file) {
    const cad::Drawing* d = drawing();
    if (!d) return "開いている図面がありません";
    const auto doc = cad_->document();
    // A trial run formats the drawing without writing it, just to count the losses. Warnings alone
    // raise no question. The acceptance is remembered per document and before the write, so a save
    // that fails afterwards does not ask again.
    if (doc != loss_accepted_doc_.lock() && confirm_lossy_save) {
        cad::DxfSaveReport preview;
        cad::FormatDxf(*d, &preview);
        if (preview.losses > 0) {
            if (!confirm_lossy_save(preview.warnings)) return "保存を取り消しました: " + file.string();
            loss_accepted_doc_ = doc;
        }
    }
    cad::DxfSaveReport report;
    try {
        report = cad::SaveDxf(*d, file);
    } catch (const cad::DxfFileError& e) {
        // Leaving here skips MarkSaved(), so after a failed write the drawing still counts as
        // modified and keeps its name.
        return e.what();
    }
    // The next save keeps what this one numbered; the saved state below includes it.
    if (doc) cad::AdoptSavedHandles(doc->drawing(), report.handles);
    const std::string name = file.filename().string();
    if (doc && doc->name() != name) {
        const std::string old = doc->name();
        doc->set_name(name);
        if (drawing_renamed) drawing_renamed(old, name);
    }
    MarkSaved(file);
    Log("保存しました: " + file.string());
    // A drawing opened as AC1021 logs "DXF R2007 (AC1021)" at its first save. Setting the version
    // to AC1015 then silences later saves. A document that was not opened from a file here never
    // matches.
    if (doc && doc == opened_doc_.lock() && !opened_version_.empty() && opened_version_ != "AC1015") {
        // Said at the first save only: the drawing keeps its new form from then on.
        Log("読み込んだ " + DxfVersionName(opened_version_) + " 形式ではなく DXF R2000 (AC1015) 形式で保存しました");
        opened_version_ = "AC1015";
    }
    for (const std::string& line : report.warnings) Log(line);
    DocumentChanged();
    return "";
}

// Sets the baseline Modified() measures against: document, change count, file and a full copy of
// the content. These belong together and must be replaced together.
void DrawingWindow::MarkSaved(const std::filesystem::path& file) {
    const auto doc = cad_->document();
    saved_doc_ = doc;
    saved_changes_ = doc ? doc->changes() : 0;
    saved_file_ = file;
    saved_drawing_ = doc ? doc->drawing() : cad::Drawing{};
    // The cached answer was worked out against the previous baseline, so it has to be dropped with
    // it.
    modified_doc_ = nullptr;
}

bool DrawingWindow::Modified() const {
    const auto doc = cad_->document();
    if (!doc) return false;
    // A drawing this window never opened nor saved (the empty one at start) counts from nothing.
    const bool known = doc == saved_doc_.lock();
    // The cheap test comes first: an equal count means no change. If the drawing was saved at
    // count 10 and now stands at 12, the contents are compared, and a line drawn and erased again
    // can still give "not modified".
    if (doc->changes() == (known ? saved_changes_ : 0)) return false;
    // Comparing whole drawings is costly and this is called at every window update, so the result
    // is kept until the document or its count changes.
    if (modified_doc_ != doc.get() || modified_changes_ != doc->changes()) {
        static const cad::Drawing empty = cad::EmptyDrawing();
        modified_doc_ = doc.get();
        modified_changes_ = doc->changes();
        modified_ = !cad::SameContent(doc->drawing(), known ? saved_drawing_ : empty);
    }
    return modified_;
}

bool DrawingWindow::MayDiscardDrawing() {
    if (!Modified()) return true;
    const auto doc = cad_->document();
    // An earlier "do not save" holds for this document at this change count; one further change
    // brings the question back.
    if (doc == discarded_doc_.lock() && doc->changes() == discarded_changes_) return true;
    switch (ask_unsaved()) {
        case UnsavedAnswer::Discard:
            // Both windows close the program: the second one must not ask again.
            discarded_doc_ = doc;
            discarded_changes_ = doc->changes();
            return true;
        case UnsavedAnswer::Cancel: return false;
        case UnsavedAnswer::Save: break;
    }
    // A failed save or a cancelled file dialog gives false, and the caller then keeps the drawing.
    return Save();
}

bool DrawingWindow::Save() {
    const auto doc = cad_->document();
    if (!doc) return false;
    // The remembered file belongs to the document last opened or saved here. With another document
    // current, using it would overwrite the wrong drawing's file, so the dialog asks instead.
    if (saved_file_ && doc == saved_doc_.lock()) {
        const std::string error = SaveFile(*saved_file_);
        if (error.empty()) return true;
        show_error(error);
        return false;
    }
    return SaveWithDialog();
}

void DrawingWindow::OpenWithDialog() {
    if (busy && busy()) {
        show_error("作図の実行中です。終了するか中止してから開いてください");
        return;
    }
    if (request_.kind != Request::None) {
        show_error("コマンドが入力を待っています。先に応答するか取り消してください");
        return;
    }
    // Both refusals above come first, so the user is not asked about unsaved changes for an
    // opening that could not go ahead.
    if (!MayDiscardDrawing()) return;
    const auto file = ask_open_path();
    if (!file) return;
    if (const std::string error = OpenFile(*file); !error.empty()) show_error(error);
}

bool DrawingWindow::SaveWithDialog() {
    const auto asked = ask_save_path();
    if (!asked) return false;
    const std::string error = SaveFile(WithDxfExtension(*asked));
    if (!error.empty()) show_error(error);
    return error.empty();
}

std::string DrawingWindow::ExportFile(const std::filesystem::path& file, const std::string& paper, int dpi) {
    if (std::string why = CheckPictureSize(paper, dpi); !why.empty()) return why;
    // The picture shows what the window shows: layers hidden in its list stay out.
    const cad::Drawing* d = PaintedDrawing();
    if (!d) return "開いている図面がありません";
    std::vector<std::string> notes;
    // The sheet is optional and comes from the callback when one is set. The caller's paper and
    // resolution replace those it carries.
    std::optional<PictureSheet> sheet = picture_sheet ? std::optional(picture_sheet()) : std::nullopt;
    if (sheet) {
        sheet->paper = paper;
        sheet->dpi = dpi;
    }
    // A value here means failure and is the message itself; the notes are logged only after a
    // successful export.
    if (auto error = ExportPicture(*d, file.string(), {}, &notes, sheet ? &*sheet : nullptr)) return *error;
    for (const std::string& note : notes) Log(note);
    Log("書き出しました: " + file.string());
    return "";
}

// Ignoring the event keeps the window open when the user cancels or the save fails. Cancel() waits
// until closing is settled, so a refused close leaves a waiting request as it was.
void DrawingWindow::closeEvent(QCloseEvent* event) {
    if (!MayDiscardDrawing()) {
        event->ignore();
        return;
    }
    Cancel();
    event->accept();
    QCoreApplication::quit();
}

}  // namespace velsorn::gui
