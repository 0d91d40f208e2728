// Plain state records of the main window's controls. The headless window holds these; the Qt
// window mirrors them into widgets, and scripts read and set them by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velsorn {

// What every control has. page, group, label and unit tell a toolkit where the control sits and
// which static texts stand beside it; they carry no behaviour.
struct Control {
    std::string name;
    bool enabled = true;
    bool visible = true;
    std::string hint;
    int page = -1;      // tab page index, -1 outside the tabs
    std::string group;  // caption of the group box that holds it, "" for none
    std::string label;  // static text before the control
    std::string unit;   // static text after the control
};

struct Edit : Control {
    std::string text;
    bool read_only = false;
};

struct Label : Control {
    std::string caption;
};

// Buttons and speed buttons.
struct Button : Control {
    std::string caption;
};

struct CheckBox : Control {
    std::string caption;
    bool checked = false;
};

struct RadioGroup : Control {
    std::string caption;
    std::vector<std::string> items;
    int index = -1;
    int columns = 1;
};

struct ComboBox : Control {
    std::string text;
    std::vector<std::string> items;
    int index = -1;
    int drop_down_count = 8;
};

struct CheckListBox : Control {
    std::vector<std::string> items;
    std::vector<bool> checked;  // one per item
    int index = -1;
    int columns = 1;
};

// A spinner; when `associate` is set, the edit shows the position as its text.
struct UpDown : Control {
    int min = 0, max = 100, position = 0;
    bool horizontal = false;
    Edit* associate = nullptr;
};

// Cells are addressed (column, row) as the grids of the system address them; row 0 is the header.
struct StringGrid : Control {
    // More rows than any list of points needs; a row number past it is a mistake, and taking
    // it would fill memory.
    static constexpr int kMaxRows = 100000;
    static constexpr int kMaxCols = 256;
    int col_count = 5;
    int row_count = 2;
    int fixed_rows = 1;
    int default_col_width = 64;
    std::vector<int> col_widths;  // one per column
    int row = 1, col = 1;         // the selected cell
    std::string popup_menu;
    std::vector<std::vector<std::string>> cells;  // [row][column], kept at row_count x col_count

    StringGrid() { Resize(col_count, row_count); }
    // Reading outside the grid gives ""; writing outside it is ignored.
    const std::string& Cell(int c, int r) const;
    void SetCell(int c, int r, const std::string& text);
    void SetRowCount(int rows);
    void SetColCount(int cols);

private:
    void Resize(int cols, int rows);
};

struct ProgressBar : Control {
    int min = 0, max = 100, position = 0;
    std::string text;  // what the bar says: the run, its phase and the time left; "" when idle
};

// The building preview picture: 0xAARRGGBB pixels, row by row.
struct Image : Control {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

struct MenuItem {
    std::string name;
    std::string caption;  // "-" is a separator
    bool enabled = true;
    bool visible = true;
};

struct PopupMenu {
    std::string name;
    std::vector<MenuItem> items;
};

struct TabSheet {
    std::string name;
    std::string caption;
};

struct PageControl : Control {
    std::vector<TabSheet> pages;
    int active_page = 0;
};

}  // namespace velsorn
