// Command interpreter: splits typed text into inputs, runs each command, and asks the user
// (through the interaction) for what the text leaves open. Text typed by another program may
// end inside a command: the command then waits, and runs again from its start with the text
// that follows, so commands change the drawing only once their input is complete.
#include "cad/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cad/document.h"
#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "cad/entity_geometry.h"
#include "cad/host_objects.h"
#include "cad/names.h"
#include "cad/selection.h"
#include "cad/system_variables.h"
#include "cad/transform.h"
#include "core/angles.h"

namespace velsorn::cad {

namespace {

using host::HostError;

constexpr char kCancelChar = host::kCancelCharacter;
constexpr const char* kIdle = host::kIdlePrompt;

// The typed text ended where the running command waits for another typed input.
struct WaitForInput {};

// Typed input, consumed one input at a time.
class InputBuffer {
public:
    // The text is taken over whole and stays unchanged while pos_ moves through it, so a waiting
    // command can be cut out again from its first character.
    explicit InputBuffer(std::string text) : text_(std::move(text)) {}

    bool empty() const { return pos_ >= text_.size(); }
    std::size_t pos() const { return pos_; }
    const std::string& text() const { return text_; }

    // The next input. `complete` is false when the text ends inside it (the user is still
    // typing it); `cancelled` when a cancel character came first. A whole line ends only at a
    // carriage return or line feed (file names hold blanks).
    std::string Next(bool& complete, bool& cancelled, bool whole_line = false) {
        // An input ends at a blank, and an ending directly after another one gives an empty input,
        // which the prompts take as Enter. "5,5 " gives "5,5" once, while "5,5  " gives "5,5" and
        // then "".
        complete = true;
        cancelled = false;
        std::string token;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == kCancelChar) {
                // The characters read before the cancel are dropped with it, so a half-typed
                // answer is not acted on.
                cancelled = true;
                return "";
            }
            if ((c == ' ' && !whole_line) || c == '\r' || c == '\n') {
                // A carriage return and line feed pair counts as one ending. Read as two, it would
                // add an empty input that answers the next prompt with Enter.
                if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
                return token;
            }
            token += c;
        }
        // By now the position stands at the end of the text, so empty() is true and later prompts
        // of the same command find nothing left to read.
        complete = false;
        return token;
    }

    // True when the rest of the text is one input the user has not finished typing.
    bool EndsInsideInput() const {
        if (empty()) return false;
        return text_.find_first_of(std::string(" \r\n") + kCancelChar, pos_) == std::string::npos;
    }

