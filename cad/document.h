// One open drawing of the embedded CAD with everything around it: undo steps, selection sets,
// run-time system variables, the command line and the user interaction.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/drawing.h"
#include "host/command_line_driver.h"
#include "host/host.h"
#include "host/interaction.h"

namespace velsorn::cad {

inline constexpr Handle kModelSpace = 0;  // owner handle of model-space entities

struct SelectionSetState {
    std::string name;
    std::vector<Handle> items;
};

class CadDocument {
public:
    CadDocument(Drawing drawing, std::string name, std::shared_ptr<host::Interaction> interaction);

    Drawing& drawing() { return drawing_; }
    const Drawing& drawing() const { return drawing_; }
    const std::string& name() const { return name_; }
    // Saved under another file name, the drawing takes that name.
    void set_name(std::string name) { name_ = std::move(name); }

    // Without an interaction every request of the user answers as Escape does.
    host::Interaction& interaction();
    void set_interaction(std::shared_ptr<host::Interaction> interaction) { interaction_ = std::move(interaction); }

    // Called before each change of the drawing. Outside an undo group, changes made one after
    // the other through the host interface form one step, which ends with the next group, the
    // next command or EndStep(): a drawing routine without undo marks is still undone at once,
    // and the drawing is not copied for every entity it adds.
    void WillChange();
    void EndStep() { loose_step_open_ = false; }
    void StartUndoGroup();
    void EndUndoGroup();
    bool group_open() const { return group_depth_ > 0; }
    // Gives back the drawing as it was before the last step (an open group is closed and undone).
    bool Undo();
    // Gives back what the last undo took away; any new change forgets what could be redone.
    bool Redo();
    std::size_t undo_steps() const { return undo_.size(); }
    std::size_t redo_steps() const { return redo_.size(); }
    // 0 keeps no undo steps at all (a one-shot job): changes then copy nothing.
    std::size_t max_undo_steps = 100;
    // Counts every change and every undo, inside a step too: a window compares it with the value
    // it kept when the drawing was opened or saved to know whether there is anything to save.
    std::uint64_t changes() const { return changes_; }

    // The entities of model space (owner kModelSpace) or of the block with that handle.
    std::vector<Entity>* Container(Handle owner);
    // Found through an index by handle, kept up to date lazily: every answer is checked against
    // the drawing, and a stale index is rebuilt, so changes need not tell it anything.
    Entity* FindEntity(Handle owner, Handle handle, std::size_t* hint = nullptr);
    // The entity wherever it is, with its owner.
    Entity* FindAnywhere(Handle handle, Handle* owner = nullptr);
    // Adds with a new handle and the current layer, colour, linetype and new-entity extended
    // data; returns the handle.
    Handle AddEntity(Handle owner, Entity entity);
    // Extended data that AddEntity gives every entity it adds (empty: none).
    std::vector<std::pair<int, std::string>> new_entity_xdata;
    // Adds keeping the entity's own properties (explode, insert command).
    Handle AddEntityAsIs(Handle owner, Entity entity);
    // Deletes the entity (the last one with that handle); false when it is not there.
    bool EraseEntity(Handle owner, Handle handle);

    std::vector<SelectionSetState> selection_sets;
    SelectionSetState* FindSelectionSet(const std::string& name);

    // Command line: the running command's name (CMDNAMES) and everything printed.
    std::string command_name;
    std::string history;
    // Messages go to the history and to the user; prompts and answers only to the history,
    // because the interaction shows the prompt with its request.
    void Print(const std::string& text);
    void Record(const std::string& text);
    // The history keeps its last part only, as a text window does: a conversion typing a
    // hundred thousand commands must not grow it without end.
    std::size_t max_history = 1 << 20;
    // What the command line shows now: the idle prompt or the prompt of the waiting command.
    std::string prompt_line = host::kIdlePrompt;
    // Typed input of a command that waits for more of it, from the command's name on, and the
    // history's length before that command: the command runs again when the input goes on.
    std::string pending_input;
    std::size_t pending_history = 0;
    // The objects of the last selection (the "previous" selection of later commands).
    std::vector<Handle> previous_selection;

    std::map<std::string, host::VariableValue> runtime_variables;

    bool closed = false;

private:
    struct EntitySlot {
        Handle owner = kModelSpace;
        std::size_t index = 0;
    };
    Entity* Indexed(Handle handle, Handle* owner);
    void RebuildIndex();
    std::size_t EntityCount() const;

    std::unordered_map<Handle, EntitySlot> index_;
    std::uint64_t indexed_changes_ = ~std::uint64_t{0};
    std::size_t indexed_count_ = 0;
    Drawing drawing_;
    std::string name_;
    std::shared_ptr<host::Interaction> interaction_;
    std::vector<Drawing> undo_;  // the drawing before each step
    std::vector<Drawing> redo_;  // the drawing before each undo, latest last
    int group_depth_ = 0;
    std::uint64_t group_start_changes_ = 0;  // a group that changed nothing leaves no step
    bool loose_step_open_ = false;
    std::uint64_t changes_ = 0;
};

// Type names of entities: exchange format ("LWPOLYLINE") and host ("AcDbPolyline").
std::string DxfTypeName(const Entity& entity);
std::string EntityClassName(const Entity& entity);

}  // namespace velsorn::cad
