// Command interpreter: splits typed text into inputs, runs each command, and asks the user
// (through the interaction) for what the text leaves open.
#include "cad/command_line.h"

#include <cmath>

#include "cad/document.h"
#include "cad/names.h"
#include "cad/system_variables.h"
#include "cad/transform.h"

namespace velsorn::cad {

namespace {

using host::HostError;

constexpr char kCancelChar = 3;
constexpr double kDegree = 0.017453292519943295;

// Typed input, consumed one input at a time.
class InputBuffer {
public:
    explicit InputBuffer(const std::string& text) : text_(text) {}

    bool empty() const { return pos_ >= text_.size(); }

    // The next input. `complete` is false when the text ends inside it (the user is still
    // typing it); `cancelled` when a cancel character came first.
    std::string Next(bool& complete, bool& cancelled) {
        complete = true;
        cancelled = false;
        std::string token;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == kCancelChar) {
                cancelled = true;
                return "";
            }
            if (c == ' ' || c == '\r' || c == '\n') {
                if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
                return token;
            }
            token += c;
        }
        complete = false;
        return token;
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
    ~RunningCommand() { doc_.command_name.clear(); }

private:
    CadDocument& doc_;
};

class Interpreter {
public:
    Interpreter(CadDocument& doc, const std::string& text) : doc_(doc), in_(text) {}

    void Run() {
        while (!in_.empty()) {
            bool complete, cancelled;
            std::string word = in_.Next(complete, cancelled);
            if (cancelled || word.empty()) continue;
            if (!complete) word = doc_.interaction().GetText("コマンド: ", word);
            if (word.empty()) continue;
            doc_.Record("コマンド: " + word + "\n");
            doc_.EndStep();  // each command is a step of its own
            try {
                Dispatch(word);
            } catch (const HostError& e) {
                doc_.Print(std::string(e.cancelled() ? HostError::kCancelText : e.what()) + "\n");
                in_.SkipToCancel();
            }
            doc_.EndStep();
        }
    }

private:
    // One input for a prompt: from the text when it holds one, else from the user.
    std::string Ask(const std::string& prompt) {
        if (in_.empty()) {
            std::string answer = doc_.interaction().GetText(prompt, "");
            doc_.Record(prompt + answer + "\n");
            return answer;
        }
        bool complete, cancelled;
        std::string word = in_.Next(complete, cancelled);
        if (cancelled) throw HostError::Cancel();
        if (!complete) word = doc_.interaction().GetText(prompt, word);
        doc_.Record(prompt + word + "\n");
        return word;
    }

    void Dispatch(const std::string& word) {
        const std::string upper = UpperName(word);
        if (upper == "-INSERT") return Insert();
        if (IsSystemVariable(upper)) return SetVariable(upper);
        doc_.Print("未知のコマンド \"" + word + "\".\n");
    }

    void SetVariable(const std::string& name) {
        RunningCommand running(doc_, "SETVAR");
        const std::string current = FormatVariable(GetSystemVariable(doc_, name));
        const std::string text = Ask(name + " の新しい値を入力 <" + current + ">: ");
        if (text.empty()) return;
        SetSystemVariable(doc_, name, ParseVariableInput(name, text));
    }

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
        double rotation_deg = 0;
        TAcadPoint at;
        const std::string point_prompt = "挿入位置を指定 または [尺度(S)/回転(R)]: ";
        while (true) {
            if (in_.empty()) {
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
        if (!rotation_set) rotation_deg = AskReal("回転角度を指定 <0>: ", 0);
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
        doc_.runtime_variables["LASTPOINT"] = g.insertion;
    }

    CadDocument& doc_;
    InputBuffer in_;
};

}  // namespace

void RunCommandText(CadDocument& doc, const std::string& text) { Interpreter(doc, text).Run(); }

}  // namespace velsorn::cad
