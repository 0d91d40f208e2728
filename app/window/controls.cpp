// Cell storage of the string grids: always row_count x col_count, so handlers may index freely.
#include "app/window/controls.h"

#include <algorithm>

namespace velsorn {

const std::string& StringGrid::Cell(int c, int r) const {
    static const std::string empty;
    if (r < 0 || r >= row_count || c < 0 || c >= col_count) return empty;
    return cells[r][c];
}

void StringGrid::SetCell(int c, int r, const std::string& text) {
    if (r < 0 || r >= row_count || c < 0 || c >= col_count) return;
    cells[r][c] = text;
}

void StringGrid::SetRowCount(int rows) { Resize(col_count, rows); }

void StringGrid::SetColCount(int cols) { Resize(cols, row_count); }

void StringGrid::Resize(int cols, int rows) {
    // A grid keeps its header row and at least one data row, like the toolkit's grids.
    rows = std::clamp(rows, fixed_rows + 1, kMaxRows);
    cols = std::clamp(cols, 1, kMaxCols);
    row_count = rows;
    col_count = cols;
    cells.resize(rows);
    for (auto& r : cells) r.resize(cols);
    col_widths.resize(cols, default_col_width);
    row = std::clamp(row, fixed_rows, rows - 1);
    col = std::clamp(col, 0, cols - 1);
}

}  // namespace velsorn
