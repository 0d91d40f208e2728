// The point lists typed into by hand: a coordinate, plane or name written into a cell, rows
// deleted, and a column of points pasted at the end of the list.
#include <algorithm>
#include <sstream>

#include "app/window/form.h"
#include "core/limits.h"
#include "core/site_parameters.h"
#include "core/text.h"

namespace velsorn {

namespace {

// One pasted line as its fields: separated by tabs (a spreadsheet), else by commas or blanks.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    char sep = line.find('\t') != std::string::npos ? '\t' : (line.find(',') != std::string::npos ? ',' : ' ');
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep)) {
        field = Trim(field);
        if (!field.empty() || sep != ' ') out.push_back(field);
    }
    return out;
}

}  // namespace

int TForm1::GridLastEditableColumn(const StringGrid& g) const { return &g == &StringGrid1 ? 4 : 3; }

void TForm1::GridPointsChanged(StringGrid& g, int row) {
    // The row's results were measured at the old place: they go, and the sky maps wait for 再計算.
    const int first_result = &g == &StringGrid1 ? 5 : 4;
    for (int c = first_result; c < g.col_count; ++c) g.SetCell(c, row, "");
    if (&g == &StringGrid1) Button13.enabled = Button14.enabled = Button18.enabled = Button24.enabled = false;
}

void TForm1::EditGridCell(StringGrid& g, int col, int row, const std::string& text) {
    if (col < 1 || col > GridLastEditableColumn(g) || row < g.fixed_rows) return;
    if (row >= g.row_count) g.SetRowCount(row + 1);
    g.SetCell(col, row, Trim(text));
    if (g.Cell(0, row).empty()) g.SetCell(0, row, std::to_string(row));
    if (g.Cell(3, row).empty() && col != 3) g.SetCell(3, row, g.Cell(0, row));
    GridPointsChanged(g, row);
}

void TForm1::DeleteGridRow(StringGrid& g, int row) {
    if (row < g.fixed_rows || row >= g.row_count) return;
    g.cells.erase(g.cells.begin() + row);
    --g.row_count;
    // A list keeps one row to type into.
    if (g.row_count <= g.fixed_rows) g.SetRowCount(g.fixed_rows + 1);
    for (int r = g.fixed_rows; r < g.row_count; ++r)
        if (!g.Cell(0, r).empty()) g.SetCell(0, r, std::to_string(r));
    g.row = std::clamp(row, g.fixed_rows, g.row_count - 1);
    if (&g == &StringGrid1) Button13.enabled = Button14.enabled = Button18.enabled = Button24.enabled = false;
}

std::string TForm1::PasteGridPoints(StringGrid& g, const std::string& text) {
    // Read every line first: a paste with a bad line changes nothing.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty()) continue;
        std::vector<std::string> f = Fields(line);
        double x = 0, y = 0;
        if (f.size() < 2 || !ParseNumber(f[0], x) || !ParseNumber(f[1], y))
            return "貼り付けた " + std::to_string(number) + " 行目 \"" + line + "\" は X, Y の座標ではありません．";
        if (!WithinCoordinateBound(x) || !WithinCoordinateBound(y))
            return "貼り付けた " + std::to_string(number) + " 行目 \"" + line +
                   "\" の座標が大きすぎます（絶対値が 1e12 を超えています）．";
        rows.push_back(std::move(f));
    }
    if (rows.empty()) return "貼り付ける座標がありません．";
    int at = g.row_count;
    while (at - 1 >= g.fixed_rows && g.Cell(1, at - 1).empty() && g.Cell(2, at - 1).empty()) --at;
    g.SetRowCount(at + static_cast<int>(rows.size()));
    const bool sky = &g == &StringGrid1;
    for (const std::vector<std::string>& f : rows) {
        g.SetCell(0, at, std::to_string(at));
        g.SetCell(1, at, f[0]);
        g.SetCell(2, at, f[1]);
        // The sky list's third field is the plane height; a name comes after it.
        const std::size_t name_field = sky ? 3 : 2;
        if (sky) g.SetCell(4, at, f.size() > 2 ? f[2] : "0");
        g.SetCell(3, at, f.size() > name_field && !f[name_field].empty() ? f[name_field] : std::to_string(at));
        GridPointsChanged(g, at);
        ++at;
    }
    return "";
}

}  // namespace velsorn