    // Drops the rest of the current command's input up to (not including) a cancel character.
    void SkipToCancel() {
        while (pos_ < text_.size() && text_[pos_] != kCancelChar) ++pos_;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Sets the command's name for CMDNAMES while it runs.
class RunningCommand {
public:
    RunningCommand(CadDocument& doc, const std::string& name) : doc_(doc) { doc_.command_name = name; }
    // The destructor also runs when WaitForInput unwinds the command, which is why Run sets the
    // name again for a command left waiting.
    ~RunningCommand() { doc_.command_name.clear(); }

private:
    CadDocument& doc_;
};

// One answer at a prompt that takes points and keywords.
struct PointInput {
    // Set for an empty answer; point and keyword are then unset. AskPoint fills just one of the
    // three for each answer.
    bool enter = false;
    std::optional<TAcadPoint> point;
    std::string keyword;  // upper case
};

// Formats with four decimals for the ID command, so 1.5 becomes "1.5000". The value is narrowed to
// double because "%.4f" takes a double.
std::string Fixed4(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    return buf;
}

class Interpreter {
public:
    Interpreter(CadDocument& doc, std::string text, bool may_wait)
        : doc_(doc), in_(std::move(text)), may_wait_(may_wait) {}

    // Runs the commands of the text in turn. A HostError ends one command and is printed, while
    // WaitForInput ends the whole run and leaves the unfinished command in the document for
    // Execute to pick up.
    void Run() {
        while (!in_.empty()) {
            // Both marks are taken before the command word is read, so that a waiting command can
            // be stored from its first character and its echo cut from the history.
            const std::size_t start = in_.pos();
            const std::size_t mark = doc_.history.size();
            // Waiting is decided per command: a user's answer in an earlier command does not stop
            // this one from waiting.
            asked_user_ = false;
            std::string name;
            try {
                bool complete, cancelled;
                std::string word = in_.Next(complete, cancelled);
                // A cancel or a bare Enter at the idle prompt does nothing; the last command is
                // not repeated.
                if (cancelled || (complete && word.empty())) continue;
                if (!complete) word = Complete(kIdle, word);
                if (word.empty()) continue;
                name = UpperName(word[0] == '\'' ? word.substr(1) : word);
                doc_.Record(kIdle + word + "\n");
                doc_.EndStep();  // each command is a step of its own
                try {
                    Dispatch(word);
                } catch (const HostError& e) {
                    // A cancel prints a fixed text, other errors their own message. WaitForInput
                    // is not a HostError, so it passes this handler and reaches the outer one.
                    doc_.Print(std::string(e.cancelled() ? HostError::kCancelText : e.what()) + "\n");
                    // What is left was typed as answers to the failed command and must not be read
                    // as new commands. Reading goes on at the next cancel character, if there is
                    // one.
                    in_.SkipToCancel();
                }
                // Reached after an error too, so whatever a cancelled LINE or PLINE has drawn does
                // not run into the next command's step.
                doc_.EndStep();
            } catch (const WaitForInput&) {
                doc_.pending_input = in_.text().substr(start);
                doc_.pending_history = mark;
                // RunningCommand has already cleared the name during unwinding. It stays empty
                // when the text ended inside the command word itself.
                doc_.command_name = name;
                return;
            }
            doc_.prompt_line = kIdle;
        }
        doc_.prompt_line = kIdle;
    }

private:
    // The rest of an input the text ends in: waited for, or asked from the user.
    std::string Complete(const std::string& prompt, const std::string& typed) {
        // An answer given through the interaction is not part of the typed text. After one, a
        // replay could not repeat it, so the command has to go on to its end in this call.
        if (may_wait_ && !asked_user_) {
            doc_.prompt_line = prompt + typed;
            throw WaitForInput{};
        }
        // Once the user has answered, running the command again would ask again.
        asked_user_ = true;
        return doc_.interaction().GetText(prompt, typed);
    }

    // One input for a prompt: from the text when it holds one, else waited for or asked.
    std::string Ask(const std::string& prompt, bool whole_line = false) {
        // Set before anything is read, so the prompt is visible to callers while the command waits
        // or the user is being asked.
        doc_.prompt_line = prompt;
        bool complete = false, cancelled = false;
        std::string word;
        if (!in_.empty()) {
            word = in_.Next(complete, cancelled, whole_line);
            if (cancelled) throw HostError::Cancel();
        }
        // Also taken when no text was left at all: complete is then still false and word is empty.
        if (!complete) word = Complete(prompt, word);
        // The echo is written once the answer is whole; a prompt that starts waiting leaves the
        // function above and records nothing.
        doc_.Record(prompt + word + "\n");
        return word;
    }

    // A point or a keyword. Points the text does not hold are shown by the user when
    // `users_point` is set (or nothing can wait), else waited for like any typed input.
    PointInput AskPoint(const std::string& prompt, bool users_point = false) {
        PointInput r;
        // The user is asked only when the text is used up. If it holds even part of an input, that
        // part goes through Ask and is completed there as text.
        if (in_.empty() && (users_point || !may_wait_ || asked_user_)) {
            doc_.prompt_line = prompt;
            asked_user_ = true;
            doc_.Record(prompt);
            try {
                r.point = doc_.interaction().GetPoint(prompt, std::nullopt);
            } catch (const HostError&) {
                // The prompt was recorded without a line end, so a failed or cancelled pick closes
                // the line before the error text follows.
                doc_.Record("\n");
                throw;
            }
            r.point = Rounded(*r.point);
            doc_.Record(FormatVariable(*r.point) + "\n");
            return r;
        }
        const std::string text = Ask(prompt);
        TAcadPoint p;
        if (text.empty()) r.enter = true;
        else if (ParsePointInput(text, p)) r.point = Rounded(p);
        else r.keyword = UpperName(text);
        return r;
    }

    void SetLastPoint(TAcadPoint p) { doc_.runtime_variables["LASTPOINT"] = Rounded(p); }

    // Command names are compared before system variables. LAYERPMODE is handled as both: typed
    // alone it asks for ON or OFF, while through SETVAR it takes the general value prompt.
    void Dispatch(const std::string& word) {
        std::string upper = UpperName(word);
        // A leading apostrophe runs a command transparently; here every command may.
        if (!upper.empty() && upper[0] == '\'') upper.erase(0, 1);
        if (upper == "-INSERT") return Insert();
        if (upper == "SELECT") return Select();
        if (upper == "DXFOUT") return DxfOut();
        if (upper == "LINE") return Line();
        if (upper == "PLINE") return Pline();
        if (upper == "UNDO") return UndoCommand();
        if (upper == "REDO") return RedoCommand();
        if (upper == "ID") return IdPoint();
        if (upper == "SETVAR") return SetVar();
        if (upper == "LAYERPMODE") return LayerPMode();
        if (IsSystemVariable(upper)) return SetVariable(upper);
        doc_.Print("未知のコマンド \"" + word + "\".\n");
    }

    void SetVar() {
        RunningCommand running(doc_, "SETVAR");
        const std::string name = UpperName(Ask("変数名を入力 または [?]: "));
        if (name.empty()) return;
        if (!IsSystemVariable(name)) {
            doc_.Print("変数名 \"" + name + "\" はありません.\n");
            return;
        }
        SetVariable(name);
    }

    void SetVariable(const std::string& name) {
        // Needed here as well as in SetVar, since Dispatch calls this directly when a variable's
        // name is typed as a command. When nested, the inner object clears the name first, so
        // nothing that needs it may follow the call in SetVar.
        RunningCommand running(doc_, "SETVAR");
        const host::VariableValue value = GetSystemVariable(doc_, name);
        const std::string current = FormatVariable(value);
        if (IsReadOnlyVariable(name)) {
            // Text values are shown in quotes, other kinds bare.
            const bool text = std::holds_alternative<std::string>(value);
            doc_.Print(name + " = " + (text ? "\"" + current + "\"" : current) + " (読み込み専用)\n");
            return;
        }
        const std::string text = Ask(name + " の新しい値を入力 <" + current + ">: ");
        // Enter keeps the current value and writes nothing.
        if (text.empty()) return;
        SetSystemVariable(doc_, name, ParseVariableInput(name, text));
    }

    void LayerPMode() {
        RunningCommand running(doc_, "LAYERPMODE");
        const int on = host::VariableInt(GetSystemVariable(doc_, "LAYERPMODE"));
        const std::string key =
            UpperName(Ask(std::string("LAYERP 変更記録 [オン(ON)/オフ(OFF)] <") + (on ? "ON" : "OFF") + ">: "));
        if (key == "ON" || key == "OFF") SetSystemVariable(doc_, "LAYERPMODE", key == "ON" ? 1 : 0);
        else if (!key.empty()) doc_.Print("ON または OFF が必要です.\n");
    }

    // Asks until the answer parses as a number. Enter gives the fallback, which callers must keep
    // equal to the default shown in their prompt.
    double AskReal(const std::string& prompt, double fallback) {
        while (true) {
            const std::string text = Ask(prompt);
            if (text.empty()) return fallback;
            double v;
            if (ParseRealInput(text, v)) return v;
            doc_.Print("数値を入力してください.\n");
        }
    }

    void Insert() {
        RunningCommand running(doc_, "-INSERT");
        const std::string name = Ask("ブロック名を入力: ");
        if (name.empty()) return;
        const Block* block = FindBlock(doc_.drawing(), name);
        if (!block) {
            doc_.Print("ブロック \"" + name + "\" が見つかりません.\n");
            return;
        }
        host::InsertionRequest request;
        request.block = block->name;
        bool scale_set = false, rotation_set = false;
        double rotation_deg = 0, rotation_default = 0;
        bool rotation_left = false;
        TAcadPoint at;
        const std::string point_prompt = "挿入位置を指定 または [尺度(S)/回転(R)]: ";
        while (true) {
            if (in_.empty()) {
                asked_user_ = true;
                doc_.prompt_line = point_prompt;
                at = doc_.interaction().GetInsertionPoint(point_prompt, request);
                doc_.Record(point_prompt + FormatVariable(at) + "\n");
                break;
            }
            const std::string word = Ask(point_prompt);
            const std::string key = UpperName(word);
            if (key == "S") {
                const double s = AskReal("尺度を指定 <1>: ", 1);
                request.scale = {s, s, s};
                scale_set = true;
            } else if (key == "R" && in_.EndsInsideInput()) {
                // An angle left unconfirmed on the command line turns the preview now and is
                // the default of the rotation asked once the user has shown the position.
                bool complete, cancelled;
                double v;
                if (ParseRealInput(in_.Next(complete, cancelled), v)) rotation_default = v;
                rotation_left = true;
                request.rotation = rotation_default * kDegree;
            } else if (key == "R") {
                rotation_deg = AskReal("回転角度を指定 <0>: ", 0);
                request.rotation = rotation_deg * kDegree;
                rotation_set = true;
            } else if (ParsePointInput(word, at)) {
                break;
            } else {
                doc_.Print("点または オプション キーワードが必要です.\n");
            }
        }
        if (!scale_set) {
            const double s = AskReal("尺度を指定 <1>: ", 1);
            request.scale = {s, s, s};
        }
        if (!rotation_set) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.12g", rotation_default);
            const std::string prompt = std::string("回転角度を指定 <") + shown + ">: ";
            // After the user has shown the position the default stands typed, so Enter keeps it.
            if (in_.empty() && asked_user_ && rotation_left) {
                const std::string text = Complete(prompt, shown);
                doc_.Record(prompt + text + "\n");
                if (text.empty() || !ParseRealInput(text, rotation_deg)) rotation_deg = rotation_default;
            } else {
                rotation_deg = AskReal(prompt, rotation_default);
            }
        }
        if (request.scale.x == 0) throw HostError("尺度に 0 は指定できません.");

        Entity e;
        e.kind = EntityKind::Insert;
        InsertGeom g;
        g.block = block->name;
        g.insertion = {static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z)};
        g.scale = request.scale;
        g.rotation_deg = rotation_deg;
        e.geom = g;
        doc_.AddEntity(kModelSpace, std::move(e));
        SetLastPoint(g.insertion);
    }

