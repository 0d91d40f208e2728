// Scripted sessions: one command per line drives the main window and answers the CAD's requests.
#pragma once

#include <iosfwd>
#include <string>

#include "app/script/session.h"

namespace velsorn {

// Runs the script; returns 0 at its end, or 2 after writing "NAME:LINE: reason" to err for a
// malformed line, an unknown control or a command that failed.
int RunScript(std::istream& script, const std::string& name, Session& session, std::ostream& err);

// Runs one line; returns "" or why it could not be run. Blank lines and # comments do nothing.
std::string RunScriptLine(const std::string& line, Session& session);

// The printed state of a control, "print drawing" or an unknown name ("" with ok false).
std::string PrintControl(Session& session, const std::string& control, bool& ok);
std::string PrintDrawing(const cad::Drawing& drawing);

}  // namespace velsorn
