// The main window's settings and the settings file: every key into its control and back.
#pragma once

namespace velsorn {

class TForm1;
class IniFile;

// Every setting of the file into the window's controls (the window's position first); a missing
// key or a bad value gives the control its first-start default.
void ReadSettings(TForm1& form, const IniFile& ini);
// Every setting from the controls, in the file's order.
void WriteSettings(const TForm1& form, IniFile& ini);

}  // namespace velsorn
