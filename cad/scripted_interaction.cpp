// Answers from a queue; each request takes the next answer, or is cancelled when none is left.
#include "cad/scripted_interaction.h"

#include <sstream>

#include "cad/system_variables.h"
#include "core/angles.h"
#include "core/geometry.h"
#include "host/host_error.h"

namespace velsorn::cad {

namespace {

using host::HostError;
using Kind = ScriptedInteraction::Answer::Kind;

// Plays the user's side of the command line from a first-in, first-out queue. The Answer...
// methods and AddAnswer, which reads a script line, push at the back; the Get... methods and
// SelectObjects take from the front, mostly through Take, and check that the kind fits the
// question. Prompts and replies are logged in transcript_ along the way. Answers have to be queued
// before the request that needs them, since a request that finds the queue empty throws the cancel
// error instead of waiting.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::Point: return "point";
        case Kind::Angle: return "angle";
        case Kind::TwoPoints: return "angle (two points)";
        case Kind::Entity: return "entity";
        case Kind::Selection: return "select";
        case Kind::Insertion: return "insert";
        case Kind::Text: return "text";
        case Kind::Enter: return "enter";
        case Kind::Cancel: return "cancel";
    }
    return "";
}

// Splits at any run of whitespace. A point must therefore be written without blanks: "point 1, 2"
// gives three words and is refused by the word count in AddAnswer.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::vector<std::string> CommaList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    // Empty items are dropped, so "A,,B" gives A and B, and "," gives an empty list.
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

TAcadPoint PointWord(const std::string& w, std::string_view line) {
    TAcadPoint p;
    // The error quotes the whole script line, not just the word that failed, so the line can be
    // found in the script.
    if (!ParsePointInput(w, p)) throw HostError("点が読めません: " + std::string(line));
    return p;
}

std::string PointText(TAcadPoint p) { return FormatVariable(p); }

}  // namespace

void ScriptedInteraction::AnswerPoint(TAcadPoint p) {
    Answer a;
    a.kind = Kind::Point;
    a.p1 = p;
    Push(a);
}

void ScriptedInteraction::AnswerAngle(double radians) {
    Answer a;
    a.kind = Kind::Angle;
    a.angle = radians;
    Push(a);
}

void ScriptedInteraction::AnswerTwoPoints(TAcadPoint from, TAcadPoint to) {
    Answer a;
    a.kind = Kind::TwoPoints;
    a.p1 = from;
    a.p2 = to;
    Push(a);
}

void ScriptedInteraction::AnswerEntity(const std::string& handle) {
    Answer a;
    a.kind = Kind::Entity;
    a.entity.handle = handle;
    Push(a);
}

void ScriptedInteraction::AnswerEntityAt(TAcadPoint p, double tolerance) {
    Answer a;
    a.kind = Kind::Entity;
    a.entity.point = p;
    // pick_tolerance is read when the answer is queued, so changing it later does not affect this
    // answer. The handle stays empty, which is how GetEntity tells a pick by position from one by
    // handle.
    a.entity.tolerance = tolerance < 0 ? pick_tolerance : tolerance;
    Push(a);
}

void ScriptedInteraction::AnswerSelection(const host::ScreenSelection& s) {
    Answer a;
    a.kind = Kind::Selection;
    a.selection = s;
    Push(a);
}

// Rests on the default mode of ScreenSelection; changing that default would change what this
// answer selects.
void ScriptedInteraction::AnswerSelectAll() { AnswerSelection({}); }

void ScriptedInteraction::AnswerSelectLayers(const std::vector<std::string>& layers) {
    host::ScreenSelection s;
    s.mode = host::ScreenSelection::Mode::Layers;
    s.names = layers;
    AnswerSelection(s);
}

void ScriptedInteraction::AnswerSelectHandles(const std::vector<std::string>& handles) {
    host::ScreenSelection s;
    s.mode = host::ScreenSelection::Mode::Handles;
    s.names = handles;
    AnswerSelection(s);
}

void ScriptedInteraction::AnswerSelectCrossing(TAcadPoint c1, TAcadPoint c2) {
    host::ScreenSelection s;
    s.mode = host::ScreenSelection::Mode::Crossing;
    s.corner1 = c1;
    s.corner2 = c2;
    AnswerSelection(s);
}

void ScriptedInteraction::AnswerInsertion(TAcadPoint p) {
    Answer a;
    a.kind = Kind::Insertion;
    a.p1 = p;
    Push(a);
}

