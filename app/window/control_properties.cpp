// Property access by name over the plain control records.
#include "app/window/control_properties.h"

#include <charconv>
#include <type_traits>

namespace velsorn {
namespace {

// Turns control state into text and text back into control state, with the property chosen by
// name. GetProperty and SetProperty take the same path: pop-up menus first, then the properties
// common to all other controls, then one kind of control after another. Small parsers for numbers,
// booleans, lists and indexed names serve both, and a name that no branch accepts falls through to
// nullopt or to an error text. SetProperty checks a value before it stores anything, so a refused
// value leaves the control as it was.
bool ToInt(const std::string& text, int& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    const auto r = std::from_chars(b, e, out);
    return b != e && r.ec == std::errc() && r.ptr == e;
}

// Just these six spellings count. Anything else, "TRUE" and the empty text included, is refused
// and leaves `out` untouched.
bool ToBool(const std::string& text, bool& out) {
    if (text == "1" || text == "true" || text == "True") return out = true, true;
    if (text == "0" || text == "false" || text == "False") return out = false, true;
    return false;
}

// The line feed goes between items, not after the last. An empty list and a list of one empty item
// therefore both give "".
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "\n" : "") + items[i];
    return out;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    // Without this the loop would make one empty item out of an empty text, and a list emptied
    // through Join and Split would come back with an entry.
    if (text.empty()) return out;
    std::size_t pos = 0;
    for (;;) {
        const auto nl = text.find('\n', pos);
        // Empty pieces are kept: "a\n\nb" gives three items, and "a\n" gives "a" and "".
        out.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (nl == std::string::npos) return out;
        pos = nl + 1;
    }
}

// "Name[a]" or "Name[a,b]": the name and its one or two indices.
bool Indexed(const std::string& property, const std::string& name, int& a, int* b) {
    // The shortest match is the name, a bracket, one character and a bracket, hence the 3. The
    // length test comes first so that the substr below cannot run short.
    if (property.size() < name.size() + 3 || property.compare(0, name.size() + 1, name + "[") != 0 ||
        property.back() != ']')
        return false;
    // For "Cells[2,5]" the name has 5 characters and the property 10, so this takes 3 characters
    // from position 6: "2,5".
    const std::string inner = property.substr(name.size() + 1, property.size() - name.size() - 2);
    const auto comma = inner.find(',');
    // A null `b` asks for the one-index form, and a comma then means no match.
    if (!b) return comma == std::string::npos && ToInt(inner, a);
    // Only the syntax is judged here: "Cells[-1,0]" matches and gives -1, so callers must check
    // the bounds before they index.
    return comma != std::string::npos && ToInt(inner.substr(0, comma), a) && ToInt(inner.substr(comma + 1), *b);
}

// The common part of any control; null for none and for pop-up menus.
Control* BaseOf(const ControlRef& c) {
    return std::visit(
        [](auto&& x) -> Control* {
            using T = std::decay_t<decltype(x)>;
            // The test is made at compile time for each alternative, because `return x` would not
            // compile for one that is no pointer to a Control.
            if constexpr (std::is_pointer_v<T>) {
                if constexpr (std::is_base_of_v<Control, std::remove_pointer_t<T>>) return x;
            }
            return nullptr;
        },
        c);
}

}  // namespace

std::string ControlKind(const ControlRef& c) {
    // Indexed by the position of the alternative in ControlRef, so both lists must keep the same
    // order. A new kind of control has to be entered at the same place in each.
    static const char* const kinds[] = {"",
                                        "TEdit",
                                        "TLabel",
                                        "TButton",
                                        "TCheckBox",
                                        "TRadioGroup",
                                        "TComboBox",
                                        "TCheckListBox",
                                        "TUpDown",
                                        "TStringGrid",
                                        "TProgressBar",
                                        "TImage",
                                        "TPageControl",
                                        "TPopupMenu"};
    return kinds[c.index()];
}

