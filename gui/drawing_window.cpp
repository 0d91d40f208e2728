// The drawing window: a canvas that paints the open drawing through the shared painter, the
// command line under it, and the requests of the CAD answered by clicks, drags and typed input.
#include "gui/drawing_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cad/dxf_io.h"
#include "cad/selection.h"
#include "gui/drawing_extents.h"
#include "gui/picture_export.h"
#include "host/host_error.h"

namespace velsorn::gui {
namespace {

constexpr double kPickBoxPixels = 5;   // half-size of the pick box
constexpr int kDragPixels = 4;         // a press that moves less than this is a click
const QColor kBackground(28, 32, 38);

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

std::string HandleText(cad::Handle h) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
    return text;
}

// "x,y" or "x,y,z" in the C locale's numbers.
std::optional<TAcadPoint> ParsePoint(const std::string& text) {
    double v[3] = {0, 0, 0};
    int n = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (n < 3) {
        while (p < end && *p == ' ') ++p;
        const auto [next, ec] = std::from_chars(p, end, v[n]);
        if (ec != std::errc() || !std::isfinite(v[n])) return std::nullopt;
        ++n;
        p = next;
        while (p < end && *p == ' ') ++p;
        if (p == end) break;
        if (*p != ',') return std::nullopt;
        ++p;
    }
    if (n < 2 || p != end) return std::nullopt;
    return TAcadPoint{v[0], v[1], v[2]};
}

std::optional<double> ParseNumber(const std::string& text) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
    const auto [next, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || next != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

double AngleBetween(TAcadPoint from, TAcadPoint to) {
    return std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
}

}  // namespace

// The user of the CAD as the drawing window asks it. The window may go before the CAD does:
// then every request answers as Escape.
class WindowInteraction : public host::Interaction {
public:
    explicit WindowInteraction(DrawingWindow* window) : window_(window) {}
    void Detach() { window_ = nullptr; }

    void Message(std::string_view text) override {
        if (window_) window_->Log(text);
    }
    TAcadPoint GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base) override {
        return Window().GetPoint(prompt, base);
    }
    double GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) override {
        return Window().GetAngle(prompt, base);
    }
    host::EntityPick GetEntity(std::string_view prompt) override { return Window().GetEntity(prompt); }
    std::vector<host::ScreenSelection> SelectObjects(std::string_view prompt) override {
        return Window().SelectObjects(prompt);
    }
    TAcadPoint GetInsertionPoint(std::string_view prompt, const host::InsertionRequest& request) override {
        return Window().GetInsertionPoint(prompt, request);
    }
    std::string GetText(std::string_view prompt, std::string_view typed) override {
        return Window().GetText(prompt, typed);
    }

private:
    DrawingWindow& Window() {
        if (!window_) throw host::HostError::Cancel();
        return *window_;
    }
    DrawingWindow* window_;
};