    // A point of the entity, standing for where the user picked it.
    std::optional<TAcadPoint> PointOn(Handle h) {
        const Entity* e = doc_.FindEntity(kModelSpace, h);
        if (!e) return std::nullopt;
        // Takes the start of the first piece, with z set to 0. An entity that is gone or yields no
        // pieces has no such point, and callers then leave LASTPOINT alone.
        const auto pieces = PlanPieces(doc_.drawing(), *e);
        if (pieces.empty()) return std::nullopt;
        return TAcadPoint{pieces.front().a.x, pieces.front().a.y, 0};
    }

    // The objects chosen at the selection prompt: typed keywords (SINGLE, P for the previous
    // selection, ALL) or the user's selection on screen. The history shows the count of each
    // selection and, after more than one, the total before the prompt comes back.
    std::vector<Handle> ChooseObjects() {
        const std::string prompt = "オブジェクトを選択: ";
        std::vector<Handle> chosen;
        std::vector<std::size_t> counts;
        bool single = false;
        const auto add = [&](const std::vector<Handle>& found) {
            // The count is what this selection found, repeats included, while chosen takes each
            // handle once in the order first found. Five objects followed by three of the same
            // give counts 5 and 3 and a total of 5.
            counts.push_back(found.size());
            for (Handle h : found)
                if (std::find(chosen.begin(), chosen.end(), h) == chosen.end()) chosen.push_back(h);
        };
        for (;;) {
            // With no text left the choice passes to the user even if the command could wait, and
            // that one round on screen ends the prompt.
            if (in_.empty()) {
                UsersSelection(prompt, single, add);
                break;
            }
            const std::string key = UpperName(Ask(prompt));
            if (key.empty()) break;
            if (key == "SINGLE" || key == "SI") {
                // Single mode stays on for the rest of this prompt and ends it after the next
                // selection, whether typed or made on screen.
                single = true;
                continue;
            }
            if (key == "P" || key == "ALL") {
                std::vector<Handle> found;
                if (key == "P") {
                    // The remembered handles may name entities that have since been removed, so
                    // only those still in model space count.
                    for (Handle h : doc_.previous_selection)
                        if (doc_.FindEntity(kModelSpace, h)) found.push_back(h);
                } else {
                    host::ScreenSelection all;
                    found = ResolveScreenSelection(doc_.drawing(), all, {});
                }
                add(found);
                if (single) break;
                continue;
            }
            doc_.Print("*無効な選択*\n");
        }
        for (std::size_t n : counts) doc_.Print("認識された数: " + std::to_string(n) + "\n");
        // Objects found twice count once.
        if (counts.size() > 1) doc_.Print("総数 " + std::to_string(chosen.size()) + " 個\n");
        doc_.Record(prompt + "\n");
        return chosen;
    }

