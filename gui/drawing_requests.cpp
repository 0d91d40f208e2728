// The requests of the CAD: each waits in a nested event loop until a click, a drag, a typed answer
// or Escape answers it.
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cad/selection.h"
#include "gui/drawing_canvas.h"
#include "gui/drawing_window.h"
#include "gui/qt_text.h"
#include "host/host_error.h"

namespace velsorn::gui {
namespace {

// Upper-case hex with no prefix, so 255 becomes "FF". Marked() reads these strings back in base
// 16, so the two must keep the same form.
std::string HandleText(cad::Handle h) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
    return text;
}

// Radians counter-clockwise from the X axis, from -pi to pi; (0,0) to (0,5) gives pi/2. Z is
// ignored.
double AngleBetween(TAcadPoint from, TAcadPoint to) {
    return std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
}

}  // namespace

DrawingWindow::Pending DrawingWindow::Wait(Request kind, std::string_view prompt,
                                           const std::optional<TAcadPoint>& base) {
    // One request at a time: a second one (a button pressed while the CAD waits) is cancelled.
    if (request_.kind != Request::None) throw host::HostError::Cancel();
    // Starts from a blank Pending, so no handles, corners or answer of an earlier request can leak
    // into this one.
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
    // Answer() and Cancel() reach this loop through loop_ while exec() keeps the caller's stack
    // waiting here.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    // Must run before request_ is moved away: Marked() resolves the picks and boxes only while the
    // kind is still Selection.
    if (kind == Request::Selection && request_.answered) {
        last_selection_ = Marked();
        marked_.clear();
    }
    // request_ is emptied before the throw below, or a cancelled request would keep its kind and
    // make the next Wait() refuse.
    Pending done = std::move(request_);
    request_ = Pending{};
    prompt_->setText(QStringLiteral("コマンド:"));
    canvas_->update();
    if (!done.answered) throw host::HostError::Cancel();
    return done;
}

// The caller fills in its field of request_ first; this only flags the request as answered and
// lets Wait() go on.
void DrawingWindow::Answer() {
    request_.answered = true;
    if (loop_) loop_->quit();
}

TAcadPoint DrawingWindow::GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base) {
    return Wait(Request::Point, prompt, base).point;
}

// The result is in radians on both ways in: Submit() converts typed degrees, so 90 gives pi/2, and
// ClickAt() measures between two points.
double DrawingWindow::GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) {
    return Wait(Request::Angle, prompt, base).angle;
}

host::EntityPick DrawingWindow::GetEntity(std::string_view prompt) {
    return Wait(Request::Entity, prompt, std::nullopt).pick;
}

// Windows and boxes come in the order given. Single picks follow as one Handles entry that
// Submit() adds on the closing empty Enter. Enter with nothing chosen returns an empty list, not a
// cancel.
std::vector<host::ScreenSelection> DrawingWindow::SelectObjects(std::string_view prompt) {
    return Wait(Request::Selection, prompt, std::nullopt).selection;
}

TAcadPoint DrawingWindow::GetInsertionPoint(std::string_view prompt, const host::InsertionRequest& request) {
    // The block follows the cursor: what it needs of the drawing is taken once, here.
    preview_ = cad::Drawing{};
    if (const cad::Drawing* d = drawing()) {
        preview_.layers = d->layers;
        preview_.linetypes = d->linetypes;
        preview_.blocks = d->blocks;
    }
    cad::Entity insert;
    insert.kind = cad::EntityKind::Insert;
    // The request's rotation is in radians and the insert's in degrees: pi/2 becomes 90.
    insert.geom = cad::InsertGeom{request.block, {}, request.scale, request.rotation * 180 / 3.14159265358979323846};
    preview_.model_space.push_back(insert);
    // A destructor, so that the preview also goes when Wait() throws on a cancel.
    struct Clear {
        cad::Drawing& d;
        ~Clear() { d = cad::Drawing{}; }
    } clear{preview_};
    const TAcadPoint at = Wait(Request::Insertion, prompt, std::nullopt).point;
    // Counts only completed placements, as a cancel throws past this line.
    ++placements_;
    return at;
}

std::string DrawingWindow::GetText(std::string_view prompt, std::string_view typed) {
    // Wait() makes the same test, but too late: the default would already have overwritten what is
    // in the input field for the waiting request.
    if (request_.kind != Request::None) throw host::HostError::Cancel();
    input_->setText(Q(typed));
    // Wait() clears nothing typed in advance, so the default stays in the field.
    return Wait(Request::Text, prompt, std::nullopt).text;
}

// Also takes points typed on the command line. A click that cannot complete the request leaves it
// waiting.
void DrawingWindow::ClickAt(TAcadPoint world) {
    switch (request_.kind) {
        case Request::None:
        case Request::Text: return;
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
            // The base is the caller's or the first click. With base (0,0), a click at (10,10)
            // gives pi/4.
            request_.angle = AngleBetween(*request_.base, world);
            Answer();
            return;
        case Request::Entity:
        case Request::Selection: {
            // A typed WINDOW or CROSSING goes ahead of picking, so the next two clicks are corners
            // even when they land on an entity.
            if (request_.kind == Request::Selection && request_.box_mode) {
                if (!request_.box_first) {
                    request_.box_first = world;
                    Log("もう一方のコーナーを指示:");
                    return;
                }
                host::ScreenSelection box;
                box.mode = *request_.box_mode;
                box.corner1 = *request_.box_first;
                box.corner2 = world;
                // Leaves box mode after one box, so the next click picks an entity again.
                request_.box_mode.reset();
                request_.box_first.reset();
                AddSelection(box);
                return;
            }
            const cad::Drawing* d = drawing();
            // Turns the pick box into drawing units, so it covers the same pixels at each zoom: at
            // scale 2, 5 pixels are 2.5 units. The floor keeps a zero scale from dividing.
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
            // Picking the same entity twice adds nothing, and the total logged below stays as it
            // was.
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
    // The drag direction picks the mode: x from 4 to 10 is a Window, from 10 to 4 a Crossing, and
    // equal x counts as Window.
    s.mode = to.x >= from.x ? host::ScreenSelection::Mode::Window : host::ScreenSelection::Mode::Crossing;
    s.corner1 = from;
    s.corner2 = to;
    AddSelection(s);
}

// Resolved here only for the count in the log. The selection itself is stored unresolved, even
// when it finds nothing.
void DrawingWindow::AddSelection(const host::ScreenSelection& s) {
    const cad::Drawing* d = drawing();
    const std::size_t found = d ? cad::ResolveScreenSelection(*d, s, {}).size() : 0;
    request_.selection.push_back(s);
    Log(std::to_string(found) + " 個を検出");
}

// Does not throw here, in the event handler: it ends the loop, and Wait() throws the cancel to the
// code that asked.
void DrawingWindow::Cancel() {
    if (request_.kind == Request::None) return;
    request_.answered = false;
    if (loop_) loop_->quit();
}

}  // namespace velsorn::gui
