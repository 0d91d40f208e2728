// The command line: the log of what the CAD writes, and typed input that starts a command or
// answers the request waiting for it.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/angles.h"
#include "gui/drawing_canvas.h"
#include "gui/drawing_window.h"
#include "gui/qt_text.h"
#include "host/host_error.h"

namespace velsorn::gui {
namespace {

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

}  // namespace

void DrawingWindow::Log(std::string_view text) {
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::string clean;
    for (char c : line)
        if (c != '\r') clean += c;
    log_->appendPlainText(Q(clean));
    canvas_->update();
}

void DrawingWindow::Submit(const std::string& typed) {
    switch (request_.kind) {
        case Request::None: {
            if (typed.empty() || RefusedWhileBusy()) return;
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
            if (typed.empty()) {
                if (!request_.handles.empty()) {
                    host::ScreenSelection s;
                    s.mode = host::ScreenSelection::Mode::Handles;
                    s.names = request_.handles;
                    request_.selection.push_back(s);
                }
                Answer();
                return;
            }
            return TypedSelection(typed);
        case Request::Entity:
            if (typed.empty()) return Cancel();
            // A point picks what lies there; anything else is taken as the entity's handle.
            if (const auto p = ParsePoint(typed)) return ClickAt(*p);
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
                    request_.angle = *degrees * kPiDouble / 180.0;
                    Answer();
                    return;
                }
            }
            Log(request_.kind == Request::Angle ? "角度 (度) または点 X,Y を入力してください"
                                                : "点は X,Y または X,Y,Z で入力してください");
            return;
        }
    }
}

void DrawingWindow::TypedSelection(const std::string& typed) {
    std::string word = typed.substr(0, typed.find(' '));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string rest = word.size() < typed.size() ? typed.substr(word.size() + 1) : "";
    using Mode = host::ScreenSelection::Mode;
    if (word == "ALL" || word == "AL") {
        host::ScreenSelection all;
        all.mode = Mode::All;
        AddSelection(all);
        return;
    }
    if (word == "WINDOW" || word == "W" || word == "CROSSING" || word == "C") {
        const Mode mode = word[0] == 'W' ? Mode::Window : Mode::Crossing;
        // Two corners typed after the word, or shown by the next two clicks.
        const auto split = rest.find(' ');
        const auto a = split == std::string::npos ? std::nullopt : ParsePoint(rest.substr(0, split));
        const auto b = split == std::string::npos ? std::nullopt : ParsePoint(rest.substr(split + 1));
        if (a && b) {
            host::ScreenSelection box;
            box.mode = mode;
            box.corner1 = *a;
            box.corner2 = *b;
            AddSelection(box);
            return;
        }
        request_.box_mode = mode;
        request_.box_first.reset();
        Log("最初のコーナーを指示:");
        return;
    }
    if (const auto p = ParsePoint(typed)) return ClickAt(*p);
    Log("点, ALL, WINDOW (W), CROSSING (C) を入力するか, Enter で選択を終了してください");
}

bool DrawingWindow::eventFilter(QObject* watched, QEvent* event) {
    // The command line would keep Ctrl+Z and Ctrl+Y for its own text: they belong to the drawing.
    if (watched == input_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void DrawingWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // What was typed belongs to what Esc ends: sent with the next Enter it would answer the
        // next request.
        input_->clear();
        canvas_->setFocus(Qt::OtherFocusReason);
        if (request_.kind != Request::None) Cancel();
        else if (stop_run) stop_run();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The command line's own Enter has answered already; this one comes up from it unused.
        if (focusWidget() == input_) return;
        const std::string typed = input_->text().toStdString();
        input_->clear();
        Submit(typed);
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

}  // namespace velsorn::gui