class DrawingCanvas : public QWidget {
public:
    explicit DrawingCanvas(DrawingWindow& window) : window_(window) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(200, 150);
        setCursor(Qt::CrossCursor);
    }

    ViewTransform view;
    // The view is repainted as the mouse moves, so it stops sooner than a picture file does.
    DrawingPainter painter{PaintOptions{kBackground, 1, QStringLiteral("Noto Sans CJK JP"), false, 2000000}};

    void Fit() {
        const cad::Drawing* drawing = window_.drawing();
        const Bounds2 extents = drawing ? DrawingExtents(*drawing, painter.Measure()) : Bounds2{};
        const QRectF area(0, 0, std::max(width(), 1), std::max(height(), 1));
        if (extents.Empty()) {
            view = ViewTransform{};
            view.scale = 0.05;
            view.device_center = area.center();
        } else {
            view = ViewTransform::Fit(extents, area, 16);
        }
        update();
    }

    TAcadPoint WorldAt(QPointF device) const {
        const Point2 p = view.Unmap(device);
        return TAcadPoint{p.x, p.y, 0};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kBackground);
        p.setRenderHint(QPainter::Antialiasing);
        if (const cad::Drawing* drawing = window_.drawing()) {
            const WalkResult painted = painter.Paint(p, *drawing, view);
            // Said once: the view is repainted on every move of the mouse.
            if (!painted.complete && !told_cut_short_) {
                told_cut_short_ = true;
                window_.Log("図形が多すぎるため, 最初の " + std::to_string(painted.visited) + " 個だけを表示しています.");
            }
        }
        PaintRequestOverlay(p);
    }

    void resizeEvent(QResizeEvent* event) override {
        // Keep the centre of the view where it was.
        const QPointF old_center = view.device_center;
        view.device_center = QPointF(width() / 2.0, height() / 2.0);
        if (!fitted_) {
            fitted_ = true;
            Fit();
        } else if (old_center != view.device_center) {
            update();
        }
        QWidget::resizeEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        press_ = event->position();
        last_ = press_;
        dragged_ = false;
        button_ = event->button();
        if (button_ == Qt::RightButton && window_.waiting() == DrawingWindow::Request::Selection)
            window_.Submit("");  // the right button ends a selection, as Enter does
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const QPointF pos = event->position();
        cursor_ = pos;
        if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) {
            if ((pos - press_).manhattanLength() >= kDragPixels) dragged_ = true;
            const bool selecting = window_.waiting() == DrawingWindow::Request::Selection &&
                                   (event->buttons() & Qt::LeftButton);
            if (dragged_ && !selecting) {
                const Point2 a = view.Unmap(last_), b = view.Unmap(pos);
                view.world_center.x += a.x - b.x;
                view.world_center.y += a.y - b.y;
                setCursor(Qt::ClosedHandCursor);
            }
        }
        last_ = pos;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        setCursor(Qt::CrossCursor);
        const QPointF pos = event->position();
        const bool was_left = button_ == Qt::LeftButton && event->button() == Qt::LeftButton;
        button_ = Qt::NoButton;
        if (!was_left) return;
        if (!dragged_) {
            window_.ClickAt(WorldAt(pos));
        } else if (window_.waiting() == DrawingWindow::Request::Selection) {
            window_.WindowAt(WorldAt(press_), WorldAt(pos));
        }
        dragged_ = false;
        update();
    }

    void wheelEvent(QWheelEvent* event) override {
        const double steps = event->angleDelta().y() / 120.0;
        if (steps == 0) return;
        const QPointF pos = event->position();
        const Point2 before = view.Unmap(pos);
        view.scale *= std::pow(1.25, steps);
        const Point2 after = view.Unmap(pos);
        view.world_center.x += before.x - after.x;
        view.world_center.y += before.y - after.y;
        update();
    }

    void leaveEvent(QEvent*) override {
        cursor_.reset();
        update();
    }

private:
    void PaintRequestOverlay(QPainter& p) {
        const auto kind = window_.waiting();
        if (kind == DrawingWindow::Request::None || !cursor_) return;
        const QPointF at = *cursor_;
        if (kind == DrawingWindow::Request::Selection && button_ == Qt::LeftButton && dragged_) {
            // Left to right selects what lies inside (solid), right to left what it crosses (dashed).
            const bool window = at.x() >= press_.x();
            QColor fill = window ? QColor(60, 120, 255, 50) : QColor(60, 200, 90, 50);
            p.setPen(QPen(fill.lighter(200), 1, window ? Qt::SolidLine : Qt::DashLine));
            p.setBrush(fill);
            p.drawRect(QRectF(press_, at).normalized());
            return;
        }
        const std::optional<TAcadPoint>& from = window_.request_.base;
        if (from) {
            p.setPen(QPen(QColor(255, 220, 80), 1, Qt::DashLine));
            p.drawLine(view.Map({static_cast<double>(from->x), static_cast<double>(from->y)}), at);
        }
        if (kind == DrawingWindow::Request::Entity || kind == DrawingWindow::Request::Selection) {
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(at.x() - kPickBoxPixels, at.y() - kPickBoxPixels, 2 * kPickBoxPixels,
                              2 * kPickBoxPixels));
        }
    }

    DrawingWindow& window_;
    QPointF press_, last_;
    std::optional<QPointF> cursor_;
    bool dragged_ = false;
    bool fitted_ = false;
    bool told_cut_short_ = false;
    Qt::MouseButton button_ = Qt::NoButton;
};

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
    log_->setMaximumBlockCount(2000);
    log_->setFocusPolicy(Qt::NoFocus);
    split->addWidget(log_);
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
    QObject::connect(input_, &QLineEdit::returnPressed, this, [this] {
        const std::string typed = input_->text().toStdString();
        input_->clear();
        Submit(typed);
    });
    ask_unsaved = [this] {
        if (isMinimized()) showNormal();
        raise();
        const auto doc = cad_->document();
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("図面 %1 は変更されています。保存しますか？").arg(doc ? Q(doc->name()) : QString()),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
            case QMessageBox::Save: return UnsavedAnswer::Save;
            case QMessageBox::Discard: return UnsavedAnswer::Discard;
            default: return UnsavedAnswer::Cancel;
        }
    };
    ask_open_path = [this]() -> std::optional<std::filesystem::path> {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("DXFを開く"), {},
                                                          QStringLiteral("DXF (*.dxf *.DXF)"));
        if (path.isEmpty()) return std::nullopt;
        return std::filesystem::path(path.toStdString());
    };
    ask_save_path = [this]() -> std::optional<std::filesystem::path> {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("DXFに名前を付けて保存"), {},
                                                          QStringLiteral("DXF (*.dxf)"));
        if (path.isEmpty()) return std::nullopt;
        return std::filesystem::path(path.toStdString());
    };
    show_error = [this](const std::string& error) { QMessageBox::warning(this, windowTitle(), Q(error)); };
    BuildMenus();
    resize(720, 560);
    DocumentChanged();
}

