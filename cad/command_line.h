// The command line of the embedded CAD: typed text runs as commands ("-INSERT", and a system
// variable's name to set it). Input the text does not hold is asked from the user.
#pragma once

#include <string>

namespace velsorn::cad {

class CadDocument;

// Runs the text as typed input: a blank or a carriage return ends each input, the cancel
// character (code 3) ends the running command. Returns when every command has ended.
void RunCommandText(CadDocument& doc, const std::string& text);

}  // namespace velsorn::cad