    template <class Add>
    void UsersSelection(const std::string& prompt, bool single, const Add& add) {
        asked_user_ = true;
        doc_.prompt_line = prompt;
        doc_.Record(prompt + "\n");
        host::Interaction& user = doc_.interaction();
        if (single) {
            const host::EntityPick pick = user.GetEntity(prompt);
            Handle h = 0;
            if (!pick.handle.empty()) {
                h = host::ParseHandle(pick.handle);
                if (!h || !doc_.FindEntity(kModelSpace, h))
                    throw HostError("図形 " + pick.handle + " はモデル空間にありません.");
                if (auto p = PointOn(h)) SetLastPoint(*p);
            } else if (auto found = EntityAtPoint(doc_.drawing(), pick.point, pick.tolerance)) {
                h = *found;
                SetLastPoint(pick.point);
            }
            add(h ? std::vector<Handle>{h} : std::vector<Handle>{});
            return;
        }
        for (const host::ScreenSelection& s : user.SelectObjects(prompt)) {
            const std::vector<Handle> found = ResolveScreenSelection(doc_.drawing(), s, {});
            add(found);
            using Mode = host::ScreenSelection::Mode;
            if (s.mode == Mode::Window || s.mode == Mode::Crossing) SetLastPoint(s.corner2);
            else if (!found.empty())
                if (auto p = PointOn(found.back())) SetLastPoint(*p);
        }
    }

