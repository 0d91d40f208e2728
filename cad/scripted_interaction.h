// The user of the embedded CAD played from a queue of answers, for tests and scripted sessions.
// An empty queue answers as Escape does.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/interaction.h"

namespace velsorn::cad {

class ScriptedInteraction : public host::Interaction {
public:
    struct Answer {
        enum class Kind { Point, Angle, TwoPoints, Entity, Selection, Insertion, Text, Enter, Cancel };
        Kind kind = Kind::Enter;
        TAcadPoint p1, p2;
        double angle = 0;  // radians
        host::EntityPick entity;
        host::ScreenSelection selection;
        std::string text;
    };

    void AnswerPoint(TAcadPoint p);
    void AnswerAngle(double radians);
    void AnswerTwoPoints(TAcadPoint from, TAcadPoint to);
    void AnswerEntity(const std::string& handle);
    void AnswerEntityAt(TAcadPoint p, double tolerance = -1);  // -1: pick_tolerance
    void AnswerSelection(const host::ScreenSelection& selection);
    void AnswerSelectAll();
    void AnswerSelectLayers(const std::vector<std::string>& layers);
    void AnswerSelectHandles(const std::vector<std::string>& handles);
    void AnswerSelectCrossing(TAcadPoint c1, TAcadPoint c2);
    void AnswerInsertion(TAcadPoint p);
    void AnswerText(const std::string& text);
    void AnswerEnter();
    void AnswerCancel();

    // One answer written as a script line: "point X,Y[,Z]", "angle DEG", "angle X,Y X,Y",
    // "entity HANDLE", "entity-at X,Y", "select all", "select layers A,B",
    // "select handles 1A,2B", "select crossing X,Y X,Y", "select window X,Y X,Y",
    // "insert X,Y[,Z]", "text WORDS", "enter", "cancel". HostError for anything else.
    void AddAnswer(std::string_view line);

    std::size_t pending() const { return queue_.size(); }
    // Messages, prompts and the answers given, as a command line would show them.
    const std::string& transcript() const { return transcript_; }

    double pick_tolerance = 1.0;  // drawing units

    void Message(std::string_view text) override;
    TAcadPoint GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base) override;
    double GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) override;
    host::EntityPick GetEntity(std::string_view prompt) override;
    std::vector<host::ScreenSelection> SelectObjects(std::string_view prompt) override;
    TAcadPoint GetInsertionPoint(std::string_view prompt, const host::InsertionRequest& request) override;
    std::string GetText(std::string_view prompt, std::string_view typed) override;

private:
    Answer Take(std::string_view prompt);
    [[noreturn]] void Misfit(const Answer& a, std::string_view request);
    void Push(Answer a) { queue_.push_back(std::move(a)); }

    std::deque<Answer> queue_;
    std::string transcript_;
};

}  // namespace velsorn::cad
