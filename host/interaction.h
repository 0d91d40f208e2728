// Every request of the CAD for its user goes through this interface: the GUI answers from the
// drawing window, the scripted implementation from a queue. Escape (and Enter where a value is
// required) throws HostError::Cancel().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/point.h"

namespace velsorn::host {

// An entity shown by the user: either named by handle or picked at a point.
struct EntityPick {
    std::string handle;      // upper-case hex; empty when picked by point
    TAcadPoint point;        // the pick point
    double tolerance = 1.0;  // pick box half-size in drawing units
};

// One on-screen selection as the user made it; the CAD resolves it against the drawing.
struct ScreenSelection {
    enum class Mode { All, Layers, Handles, Crossing, Window };
    Mode mode = Mode::All;
    std::vector<std::string> names;  // layer names or handles
    TAcadPoint corner1, corner2;     // Crossing and Window
};

// What the insert command shows while the user drags the block to its place.
struct InsertionRequest {
    std::string block;
    TAcadPoint scale{1, 1, 1};
    double rotation = 0;  // radians
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // Text written on the command line (prompts and messages), as it appears there.
    virtual void Message(std::string_view text) = 0;

    virtual TAcadPoint GetPoint(std::string_view prompt, const std::optional<TAcadPoint>& base) = 0;
    // Radians, counter-clockwise from +x; with a base point the user shows the second point only.
    virtual double GetAngle(std::string_view prompt, const std::optional<TAcadPoint>& base) = 0;
    virtual EntityPick GetEntity(std::string_view prompt) = 0;
    // Enter without selecting anything answers an empty list.
    virtual std::vector<ScreenSelection> SelectObjects(std::string_view prompt) = 0;
    virtual TAcadPoint GetInsertionPoint(std::string_view prompt, const InsertionRequest& request) = 0;
    // A value typed on the command line; `typed` is what already stands there, Enter keeps it.
    virtual std::string GetText(std::string_view prompt, std::string_view typed) = 0;
};

}  // namespace velsorn::host