    void Select() {
        RunningCommand running(doc_, "SELECT");
        // Assigned only after the prompt has ended normally, so a cancel keeps the earlier
        // selection for P.
        doc_.previous_selection = ChooseObjects();
    }

    // Writes the chosen objects (or the whole drawing) as DXF R2000; every figure is written
    // exactly, so any precision asked for is met.
    void DxfOut() {
        RunningCommand running(doc_, "DXFOUT");
        std::string fallback = doc_.name();
        if (const auto dot = fallback.rfind('.'); dot != std::string::npos) fallback.erase(dot);
        fallback += ".dxf";
        std::string path = Ask("ファイル名を入力 <" + fallback + ">: ", true);
        if (path.empty()) path = fallback;
        std::optional<std::vector<Handle>> objects;
        for (;;) {
            const std::string key =
                UpperName(Ask("精度 (0 から 16) を入力 または [オブジェクト(O)/バージョン(V)] <16>: "));
            if (key == "O") {
                objects = ChooseObjects();
                continue;
            }
            if (key == "V") {
                for (;;) {
                    const std::string v = UpperName(Ask("バージョンを入力 [2000] <2000>: "));
                    if (v.empty() || v == "2000" || v == "R2000") break;
                    doc_.Print("この版では書き出せません: " + v + "\n");
                }
                continue;
            }
            double decimals = 0;
            if (key.empty() ||
                (ParseRealInput(key, decimals) && decimals >= 0 && decimals <= 16 && decimals == std::floor(decimals)))
                break;
            doc_.Print("0 から 16 の整数 または オプション キーワードが必要です.\n");
        }
        Drawing out = doc_.drawing();
        if (objects) {
            if (objects->empty()) {
                doc_.Print("オブジェクトが選択されていません.\n");
                return;
            }
            std::vector<Entity> kept;
            for (const Entity& e : out.model_space)
                if (std::find(objects->begin(), objects->end(), e.handle) != objects->end()) kept.push_back(e);
            out.model_space = std::move(kept);
        }
        try {
            SaveDxf(out, path);
        } catch (const DxfFileError& e) {
            throw HostError(e.what());
        }
    }

