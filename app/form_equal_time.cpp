// Handlers of the equal-time diagram (being written).
#include "app/form.h"

namespace velsorn {

void TForm1::Button6Click() {}
void TForm1::Button7Click() { DrawingActive = false; }
void TForm1::RunEsc() {}
void TForm1::CheckListBox1Click() {}
void TForm1::RadioGroup5Click() {}
void TForm1::PageControl1Change() {}

}  // namespace velsorn
