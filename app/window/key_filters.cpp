// What each edit field of the main window lets the user type, where Enter moves the focus, and
// typing as a script does it.
#include <map>

#include "app/window/form.h"

#include "core/text_encoding.h"

namespace velsorn {
namespace {

// Keeps digits, Backspace and the extra characters; Enter is consumed and reported.
bool Filter(char16_t& key, std::u16string_view extra) {
    // The key is an in/out value: left alone it is accepted, set to 0 it is swallowed. Only Enter
    // returns true, so callers can hang a focus move on the result.
    if (key == kKeyBackspace) return false;
    if (key == kKeyEnter) {
        key = 0;
        return true;
    }
    if ((key >= u'0' && key <= u'9') || extra.find(key) != std::u16string_view::npos) return false;
    key = 0;
    return false;
}

using KeyFilter = void (TForm1::*)(char16_t&);

// A field missing from this table takes any key, and TypeText also uses membership here to decide
// whether a character beyond 16 bits may be stored.
const std::map<std::string, KeyFilter>& Filters() {
    static const std::map<std::string, KeyFilter> filters = {
        {"Edit2", &TForm1::Edit2KeyPress},   {"Edit7", &TForm1::Edit7KeyPress},   {"Edit11", &TForm1::Edit11KeyPress},
        {"Edit4", &TForm1::Edit4KeyPress},   {"Edit3", &TForm1::Edit3KeyPress},   {"Edit5", &TForm1::Edit5KeyPress},
        {"Edit12", &TForm1::Edit12KeyPress}, {"Edit6", &TForm1::Edit6KeyPress},   {"Edit15", &TForm1::Edit15KeyPress},
        {"Edit13", &TForm1::Edit13KeyPress}, {"Edit21", &TForm1::Edit21KeyPress}, {"Edit24", &TForm1::Edit24KeyPress},
        {"Edit25", &TForm1::Edit25KeyPress}, {"Edit19", &TForm1::Edit19KeyPress}, {"Edit18", &TForm1::Edit19KeyPress},
        {"Edit20", &TForm1::Edit20KeyPress}, {"Edit22", &TForm1::Edit22KeyPress}, {"Edit17", &TForm1::Edit17KeyPress},
        {"Edit26", &TForm1::Edit26KeyPress},
    };
    return filters;
}

// The next code point of UTF-8 text; an invalid byte reads as U+FFFD.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    // The lead byte gives the length and its mask. For E6 B8 AC, E6 >> 4 is 14, so the length is 3
    // and the mask 0x0F leaves 6; adding six bits from each following byte gives U+6E2C. The
    // caller must keep i below s.size().
    const auto b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text uses up one byte
    // only, so the loop in TypeText still advances.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}

// Drops the trailing 10xxxxxx bytes and then the lead byte, so C3 A9 goes as one character; an
// empty string stays empty.
void RemoveLastCharacter(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

}  // namespace

void TForm1::Edit2KeyPress(char16_t& key) {
    if (Filter(key, u".")) FocusedControl = "Edit7";
}
void TForm1::Edit7KeyPress(char16_t& key) {
    if (Filter(key, u".")) FocusedControl = "Edit11";
}
void TForm1::Edit11KeyPress(char16_t& key) {
    if (Filter(key, u".")) FocusedControl = "Edit4";
}
// The result is ignored: Enter is swallowed and the focus stays, which ends the chain Edit12,
// Edit2, Edit7, Edit11, Edit4.
void TForm1::Edit4KeyPress(char16_t& key) { Filter(key, u"."); }
void TForm1::Edit3KeyPress(char16_t& key) {
    if (Filter(key, u"")) FocusedControl = "Edit5";
}
void TForm1::Edit5KeyPress(char16_t& key) {
    if (Filter(key, u"")) FocusedControl = "Edit23";
}
void TForm1::Edit12KeyPress(char16_t& key) {
    if (Filter(key, u".-")) FocusedControl = "Edit2";
}
void TForm1::Edit6KeyPress(char16_t& key) { Filter(key, u"."); }
void TForm1::Edit15KeyPress(char16_t& key) { Filter(key, u""); }
void TForm1::Edit13KeyPress(char16_t& key) { Filter(key, u""); }
void TForm1::Edit21KeyPress(char16_t& key) { Filter(key, u""); }
void TForm1::Edit24KeyPress(char16_t& key) { Filter(key, u""); }
void TForm1::Edit25KeyPress(char16_t& key) { Filter(key, u""); }
void TForm1::Edit19KeyPress(char16_t& key) { Filter(key, u"."); }
void TForm1::Edit20KeyPress(char16_t& key) { Filter(key, u"."); }
void TForm1::Edit22KeyPress(char16_t& key) { Filter(key, u"."); }
void TForm1::Edit17KeyPress(char16_t& key) { Filter(key, u".-"); }

void TForm1::Edit26KeyPress(char16_t& key) {
    if (!Filter(key, u".-")) return;
    // Enter stores the height in the selected point's row and moves on to the next point.
    StringGrid& g = StringGrid1;
    const int r = g.row;
    // On a row without a point Enter is still consumed, but the selection and the focus stay.
    if (g.Cell(1, r).empty() || g.Cell(2, r).empty()) return;
    // A blank field leaves the height already in the row.
    if (Edit26.text.find_first_not_of(" \t") != std::string::npos) g.SetCell(4, r, Edit26.text);
    // After the last row the selection wraps to row 1, not 0: with row_count 5, row 4 is followed
    // by 1.
    g.row = (r + 1 < g.row_count) ? r + 1 : 1;
    // This must follow the row change: StringGrid1Click loads the fields from the selected row,
    // and the change handlers it runs write back to that same row.
    RunHandler("StringGrid1Click");
    FocusedControl = "Edit10";
}

void TForm1::FormKeyPress(char16_t& key) {
    const bool accepted = (key >= u'0' && key <= u'9') || key == u'.' || key == kKeyEnter || key == kKeyBackspace;
    if (!accepted) key = 0;
}

void TForm1::KeyPress(const std::string& control, char16_t& key) {
    if (control.empty() || control == "Form1") {
        FormKeyPress(key);
        return;
    }
    const auto it = Filters().find(control);
    if (it != Filters().end()) (this->*(it->second))(key);
}

// Each character goes to whichever control has the focus at that moment, so "35\n40" typed into
// Edit3 leaves 35 there and puts 40 in Edit5.
void TForm1::TypeText(const std::string& control, const std::string& text) {
    FocusedControl = control;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        const std::string target = FocusedControl;  // Enter may have moved the focus
        const ControlRef ref = Find(target);
        Edit* const* found = std::get_if<Edit*>(&ref);
        Edit* edit = found ? *found : nullptr;
        // The text field of a combo box takes typing like an edit without a filter.
        ComboBox* const* found_combo = std::get_if<ComboBox*>(&ref);
        ComboBox* combo = found_combo ? *found_combo : nullptr;
        // From here on text means the target's own text, not the string being typed. It is null
        // for a read-only edit or another kind of control; keys still reach KeyPress, so Enter can
        // move the focus, but nothing is stored.
        std::string* text = edit && !edit->read_only ? &edit->text : combo ? &combo->text : nullptr;
        const auto changed = [&] {
            if (combo) {
                // The index follows the typed text: -1 when no item equals it, the last match when
                // items repeat.
                combo->index = -1;
                for (std::size_t k = 0; k < combo->items.size(); ++k)
                    if (combo->items[k] == combo->text) combo->index = static_cast<int>(k);
            }
            RunHandler(target + "Change");
        };
        if (cp > 0xFFFF) {
            // Beyond the 16-bit keys of the filters: only fields without a filter take it.
            if (text && !Filters().count(target)) {
                AppendUtf8(*text, cp);
                changed();
            }
            continue;
        }
        // Larger code points were dealt with above, so narrowing to 16 bits loses nothing.
        char16_t key = cp == u'\n' ? kKeyEnter : cp == u'\b' ? kKeyBackspace : char16_t(cp);
        KeyPress(target, key);
        if (!text || key == 0) continue;
        if (key == kKeyBackspace) {
            if (text->empty()) continue;
            RemoveLastCharacter(*text);
        } else if (key >= 0x20) {
            AppendUtf8(*text, key);
        } else {
            continue;  // other control keys leave a one-line field as it is
        }
        // Runs once per stored or deleted character, so the handler also sees the intermediate
        // texts; swallowed keys and Backspace in an empty field never get here.
        changed();
    }
}

}  // namespace velsorn