DrawingWindow::~DrawingWindow() {
    static_cast<WindowInteraction*>(interaction_.get())->Detach();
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
    QAction* save = file->addAction(QStringLiteral("DXFに名前を付けて保存..."), this, [this] { SaveWithDialog(); });
    save->setShortcut(QKeySequence::SaveAs);
    QAction* picture = file->addAction(QStringLiteral("画像を書き出す..."), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("画像を書き出す"), {},
                                                          QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
        if (!path.isEmpty()) {
            if (const std::string error = ExportFile(path.toStdString()); !error.empty()) show_error(error);
        }
    });
    QAction* undo = view->addAction(QStringLiteral("元に戻す"), this, [this] {
        if (request_.kind != Request::None) return;  // not while a command waits for its user
        if (auto doc = cad_->document(); doc && doc->Undo()) Log("元に戻しました");
        DocumentChanged();
    });
    undo->setShortcut(QKeySequence::Undo);
    QAction* fit = view->addAction(QStringLiteral("全体表示"), this, [this] { Fit(); });
    fit->setShortcut(QKeySequence(Qt::Key_F5));
    open->setIconText(QStringLiteral("開く"));
    save->setIconText(QStringLiteral("保存"));
    picture->setIconText(QStringLiteral("画像"));
    for (QAction* a : {open, save, picture, undo, fit}) bar->addAction(a);
}

const cad::Drawing* DrawingWindow::drawing() const {
    const auto doc = cad_->document();
    return doc ? &doc->drawing() : nullptr;
}

const ViewTransform& DrawingWindow::view() const { return canvas_->view; }

QWidget* DrawingWindow::canvas() const { return canvas_; }

void DrawingWindow::DocumentChanged() {
    const auto doc = cad_->document();
    // "[*]" shows the mark of a modified drawing where the platform puts it.
    setWindowTitle(QStringLiteral("VELSORN CAD - ") + (doc ? Q(doc->name()) : QStringLiteral("(図面なし)")) +
                   QStringLiteral("[*]"));
    setWindowModified(Modified());
    if (doc.get() != shown_) {
        shown_ = doc.get();
        canvas_->Fit();
    }
    canvas_->update();
}

void DrawingWindow::Fit() { canvas_->Fit(); }

std::string DrawingWindow::OpenFile(const std::filesystem::path& file) {
    if (request_.kind != Request::None) return "a command is waiting for its input; answer or cancel it first";
    cad::Drawing drawing = cad::EmptyDrawing();
    try {
        cad::LoadDxf(file, drawing);
    } catch (const cad::DxfFileError& e) {
        return e.what();
    }
    cad_->OpenDrawing(std::move(drawing), file.filename().string());
    MarkSaved(file);
    Log("開きました: " + file.string());
    DocumentChanged();
    return "";
}

