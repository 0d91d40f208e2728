// Handlers that edit the measurement point list and its settings: the selected row's number and
// height, copy and reverse of either grid, and the drawing scale taken from the drawing.
#include "app/window/form.h"
#include "app/window/sky_list_columns.h"
#include "core/app_title.h"
#include "sky/sky_factor.h"

namespace velsorn {

namespace {

bool HasPoint(const StringGrid& g, int r) { return !g.Cell(1, r).empty() && !g.Cell(2, r).empty(); }

}  // namespace

void TForm1::StringGrid1Click() {
    const StringGrid& g = StringGrid1;
    const int r = g.row;
    if (g.Cell(sky_list::kX, r).empty()) return;
    // Setting a field to another text runs its change handler, as typing would.
    const std::string number = g.Cell(sky_list::kName, r), height = g.Cell(sky_list::kPlane, r);
    if (Edit10.text != number) {
        Edit10.text = number;
        Edit10Change();
    }
    if (Edit26.text != height) {
        Edit26.text = height;
        Edit26Change();
    }
}

void TForm1::Edit10Change() {
    StringGrid& g = StringGrid1;
    if (!g.Cell(sky_list::kX, g.row).empty()) g.SetCell(sky_list::kName, g.row, Edit10.text);
}

void TForm1::Edit26Change() {
    StringGrid& g = StringGrid1;
    if (!HasPoint(g, g.row)) return;
    g.SetCell(sky_list::kPlane, g.row, Edit26.text);
    // The maps would show factors of the old height until 再計算 has run.
    Button13.enabled = Button14.enabled = Button18.enabled = Button24.enabled = false;
}

void TForm1::N1Click() {
    sg = PageControl1.active_page == 2 ? &StringGrid2 : &StringGrid1;
    std::string text;
    for (int r = 0; r < sg->row_count; ++r) {
        for (int c = 0; c < sg->col_count; ++c) {
            if (c > 0) text += '\t';
            text += sg->Cell(c, r);
        }
        text += "\r\n";
    }
    ui().SetClipboardText(text);
}

void TForm1::N2Click() {
    sg = PageControl1.active_page == 2 ? &StringGrid2 : &StringGrid1;
    for (int a = sg->fixed_rows, b = sg->row_count - 1; a < b; ++a, --b) std::swap(sg->cells[a], sg->cells[b]);
}

void TForm1::SpeedButton8Click() {
    if (!host::IsHostRunning(Host)) return;
    try {
        auto app = host::ConnectToHost(Host);
        const host::VariableValue v = app->ActiveDocument()->GetVariable("DIMSCALE");
        const double scale = std::holds_alternative<int>(v) ? std::get<int>(v) : host::VariableReal(v);
        if (scale > 0.01) Edit19.text = FormatFixed(scale, 4);
    } catch (const host::HostError& e) {
        if (!e.quiet()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
}

}  // namespace velsorn