void ScriptedInteraction::AnswerText(const std::string& text) {
    Answer a;
    a.kind = Kind::Text;
    a.text = text;
    Push(a);
}

// Kind::Enter is the default kind of an Answer, so an untouched one is enough.
void ScriptedInteraction::AnswerEnter() { Push(Answer{}); }

void ScriptedInteraction::AnswerCancel() {
    Answer a;
    a.kind = Kind::Cancel;
    Push(a);
}

void ScriptedInteraction::AddAnswer(std::string_view line) {
    const std::vector<std::string> w = Words(line);
    const std::string bad = "答えが読めません: " + std::string(line);
    if (w.empty()) throw HostError(bad);
    const std::string& k = w[0];
    // The word count is part of each match. A line with a word too many, such as "enter now",
    // falls through to the error at the end rather than being taken in part.
    if (k == "enter" && w.size() == 1) return AnswerEnter();
    if (k == "cancel" && w.size() == 1) return AnswerCancel();
    if (k == "point" && w.size() == 2) return AnswerPoint(PointWord(w[1], line));
    if (k == "insert" && w.size() == 2) return AnswerInsertion(PointWord(w[1], line));
    if (k == "entity" && w.size() == 2) return AnswerEntity(w[1]);
    if (k == "entity-at" && w.size() == 2) return AnswerEntityAt(PointWord(w[1], line));
    if (k == "angle" && w.size() == 3) return AnswerTwoPoints(PointWord(w[1], line), PointWord(w[2], line));
    if (k == "angle" && w.size() == 2) {
        double deg;
        if (!ParseRealInput(w[1], deg)) throw HostError(bad);
        // Scripts give degrees, the queue holds radians: "angle 90" is stored as about 1.5708.
        return AnswerAngle(deg * kDegree);
    }
    if (k == "text") {
        // Works on the raw line instead of the split words so that inner spacing survives. Only
        // one space after the keyword is the separator: "text  A B" with two spaces gives " A B",
        // and "text" alone gives an empty string.
        const auto at = line.find("text");
        std::string rest(line.substr(at + 4));
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        return AnswerText(rest);
    }
    if (k == "select" && w.size() >= 2) {
        if (w[1] == "all" && w.size() == 2) return AnswerSelectAll();
        if (w[1] == "layers" && w.size() == 3) return AnswerSelectLayers(CommaList(w[2]));
        if (w[1] == "handles" && w.size() == 3) return AnswerSelectHandles(CommaList(w[2]));
        if ((w[1] == "crossing" || w[1] == "window") && w.size() == 4) {
            host::ScreenSelection s;
            s.mode = w[1] == "crossing" ? host::ScreenSelection::Mode::Crossing : host::ScreenSelection::Mode::Window;
            s.corner1 = PointWord(w[2], line);
            s.corner2 = PointWord(w[3], line);
            return AnswerSelection(s);
        }
    }
    throw HostError(bad);
}

void ScriptedInteraction::Message(std::string_view text) { transcript_ += text; }

ScriptedInteraction::Answer ScriptedInteraction::Take(std::string_view prompt) {
    // Logged before the queue is looked at, so the transcript shows which question was cancelled
    // or left without an answer.
    transcript_ += prompt;
    if (queue_.empty()) {
        transcript_ += std::string(HostError::kCancelText) + "\n";
        throw HostError::Cancel();
    }
    // The answer leaves the queue before the caller checks its kind. After a misfit the next
    // request goes on with the following answer and does not meet the same one again.
    Answer a = std::move(queue_.front());
    queue_.pop_front();
    if (a.kind == Kind::Cancel) {
        transcript_ += std::string(HostError::kCancelText) + "\n";
        throw HostError::Cancel();
    }
    return a;
}

// Does not return, which the callers rely on: in GetAngle the angle would otherwise be read
// without having been set.
void ScriptedInteraction::Misfit(const Answer& a, std::string_view request) {
    transcript_ += "\n";
    throw HostError(std::string("答え \"") + KindName(a.kind) + "\" は " + std::string(request) +
                    " の問いに合いません.");
}