std::optional<std::string> GetProperty(const ControlRef& c, const std::string& p) {
    int a = 0, b = 0;
    // Menus have to be answered before BaseOf is asked, since it gives null for them and they
    // would be taken for a missing control.
    if (auto* m = std::get_if<PopupMenu*>(&c)) {
        const PopupMenu& menu = **m;
        if (p == "Items") {
            std::vector<std::string> captions;
            for (const MenuItem& item : menu.items) captions.push_back(item.caption);
            return Join(captions);
        }
        // Once either name has matched, its first letter is enough to tell the two apart. With
        // three items, indices 0 to 2 are accepted and "Enabled[3]" ends in nullopt.
        if ((Indexed(p, "Enabled", a, nullptr) || Indexed(p, "Visible", a, nullptr)) && a >= 0 &&
            a < static_cast<int>(menu.items.size()))
            return (p[0] == 'E' ? menu.items[a].enabled : menu.items[a].visible) ? "1" : "0";
        return std::nullopt;
    }
    const Control* base = BaseOf(c);
    if (!base) return std::nullopt;
    if (p == "Name") return base->name;
    if (p == "Enabled") return base->enabled ? "1" : "0";
    if (p == "Visible") return base->visible ? "1" : "0";
    if (p == "Hint") return base->hint;
    if (auto* e = std::get_if<Edit*>(&c)) {
        if (p == "Text") return (*e)->text;
        if (p == "ReadOnly") return (*e)->read_only ? "1" : "0";
    } else if (auto* l = std::get_if<Label*>(&c)) {
        if (p == "Caption") return (*l)->caption;
    } else if (auto* bt = std::get_if<Button*>(&c)) {
        if (p == "Caption") return (*bt)->caption;
    } else if (auto* cb = std::get_if<CheckBox*>(&c)) {
        if (p == "Caption") return (*cb)->caption;
        if (p == "Checked") return (*cb)->checked ? "1" : "0";
    } else if (auto* g = std::get_if<RadioGroup*>(&c)) {
        if (p == "Caption") return (*g)->caption;
        if (p == "ItemIndex") return std::to_string((*g)->index);
        if (p == "Items") return Join((*g)->items);
    } else if (auto* co = std::get_if<ComboBox*>(&c)) {
        if (p == "Text") return (*co)->text;
        if (p == "ItemIndex") return std::to_string((*co)->index);
        if (p == "Items") return Join((*co)->items);
    } else if (auto* cl = std::get_if<CheckListBox*>(&c)) {
        if (p == "ItemIndex") return std::to_string((*cl)->index);
        if (p == "Items") return Join((*cl)->items);
        // The bound is the size of `checked`, the vector that is read, and not that of `items`.
        if (Indexed(p, "Checked", a, nullptr) && a >= 0 && a < static_cast<int>((*cl)->checked.size()))
            return (*cl)->checked[a] ? "1" : "0";
    } else if (auto* u = std::get_if<UpDown*>(&c)) {
        if (p == "Position") return std::to_string((*u)->position);
        if (p == "Min") return std::to_string((*u)->min);
        if (p == "Max") return std::to_string((*u)->max);
    } else if (auto* sgp = std::get_if<StringGrid*>(&c)) {
        const StringGrid& s = **sgp;
        if (p == "RowCount") return std::to_string(s.row_count);
        if (p == "ColCount") return std::to_string(s.col_count);
        if (p == "Row") return std::to_string(s.row);
        if (p == "Col") return std::to_string(s.col);
        // Column first, then row. The bounds are tested here because Cell answers "" outside the
        // grid, which a caller could not tell from an empty cell; this way it gets nullopt.
        if (Indexed(p, "Cells", a, &b) && a >= 0 && a < s.col_count && b >= 0 && b < s.row_count) return s.Cell(a, b);
        if (Indexed(p, "ColWidths", a, nullptr) && a >= 0 && a < s.col_count) return std::to_string(s.col_widths[a]);
    } else if (auto* pb = std::get_if<ProgressBar*>(&c)) {
        if (p == "Position") return std::to_string((*pb)->position);
        if (p == "Min") return std::to_string((*pb)->min);
        if (p == "Max") return std::to_string((*pb)->max);
    } else if (auto* im = std::get_if<Image*>(&c)) {
        if (p == "Width") return std::to_string((*im)->width);
        if (p == "Height") return std::to_string((*im)->height);
    } else if (auto* pc = std::get_if<PageControl*>(&c)) {
        if (p == "ActivePageIndex") return std::to_string((*pc)->active_page);
    }
    return std::nullopt;
}

