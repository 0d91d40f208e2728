// The shared steps of every drawing output: finding the host, numbered result blocks, layers and
// linetypes, the temporary selection set, and placing a result block interactively or directly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/command_line_driver.h"
#include "host/host.h"

namespace velsorn::host {

// How the system reaches its CAD program: the application when one runs, nothing otherwise.
struct HostLink {
    std::shared_ptr<IApplication> application;
    // Its command line, for the tools that type into it; empty when none can be reached.
    std::shared_ptr<CommandChannel> command_line;
};

// What the main window does around an interactive step; every hook may be left empty.
struct WindowHooks {
    std::function<void()> minimise;
    std::function<void()> restore;
    // One wait of the command polling; empty means sleeping 100 ms.
    std::function<void()> wait_step;
};

inline constexpr const char* kTempSelectionSet = "ssTemp";
inline constexpr const char* kHiddenLinetype = "HIDDEN2";
inline constexpr const char* kLinetypeFile = "iso.lin";

// True while the CAD program runs with a drawing open.
bool IsHostRunning(const HostLink& link);
std::shared_ptr<IApplication> ConnectToHost(const HostLink& link);
void BringHostToFront(IApplication& app);

// A new empty block "prefix" + (largest number in use + 1), base point (0, 0, 0).
Ref<IBlock> AddNumberedBlock(IApplication& app, std::string_view prefix);
// The number a block name carries after the prefix, or -1 when the name does not count.
long long BlockNumber(std::string_view name, std::string_view prefix);

void EnsureLinetype(IApplication& app, const std::string& name, const std::string& file);
void EnsureLayer(IApplication& app, const std::string& name);
// A failed deletion ends the output operation quietly (HostError of kind Quiet).
void DeleteBlockDefinition(IDocument& doc, const std::string& name);
Ref<ISelectionSet> GetTempSelectionSet(IDocument& doc);
// Object id of the drawing's last entity, 0 for an empty drawing; failures end quietly.
long long LastEntityId(IDocument& doc);
bool ExplodeLastInsert(IDocument& doc, const std::string& name, TAcadPoint& insertion);

struct Placement {
    bool placed = false;
    TAcadPoint insertion;
};
// Scale 1 and a rotation of 0 left for the user to confirm after showing the position.
inline constexpr const char* kInsertTail = " S 1.0 R 0";
// The user places the block with "-INSERT name" + tail after a line naming `what` is placed
// (e.g. "求積表"); a placed block is dissolved into plain entities and its definition deleted,
// a cancelled one stays defined.
Placement PlaceBlockInteractively(IApplication& app, IDocument& doc, IBlock& block, std::string_view what,
                                  std::string_view tail, const WindowHooks& hooks = {});
void PlaceBlockAt(IDocument& doc, const std::string& name, TAcadPoint at, double rotation);

}  // namespace velsorn::host