std::string DrawingWindow::SaveFile(const std::filesystem::path& file) {
    const cad::Drawing* d = drawing();
    if (!d) return "no drawing is open";
    try {
        cad::SaveDxf(*d, file);
    } catch (const cad::DxfFileError& e) {
        return e.what();
    }
    MarkSaved(file);
    Log("保存しました: " + file.string());
    setWindowModified(Modified());
    return "";
}

void DrawingWindow::MarkSaved(const std::filesystem::path& file) {
    const auto doc = cad_->document();
    saved_doc_ = doc;
    saved_changes_ = doc ? doc->changes() : 0;
    saved_file_ = file;
}

bool DrawingWindow::Modified() const {
    const auto doc = cad_->document();
    if (!doc) return false;
    // A drawing this window never opened nor saved (the empty one at start) counts from nothing.
    return doc->changes() != (doc == saved_doc_.lock() ? saved_changes_ : 0);
}

bool DrawingWindow::MayDiscardDrawing() {
    if (!Modified()) return true;
    switch (ask_unsaved()) {
        case UnsavedAnswer::Discard:
            return true;
        case UnsavedAnswer::Cancel:
            return false;
        case UnsavedAnswer::Save:
            break;
    }
    const auto doc = cad_->document();
    if (saved_file_ && doc == saved_doc_.lock()) {
        const std::string error = SaveFile(*saved_file_);
        if (error.empty()) return true;
        show_error(error);
        return false;
    }
    return SaveWithDialog();
}

void DrawingWindow::OpenWithDialog() {
    if (request_.kind != Request::None) {
        show_error("コマンドが入力を待っています。先に応答するか取り消してください");
        return;
    }
    if (!MayDiscardDrawing()) return;
    const auto file = ask_open_path();
    if (!file) return;
    if (const std::string error = OpenFile(*file); !error.empty()) show_error(error);
}

bool DrawingWindow::SaveWithDialog() {
    const auto file = ask_save_path();
    if (!file) return false;
    const std::string error = SaveFile(*file);
    if (!error.empty()) show_error(error);
    return error.empty();
}

std::string DrawingWindow::ExportFile(const std::filesystem::path& file) {
    const cad::Drawing* d = drawing();
    if (!d) return "no drawing is open";
    std::vector<std::string> notes;
    if (auto error = ExportPicture(*d, file.string(), {}, &notes)) return *error;
    for (const std::string& note : notes) Log(note);
    Log("書き出しました: " + file.string());
    return "";
}

void DrawingWindow::Log(std::string_view text) {
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::string clean;
    for (char c : line)
        if (c != '\r') clean += c;
    log_->appendPlainText(Q(clean));
    canvas_->update();
}

DrawingWindow::Pending DrawingWindow::Wait(Request kind, std::string_view prompt,
                                           const std::optional<TAcadPoint>& base) {
    // One request at a time: a second one (a button pressed while the CAD waits) is cancelled.
    if (request_.kind != Request::None) throw host::HostError::Cancel();
    request_ = Pending{};
    request_.kind = kind;
    request_.base = base;
    Log(prompt);
    prompt_->setText(Q(prompt).trimmed());
    if (isMinimized()) showNormal();
    raise();
    canvas_->setFocus();
    canvas_->update();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    Pending done = std::move(request_);
    request_ = Pending{};
    prompt_->setText(QStringLiteral("コマンド:"));
    canvas_->update();
    if (!done.answered) throw host::HostError::Cancel();
    return done;
}

void DrawingWindow::Answer() {
    request_.answered = true;
    if (loop_) loop_->quit();
}

TAcadPoint DrawingWindow::GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base) {
    return Wait(Request::Point, prompt, base).point;
}

double DrawingWindow::GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) {
    return Wait(Request::Angle, prompt, base).angle;
}

host::EntityPick DrawingWindow::GetEntity(std::string_view prompt) {
    return Wait(Request::Entity, prompt, std::nullopt).pick;
}

std::vector<host::ScreenSelection> DrawingWindow::SelectObjects(std::string_view prompt) {
    return Wait(Request::Selection, prompt, std::nullopt).selection;
}

TAcadPoint DrawingWindow::GetInsertionPoint(std::string_view prompt, const host::InsertionRequest&) {
    return Wait(Request::Insertion, prompt, std::nullopt).point;
}

