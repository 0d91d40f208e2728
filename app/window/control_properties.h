// Reading and setting any control's state by property name, for scripts and for printing. The
// names are those of the original toolkit: Text, Caption, Checked, ItemIndex, Items, Enabled,
// Visible, Hint, Position, Min, Max, RowCount, ColCount, Row, Col, Cells[c,r], Checked[i],
// ActivePageIndex, Width, Height, and Enabled[i] / Visible[i] of a pop-up menu's items.
#pragma once

#include <optional>
#include <string>

#include "app/window/form.h"

namespace velsorn {

// The toolkit class name of the control ("TEdit", "TStringGrid" …), "" for none.
std::string ControlKind(const ControlRef& control);

// The property as text (booleans "1"/"0", Items one per line); nullopt when the control has none.
std::optional<std::string> GetProperty(const ControlRef& control, const std::string& property);

// Sets the property from text; returns "" or why it could not be set (unknown property, a value
// that is not a number, an index out of range). Handlers do not run; a spinner's associated edit
// follows its position.
std::string SetProperty(const ControlRef& control, const std::string& property, const std::string& value);

}  // namespace velsorn
