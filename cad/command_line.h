// The command line of the embedded CAD: typed text runs as commands (-INSERT, SELECT, DXFOUT,
// LINE, PLINE, UNDO, iD, 'SETVAR and a system variable's name). What the text leaves open is
// asked from the user, or, for text typed by another program, waited for.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/command_line_driver.h"

namespace velsorn::cad {

class CadDocument;
class CadApplication;

// Runs the text as the user's typing: a blank or a carriage return ends each input, the cancel
// character (code 3) ends the running command. Returns when every command has ended; input a
// command still needs is asked from the user.
void RunCommandText(CadDocument& doc, const std::string& text);

// Runs the text as input typed by another program. Where the text ends inside a command that
// waits for a typed value, the command waits (the prompt line shows its prompt) and goes on
// with the next text; selections and points are still the user's.
void TypeCommandText(CadDocument& doc, const std::string& text);

// The command line of the application's open drawing as the host's command channel.
class CommandLineChannel : public host::CommandChannel {
public:
    explicit CommandLineChannel(std::shared_ptr<CadApplication> app) : app_(std::move(app)) {}
    bool WindowExists() const override;
    bool Ready() const override;
    void BringToFront() override;
    void Type(std::string_view text) override;
    std::string PromptLine() const override;
    std::string History() const override;

private:
    std::shared_ptr<CadApplication> app_;
};

}  // namespace velsorn::cad