std::string DrawingWindow::GetText(std::string_view prompt, std::string_view typed) {
    if (request_.kind != Request::None) throw host::HostError::Cancel();
    input_->setText(Q(typed));
    // Wait() clears nothing typed in advance, so the default stays in the field.
    return Wait(Request::Text, prompt, std::nullopt).text;
}

void DrawingWindow::ClickAt(TAcadPoint world) {
    switch (request_.kind) {
        case Request::None:
        case Request::Text:
            return;
        case Request::Point:
        case Request::Insertion:
            request_.point = world;
            Answer();
            return;
        case Request::Angle:
            if (!request_.base) {
                // Without a base point the first click is the start of the direction.
                request_.base = world;
                Log("2点目を指示:");
                return;
            }
            request_.angle = AngleBetween(*request_.base, world);
            Answer();
            return;
        case Request::Entity:
        case Request::Selection: {
            const cad::Drawing* d = drawing();
            const double tolerance = kPickBoxPixels / std::max(canvas_->view.scale, 1e-12);
            const auto handle = d ? cad::EntityAtPoint(*d, world, tolerance) : std::nullopt;
            if (!handle) {
                Log("図形が見つかりません");
                return;
            }
            if (request_.kind == Request::Entity) {
                request_.pick = host::EntityPick{HandleText(*handle), world, tolerance};
                Answer();
                return;
            }
            const std::string text = HandleText(*handle);
            if (std::find(request_.handles.begin(), request_.handles.end(), text) == request_.handles.end())
                request_.handles.push_back(text);
            Log("1 個を検出 (合計 " + std::to_string(request_.handles.size()) + " 個)");
            return;
        }
    }
}

void DrawingWindow::WindowAt(TAcadPoint from, TAcadPoint to) {
    if (request_.kind != Request::Selection) return;
    host::ScreenSelection s;
    s.mode = to.x >= from.x ? host::ScreenSelection::Mode::Window : host::ScreenSelection::Mode::Crossing;
    s.corner1 = from;
    s.corner2 = to;
    const cad::Drawing* d = drawing();
    const std::size_t found = d ? cad::ResolveScreenSelection(*d, s, {}).size() : 0;
    request_.selection.push_back(s);
    Log(std::to_string(found) + " 個を検出");
}

void DrawingWindow::Submit(const std::string& typed) {
    switch (request_.kind) {
        case Request::None: {
            if (typed.empty()) return;
            Log("コマンド: " + typed);
            try {
                // Enter ends the typed command; what it needs next is asked in this window.
                cad_->SendCommand(typed + "\r");
            } catch (const host::HostError& e) {
                Log(e.what());
            }
            DocumentChanged();
            return;
        }
        case Request::Text:
            request_.text = typed;
            Answer();
            return;
        case Request::Selection:
            if (!request_.handles.empty()) {
                host::ScreenSelection s;
                s.mode = host::ScreenSelection::Mode::Handles;
                s.names = request_.handles;
                request_.selection.push_back(s);
            }
            Answer();
            return;
        case Request::Entity:
            if (typed.empty()) return Cancel();
            request_.pick = host::EntityPick{typed, {}, 0};
            Answer();
            return;
        case Request::Point:
        case Request::Insertion:
        case Request::Angle: {
            // Enter where a value is required cancels, as in the CAD program.
            if (typed.empty()) return Cancel();
            if (const auto p = ParsePoint(typed)) {
                if (request_.kind == Request::Angle) {
                    ClickAt(*p);
                } else {
                    request_.point = *p;
                    Answer();
                }
                return;
            }
            if (request_.kind == Request::Angle) {
                if (const auto degrees = ParseNumber(typed)) {
                    request_.angle = *degrees * M_PI / 180.0;
                    Answer();
                    return;
                }
            }
            Log("点は X,Y または X,Y,Z で入力してください");
            return;
        }
    }
}

void DrawingWindow::Cancel() {
    if (request_.kind == Request::None) return;
    request_.answered = false;
    if (loop_) loop_->quit();
}

void DrawingWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Submit(input_->text().toStdString());
        input_->clear();
        return;
    }
    // Typing anywhere in the window goes to the command line.
    if (!event->text().isEmpty() && event->text()[0].isPrint()) {
        input_->setFocus();
        input_->insert(event->text());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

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