    void AddLine(TAcadPoint a, TAcadPoint b) {
        Entity e;
        e.kind = EntityKind::Line;
        e.geom = LineGeom{a, b};
        doc_.AddEntity(kModelSpace, std::move(e));
    }

    // The first point of LINE and PLINE; false when the command ends without one.
    bool FirstPoint(std::vector<TAcadPoint>& pts) {
        // Enter gives up the command before anything is drawn; a keyword only repeats the prompt.
        for (;;) {
            const PointInput in = AskPoint("始点を指定: ");
            if (in.enter) return false;
            if (in.point) {
                pts.push_back(*in.point);
                return true;
            }
            doc_.Print("点が必要です.\n");
        }
    }

    void Line() {
        RunningCommand running(doc_, "LINE");
        std::vector<TAcadPoint> pts;
        // The segments go into the drawing when the command ends (a cancel keeps them).
        const auto commit = [&] {
            // Each neighbouring pair becomes a line. A single point draws nothing but still
            // becomes LASTPOINT, and i + 1 keeps the test right for an empty list.
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) AddLine(pts[i], pts[i + 1]);
            if (!pts.empty()) SetLastPoint(pts.back());
        };
        try {
            if (!FirstPoint(pts)) return;
            for (;;) {
                const PointInput in = AskPoint(pts.size() >= 3 ? "次の点を指定 または [閉じる(C)/元に戻す(U)]: "
                                                               : "次の点を指定 または [元に戻す(U)]: ");
                if (in.enter) break;
                if (in.point) {
                    pts.push_back(*in.point);
                } else if (in.keyword == "U" && pts.size() > 1) {
                    pts.pop_back();
                } else if (in.keyword == "C" && pts.size() >= 3) {
                    // Closing repeats the first point: 0,0 then 10,0 then 10,10 and C give four
                    // points and so three lines.
                    pts.push_back(pts.front());
                    break;
                } else {
                    doc_.Print("点または オプション キーワードが必要です.\n");
                }
            }
        } catch (const HostError& e) {
            // Only a cancel keeps the segments; other errors draw nothing. WaitForInput is not
            // caught here, which matters because the replay would otherwise draw the same lines a
            // second time.
            if (e.cancelled()) commit();
            throw;
        }
        commit();
    }

    void Pline() {
        RunningCommand running(doc_, "PLINE");
        std::vector<TAcadPoint> pts;
        bool closed = false;
        // Makes one entity of all the points. With fewer than two it adds nothing and, unlike
        // LINE, leaves LASTPOINT alone.
        const auto commit = [&] {
            if (pts.size() < 2) return;
            Entity e;
            e.kind = EntityKind::LwPolyline;
            PolylineGeom g;
            for (const TAcadPoint& p : pts) g.vertices.push_back({{p.x, p.y, 0}, 0});
            g.closed = closed;
            // The polyline is flat: the first point's z becomes its elevation and the z of later
            // points is dropped.
            g.elevation = static_cast<double>(pts.front().z);
            e.geom = std::move(g);
            doc_.AddEntity(kModelSpace, std::move(e));
            SetLastPoint(pts.back());
        };
        try {
            if (!FirstPoint(pts)) return;
            doc_.Record("現在の線幅は 0.0000\n");
            for (;;) {
                const PointInput in = AskPoint("次の点を指定 または [閉じる(C)/元に戻す(U)]: ");
                if (in.enter) break;
                if (in.point) {
                    pts.push_back(*in.point);
                } else if (in.keyword == "U" && pts.size() > 1) {
                    pts.pop_back();
                } else if (in.keyword == "C" && pts.size() >= 2) {
                    // Closing sets a flag and adds no point, so two points are enough here where
                    // LINE needs three.
                    closed = true;
                    break;
                } else {
                    doc_.Print("点または オプション キーワードが必要です.\n");
                }
            }
        } catch (const HostError& e) {
            if (e.cancelled()) commit();
            throw;
        }
        commit();
    }

    void UndoCommand() {
        RunningCommand running(doc_, "UNDO");
        const std::string key = UpperName(Ask("元に戻す回数を入力 または [開始(BE)/終了(E)] <1>: "));
        if (key == "BE") return doc_.StartUndoGroup();
        if (key == "E") return doc_.EndUndoGroup();
        double n = 1;
        if (!key.empty() && (!ParseRealInput(key, n) || n < 1 || n != std::floor(n))) {
            doc_.Print("正の整数 または オプション キーワードが必要です.\n");
            return;
        }
        // Counted in the number's own type: a count past the steps there are (3000000000, 1e300)
        // ends at the first refusal instead of overflowing a cast.
        for (double i = 0; i < n; ++i) {
            if (!doc_.Undo()) {
                doc_.Print("元に戻す操作はありません.\n");
                return;
            }
        }
    }

    void RedoCommand() {
        RunningCommand running(doc_, "REDO");
        if (!doc_.Redo()) doc_.Print("やり直す操作はありません.\n");
    }

    void IdPoint() {
        RunningCommand running(doc_, "ID");
        for (;;) {
            // The flag makes the command ask for a pick on screen as soon as the text is used up,
            // instead of waiting for typed coordinates.
            const PointInput in = AskPoint("点を指定: ", true);
            if (in.enter) return;
            if (!in.point) {
                doc_.Print("点が必要です.\n");
                continue;
            }
            const TAcadPoint p = *in.point;
            doc_.Print("X = " + Fixed4(p.x) + "     Y = " + Fixed4(p.y) + "     Z = " + Fixed4(p.z) + "\n");
            SetLastPoint(p);
            return;
        }
    }

    CadDocument& doc_;
    InputBuffer in_;
    // True for text typed by another program, which may send the rest later; false when the text
    // has to be finished within this call.
    bool may_wait_;
    // Set once the user has answered anything in the running command; from then on it can no
    // longer wait and be replayed.
    bool asked_user_ = false;
};

