// System variables of the embedded CAD: the names the system reads or writes, their types,
// defaults and checks. Variables kept in the drawing's header live there (as "$NAME" text).
#pragma once

#include <string>

#include "host/host.h"

namespace velsorn::cad {

class CadDocument;

bool IsSystemVariable(const std::string& name);
bool IsReadOnlyVariable(const std::string& name);
// An unknown name, a value of the wrong type or out of range, or a read-only variable: HostError.
host::VariableValue GetSystemVariable(CadDocument& doc, const std::string& name);
void SetSystemVariable(CadDocument& doc, const std::string& name, const host::VariableValue& value);
// A value typed on the command line for the variable ("1", "BYLAYER", "123,456,789").
host::VariableValue ParseVariableInput(const std::string& name, const std::string& text);
// The value as the command line shows it.
std::string FormatVariable(const host::VariableValue& value);

// What new entities take.
std::string CurrentLayer(CadDocument& doc);
int CurrentColor(CadDocument& doc);
std::string CurrentLinetype(CadDocument& doc);

// Points typed as "x,y" or "x,y,z" (C locale).
bool ParsePointInput(const std::string& text, TAcadPoint& out);
bool ParseRealInput(const std::string& text, double& out);

}  // namespace velsorn::cad