std::string SetProperty(const ControlRef& c, const std::string& p, const std::string& v) {
    int a = 0, b = 0, n = 0;
    bool flag = false;
    // Shared by the properties that select an entry. -1 is allowed and stands for no selection, so
    // a list of three takes -1 to 2. `target` changes only after both checks.
    const auto index_in = [&](int count, int& target) -> std::string {
        if (!ToInt(v, n)) return "not a number: " + v;
        if (n < -1 || n >= count) return "index out of range: " + v;
        target = n;
        return "";
    };
    if (auto* m = std::get_if<PopupMenu*>(&c)) {
        PopupMenu& menu = **m;
        // Enabled and Visible of single items are all that can be set on a menu; its "Items" can
        // only be read.
        if ((Indexed(p, "Enabled", a, nullptr) || Indexed(p, "Visible", a, nullptr)) && a >= 0 &&
            a < static_cast<int>(menu.items.size())) {
            if (!ToBool(v, flag)) return "not a boolean: " + v;
            (p[0] == 'E' ? menu.items[a].enabled : menu.items[a].visible) = flag;
            return "";
        }
        return "unknown property: " + p;
    }
    Control* base = BaseOf(c);
    if (!base) return "no such control";
    if (p == "Enabled" || p == "Visible") {
        if (!ToBool(v, flag)) return "not a boolean: " + v;
        (p == "Enabled" ? base->enabled : base->visible) = flag;
        return "";
    }
    // The comma operator stores the value and then returns "", the sign of success; the same form
    // is used below.
    if (p == "Hint") return base->hint = v, "";
    if (auto* e = std::get_if<Edit*>(&c)) {
        // `read_only` is not consulted: it does not stop a value set by name.
        if (p == "Text") return (*e)->text = v, "";
    } else if (auto* l = std::get_if<Label*>(&c)) {
        if (p == "Caption") return (*l)->caption = v, "";
    } else if (auto* bt = std::get_if<Button*>(&c)) {
        if (p == "Caption") return (*bt)->caption = v, "";
    } else if (auto* cb = std::get_if<CheckBox*>(&c)) {
        if (p == "Checked") {
            if (!ToBool(v, flag)) return "not a boolean: " + v;
            return (*cb)->checked = flag, "";
        }
    } else if (auto* g = std::get_if<RadioGroup*>(&c)) {
        if (p == "ItemIndex") return index_in(static_cast<int>((*g)->items.size()), (*g)->index);
    } else if (auto* co = std::get_if<ComboBox*>(&c)) {
        if (p == "Text") {
            // Text equal to an entry selects it, as typing it into the box would.
            ComboBox& box = **co;
            box.text = v;
            // Cleared first, so that text matching no entry leaves nothing selected.
            box.index = -1;
            // The loop does not stop at a match, so among equal entries the last one is selected.
            for (std::size_t i = 0; i < box.items.size(); ++i)
                if (box.items[i] == v) box.index = static_cast<int>(i);
            return "";
        }
        if (p == "ItemIndex") {
            ComboBox& box = **co;
            const std::string error = index_in(static_cast<int>(box.items.size()), box.index);
            // The text follows a real selection; choosing -1 leaves the text as it stands.
            if (error.empty() && box.index >= 0) box.text = box.items[box.index];
            return error;
        }
        // The old index could point past the new list or at another entry, so the selection is
        // dropped. The text is kept.
        if (p == "Items") return (*co)->items = Split(v), (*co)->index = -1, "";
    } else if (auto* cl = std::get_if<CheckListBox*>(&c)) {
        if (p == "ItemIndex") return index_in(static_cast<int>((*cl)->items.size()), (*cl)->index);
        if (Indexed(p, "Checked", a, nullptr) && a >= 0 && a < static_cast<int>((*cl)->checked.size())) {
            if (!ToBool(v, flag)) return "not a boolean: " + v;
            (*cl)->checked[a] = flag;
            return "";
        }
    } else if (auto* u = std::get_if<UpDown*>(&c)) {
        if (p == "Position") {
            if (!ToInt(v, n)) return "not a number: " + v;
            // Goes through the form's own routine instead of assigning `position`, because the
            // associated edit has to follow.
            TForm1::SetPosition(**u, n);
            return "";
        }
    } else if (auto* sgp = std::get_if<StringGrid*>(&c)) {
        StringGrid& s = **sgp;
        if (p == "RowCount" || p == "Row") {
            if (!ToInt(v, n)) return "not a number: " + v;
            if (p == "RowCount") {
                // SetRowCount would silently clamp a bad count, so it is refused here with a
                // reason. With one header row the smallest count taken is 2.
                if (n <= s.fixed_rows) return "row count must exceed the header rows: " + v;
                if (n > StringGrid::kMaxRows)
                    return "row count must be at most " + std::to_string(StringGrid::kMaxRows) + ": " + v;
                // This also resizes the cells and pulls the selected row back inside when the grid
                // shrinks.
                s.SetRowCount(n);
            } else {
                // Header rows cannot be selected: with one header row and a row count of 5, rows 1
                // to 4 are accepted.
                if (n < s.fixed_rows || n >= s.row_count) return "row out of range: " + v;
                s.row = n;
            }
            return "";
        }
        if (Indexed(p, "Cells", a, &b)) {
            // SetCell ignores a cell outside the grid, so without this test a script would be told
            // that the write had succeeded.
            if (a < 0 || a >= s.col_count || b < 0 || b >= s.row_count) return "cell out of range: " + p;
            s.SetCell(a, b, v);
            return "";
        }
    } else if (auto* pb = std::get_if<ProgressBar*>(&c)) {
        if (p == "Position" || p == "Max") {
            if (!ToInt(v, n)) return "not a number: " + v;
            (p == "Position" ? (*pb)->position : (*pb)->max) = n;
            return "";
        }
    } else if (auto* pc = std::get_if<PageControl*>(&c)) {
        if (p == "ActivePageIndex") return index_in(static_cast<int>((*pc)->pages.size()), (*pc)->active_page);
    }
    // Reached also by names that GetProperty knows but that have no setter, such as "Name" or a
    // grid's "ColCount".
    return "unknown or read-only property: " + p;
}

}  // namespace velsorn