// Enter gives no point and counts as a cancel. Point and Insertion answers are interchangeable
// here and in GetInsertionPoint.
TAcadPoint ScriptedInteraction::GetPoint(std::string_view prompt, const std::optional<TAcadPoint>&) {
    Answer a = Take(prompt);
    if (a.kind == Kind::Enter) {
        transcript_ += "\n";
        throw HostError::Cancel();
    }
    if (a.kind != Kind::Point && a.kind != Kind::Insertion) Misfit(a, "point");
    transcript_ += PointText(a.p1) + "\n";
    return a.p1;
}

double ScriptedInteraction::GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) {
    Answer a = Take(prompt);
    double angle;
    switch (a.kind) {
        case Kind::Angle: angle = a.angle; break;
        case Kind::TwoPoints: angle = static_cast<double>(Angle2D(a.p1, a.p2)); break;
        case Kind::Point:
            // A single point gives an angle only when the request has a base point to measure
            // from; without one it is a misfit.
            if (!base) Misfit(a, "angle");
            angle = static_cast<double>(Angle2D(*base, a.p1));
            break;
        case Kind::Enter: transcript_ += "\n"; throw HostError::Cancel();
        default: Misfit(a, "angle");
    }
    // The transcript shows degrees, the caller gets radians.
    transcript_ += FormatVariable(angle / kDegree) + "\n";
    return angle;
}

host::EntityPick ScriptedInteraction::GetEntity(std::string_view prompt) {
    Answer a = Take(prompt);
    if (a.kind == Kind::Enter) {
        transcript_ += "\n";
        throw HostError::Cancel();
    }
    // A plain point serves as a pick at that place. Unlike AnswerEntityAt, it uses the
    // pick_tolerance in force at the time of the request.
    if (a.kind == Kind::Point) {
        a.entity.point = a.p1;
        a.entity.tolerance = pick_tolerance;
    } else if (a.kind != Kind::Entity) {
        Misfit(a, "entity");
    }
    transcript_ += (a.entity.handle.empty() ? PointText(a.entity.point) : a.entity.handle) + "\n";
    return a.entity;
}

std::vector<host::ScreenSelection> ScriptedInteraction::SelectObjects(std::string_view prompt) {
    Answer a = Take(prompt);
    // The selection itself is not echoed; only the prompt's line is ended.
    transcript_ += "\n";
    // Enter ends the selection with an empty list, where the point, angle and entity requests
    // treat it as a cancel.
    if (a.kind == Kind::Enter) return {};
    if (a.kind != Kind::Selection) Misfit(a, "select");
    return {a.selection};
}

TAcadPoint ScriptedInteraction::GetInsertionPoint(std::string_view prompt, const host::InsertionRequest&) {
    Answer a = Take(prompt);
    if (a.kind == Kind::Enter) {
        transcript_ += "\n";
        throw HostError::Cancel();
    }
    if (a.kind != Kind::Insertion && a.kind != Kind::Point) Misfit(a, "insert");
    transcript_ += PointText(a.p1) + "\n";
    return a.p1;
}

std::string ScriptedInteraction::GetText(std::string_view prompt, std::string_view typed) {
    // Take is not used here, because the front answer has to be looked at before deciding whether
    // to remove it.
    transcript_ += prompt;
    transcript_ += typed;
    // A value half typed on the command line is taken as it stands when the script goes on
    // with a point or has nothing more to say, as if the user had pressed Enter.
    if (!typed.empty() &&
        (queue_.empty() || queue_.front().kind == Kind::Insertion || queue_.front().kind == Kind::Point)) {
        transcript_ += "\n";
        // The point stays queued for the request that follows: with "5" typed and a point in
        // front, this returns "5" and a following GetPoint takes the point.
        return std::string(typed);
    }
    if (queue_.empty() || queue_.front().kind == Kind::Cancel) {
        // The queue may be empty here, and pop_front on an empty deque is undefined.
        if (!queue_.empty()) queue_.pop_front();
        transcript_ += std::string(HostError::kCancelText) + "\n";
        throw HostError::Cancel();
    }
    Answer a = std::move(queue_.front());
    queue_.pop_front();
    // Enter accepts what was typed so far, which may be nothing.
    if (a.kind == Kind::Enter) {
        transcript_ += "\n";
        return std::string(typed);
    }
    if (a.kind != Kind::Text) Misfit(a, "text");
    transcript_ += a.text + "\n";
    // The answer continues the typed part: "AB" typed and "CD" answered give "ABCD".
    return typed.empty() ? a.text : std::string(typed) + a.text;
}

}  // namespace velsorn::cad