void Execute(CadDocument& doc, const std::string& text, bool may_wait) {
    std::string all = text;
    if (!doc.pending_input.empty()) {
        // The waiting command runs again from its start, so its echo is written once.
        all = doc.pending_input + text;
        // The history may have become shorter than the mark in the meantime; resizing would then
        // pad it instead of cutting it.
        if (doc.pending_history <= doc.history.size()) doc.history.resize(doc.pending_history);
        // Cleared before the run, because Run stores the text afresh if the command still has to
        // wait.
        doc.pending_input.clear();
        doc.command_name.clear();
    }
    Interpreter(doc, std::move(all), may_wait).Run();
}

}  // namespace

// A command left waiting by TypeCommandText is finished here too: its text goes first, and what is
// still open is asked from the user.
void RunCommandText(CadDocument& doc, const std::string& text) { Execute(doc, text, false); }

void TypeCommandText(CadDocument& doc, const std::string& text) { Execute(doc, text, true); }

bool CommandLineChannel::WindowExists() const { return app_ && app_->document() != nullptr; }

// Nothing in the embedded CAD blocks its command line: a command that needs the user asks
// through the interaction before typing returns.
bool CommandLineChannel::Ready() const { return WindowExists(); }

void CommandLineChannel::BringToFront() {
    if (app_) app_->BringToFront();
}

void CommandLineChannel::Type(std::string_view text) {
    if (!WindowExists()) return;
    // The local shared pointer keeps the document alive until the commands have run, even if the
    // application lets go of it meanwhile.
    std::shared_ptr<CadDocument> doc = app_->document();
    TypeCommandText(*doc, std::string(text));
}

std::string CommandLineChannel::PromptLine() const {
    return WindowExists() ? app_->document()->prompt_line : std::string();
}

std::string CommandLineChannel::History() const { return WindowExists() ? app_->document()->history : std::string(); }

}  // namespace velsorn::cad
