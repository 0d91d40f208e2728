// The script language of headless sessions. Controls are addressed by their names in the main
// window; each command does what the user's gesture does, handlers included.
#include "app/script/script_runner.h"

#include <cctype>
#include <istream>
#include <locale>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/window/control_properties.h"
#include "app/window/preview.h"
#include "cad/dxf_io.h"
#include "core/text.h"
#include "core/text_encoding.h"

namespace velsorn {
namespace {

// The first word and the rest of the line.
std::pair<std::string, std::string> Head(const std::string& text) {
    // Calling it again on the rest peels off one word at a time: "cell Grid 2 1" gives "cell" and
    // "Grid 2 1", then "Grid" and "2 1". Blanks inside the rest are kept, and a single word comes
    // back with an empty rest.
    const std::string t = Trim(text);
    const auto sp = t.find_first_of(" \t");
    if (sp == std::string::npos) return {t, ""};
    return {t.substr(0, sp), Trim(t.substr(sp + 1))};
}

// Accepts the text only when the number uses all of it: "12" passes, while "12x" fails because the
// next character is not the end. Empty text and values beyond int fail too, and out may have been
// changed by then.
bool ToInt(const std::string& s, int& out) {
    std::istringstream in(s);
    in >> out;
    return in && in.peek() == EOF;
}

// "\r" typed in a script stands for the Enter key, "\b" for Backspace.
std::string Keys(const std::string& text) {
    // An unknown escape keeps its backslash, so "\x" stays two characters, and so does a lone
    // backslash at the end. Each known escape skips its letter with the extra ++i, which also
    // makes "\\r" a backslash followed by a plain r instead of Enter.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[i + 1];
            if (c == 'r' || c == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (c == 'b') {
                out += '\b';
                ++i;
                continue;
            }
            if (c == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string OnOff(bool b) { return b ? "on" : "off"; }

// "%.1f" in the C locale, for coordinates a script compares.
std::string Fixed(long double value, int digits = 1) {
    // The sign survives rounding: -0.04 with one digit prints as "-0.0", which a script comparing
    // text sees as different from "0.0".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << static_cast<double>(value);
    return out.str();
}

std::string PointText(const TAcadPoint& p) { return Fixed(p.x) + "," + Fixed(p.y) + "," + Fixed(p.z); }

// One line per entity of a layer (all layers for "*"), with what a reader checks of it.
std::string PrintEntities(const cad::Drawing& drawing, const std::string& layer) {
    std::ostringstream out;
    for (const cad::Entity& e : drawing.model_space) {
        if (layer != "*" && e.layer != layer) continue;
        out << cad::DxfTypeName(e) << ' ' << e.layer;
        std::string linetype = e.linetype;
        // Upper case serves only the comparison, so "ByLayer" is recognised in any spelling, while
        // another linetype is printed as the drawing spells it. The cast to unsigned char is
        // needed because toupper is undefined for negative values.
        for (char& c : linetype) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (linetype != "BYLAYER") out << " linetype=" << e.linetype;
        if (e.color != 256) out << " color=" << e.color;
        // Geometry of a kind not tested in this chain still gets its line, with the type, the
        // layer and any linetype or colour of its own.
        if (const auto* t = std::get_if<cad::TextGeom>(&e.geom)) {
            out << " \"" << t->text << "\" at " << PointText(t->insertion) << " height " << Fixed(t->height)
                << " width " << Fixed(t->width_factor, 2);
        } else if (const auto* p = std::get_if<cad::PolylineGeom>(&e.geom)) {
            out << (p->closed ? " closed" : " open") << ' ' << p->vertices.size() << " vertices";
        } else if (const auto* i = std::get_if<cad::InsertGeom>(&e.geom)) {
            out << ' ' << i->block << " at " << PointText(i->insertion) << " scale " << Fixed(i->scale.x, 2)
                << " rotation " << Fixed(i->rotation_deg, 2);
        } else if (const auto* l = std::get_if<cad::LineGeom>(&e.geom)) {
            out << ' ' << PointText(l->start) << ' ' << PointText(l->end);
        }
        out << '\n';
    }
    return out.str();
}

// The window's own state and the fields its handlers keep, which no control shows.
std::optional<std::string> FormField(TForm1& f, const std::string& name) {
    if (name == "Caption") return f.Caption;
    if (name == "State") return std::string(f.State == WindowState::Normal ? "normal" : "minimized");
    if (name == "FocusedControl") return f.FocusedControl;
    if (name == "GB_Draw3dHdeg") return std::to_string(f.GB_Draw3dHdeg);
    if (name == "GB_Draw3dVdeg") return std::to_string(f.GB_Draw3dVdeg);
    if (name == "GB_cvsc") return Fixed(f.GB_cvsc, 4);
    if (name == "GB_toujiidx") return std::to_string(f.GB_toujiidx);
    if (name == "GB_hyoukaidx") return std::to_string(f.GB_hyoukaidx);
    if (name == "BuildingEdges") return std::to_string(f.BuildingEdges.size());
    // An empty optional means an unknown name, which PrintControl reports as an error. A known
    // field that is empty is still printed.
    return std::nullopt;
}

// The preview picture as the number of pixels of each colour, which tells a turned or refitted
// view from the previous one.
std::string PixelCounts(const Image& image) {
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t p : image.pixels) ++counts[p];
    const std::pair<std::uint32_t, const char*> names[] = {{kPreviewBlack, "black"},
                                                           {kPreviewRed, "red"},
                                                           {kPreviewSilver, "silver"},
                                                           {kPreviewGrey, "grey"}};
    std::string out;
    // The four names are printed in this fixed order, and a colour missing from the picture shows
    // as 0 because the map creates its entry on lookup. Pixels of other colours are counted but
    // not printed.
    for (const auto& [colour, name] : names)
        out += std::string(out.empty() ? "" : " ") + name + " " + std::to_string(counts[colour]);
    return out;
}

// The answers of the script language in the words of the scripted interaction.
std::string AnswerLine(const std::string& rest) {
    // For example, "select layer=WALL" becomes "select layers WALL", and "select window 0,0 10,10"
    // becomes "select crossing 0,0 10,10". The layer or handle list must be one word without
    // blanks, since only that word is carried over. Other answers pass through unchanged.
    auto [kind, args] = Head(rest);
    if (kind == "select") {
        auto [how, more] = Head(args);
        if (how.rfind("layer=", 0) == 0) return "select layers " + how.substr(6);
        if (how.rfind("handles=", 0) == 0) return "select handles " + how.substr(8);
        if (how == "window") return "select crossing " + more;
    }
    return rest;
}

// Only buttons are checked for being enabled and visible. The result of RunHandler is not used, so
// clicking a control without a click handler counts as success, unlike a right click.
std::string Click(Session& s, const std::string& control, ControlRef ref) {
    if (auto* b = std::get_if<Button*>(&ref)) {
        if (!(*b)->enabled || !(*b)->visible) return "";  // as on screen: a disabled button does nothing
    }
    s.form.RunHandler(control + "Click");
    return "";
}

}  // namespace

std::string PrintDrawing(const cad::Drawing& drawing) {
    // The map sorts by layer and then by type, so the counts do not depend on the order in which
    // the entities were drawn. Blocks and layers keep the order of the drawing.
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const cad::Entity& e : drawing.model_space) ++counts[{e.layer, cad::DxfTypeName(e)}];
    std::ostringstream out;
    for (const auto& [key, n] : counts) out << key.first << ' ' << key.second << ' ' << n << '\n';
    for (const cad::Block& b : drawing.blocks) out << "block " << b.name << ' ' << b.entities.size() << '\n';
    for (const cad::Layer& l : drawing.layers) out << "layer " << l.name << ' ' << l.color << ' ' << l.linetype << '\n';
    return out.str();
}

// The special names are tried before the general CONTROL.Property form, because "Form1.State" and
// "Image2.Pixels" contain a dot as well and would otherwise be looked up as properties of a
// control.
std::string PrintControl(Session& s, const std::string& control, bool& ok) {
    ok = true;
    if (control == "drawing") return PrintDrawing(s.drawing());
    if (control.rfind("entities ", 0) == 0) return PrintEntities(s.drawing(), Trim(control.substr(9)));
    if (control.rfind("Form1.", 0) == 0) {
        const auto value = FormField(s.form, control.substr(6));
        if (!value) return ok = false, "";
        return control + " = " + *value + "\n";
    }
    if (control == "Image2.Pixels") return control + " = " + PixelCounts(s.form.Image2) + "\n";
    // CONTROL.Property prints any property by its name.
    const auto dot = control.find('.');
    if (dot != std::string::npos) {
        // An unknown control needs no check of its own here: GetProperty is given whatever Find
        // returned, and a result without a value is reported as an unknown name.
        const ControlRef ref = s.form.Find(control.substr(0, dot));
        const auto value = GetProperty(ref, control.substr(dot + 1));
        if (!value) return ok = false, "";
        return control + " = " + *value + "\n";
    }
    const ControlRef ref = s.form.Find(control);
    std::string value;
    // Without a property name each kind of control prints the one value that stands for its state,
    // such as the text of an edit or the index of a radio group.
    if (auto* e = std::get_if<Edit*>(&ref)) value = (*e)->text;
    else if (auto* c = std::get_if<ComboBox*>(&ref)) value = (*c)->text;
    else if (auto* l = std::get_if<Label*>(&ref)) value = (*l)->caption;
    else if (auto* cb = std::get_if<CheckBox*>(&ref)) value = OnOff((*cb)->checked);
    else if (auto* r = std::get_if<RadioGroup*>(&ref)) value = std::to_string((*r)->index);
    else if (auto* u = std::get_if<UpDown*>(&ref)) value = std::to_string((*u)->position);
    else if (auto* p = std::get_if<ProgressBar*>(&ref)) value = std::to_string((*p)->position);
    else if (auto* b = std::get_if<Button*>(&ref)) value = (*b)->enabled ? "enabled" : "disabled";
    else if (auto* pc = std::get_if<PageControl*>(&ref)) value = std::to_string((*pc)->active_page);
    else if (auto* cl = std::get_if<CheckListBox*>(&ref)) {
        // Items are joined on one line, for example "A:on B:off".
        for (std::size_t i = 0; i < (*cl)->items.size(); ++i)
            value += (i ? " " : "") + (*cl)->items[i] + ":" + OnOff((*cl)->checked[i]);
    } else if (auto* g = std::get_if<StringGrid*>(&ref)) {
        // A grid does not fit the "name = value" form: its name stands on a line of its own,
        // followed by one line per row with tabs between the cells.
        std::string out = control + "\n";
        for (int r = 0; r < (*g)->row_count; ++r) {
            for (int c = 0; c < (*g)->col_count; ++c) out += (c ? "\t" : "") + (*g)->Cell(c, r);
            out += "\n";
        }
        return out;
    } else {
        // Reached for an unknown name and also for a control of a kind that has no value to print
        // here.
        return ok = false, "";
    }
    return control + " = " + value + "\n";
}

// Commands that take no control are handled first. The others share one lookup of the control's
// name and then check its kind. An empty return means success, so a handler that reports a problem
// in a message box does not fail the line.
std::string RunScriptLine(const std::string& raw, Session& s) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') return "";
    auto [cmd, rest] = Head(line);
    // Fills ref and returns the error text, or "" when the control exists.
    const auto control_of = [&](const std::string& name, ControlRef& ref) -> std::string {
        ref = s.form.Find(name);
        if (std::holds_alternative<std::monostate>(ref)) return "unknown control \"" + name + "\"";
        return "";
    };

    if (cmd == "open") return rest.empty() ? "open needs a file" : s.Open(rest);
    if (cmd == "new") {
        if (!rest.empty()) return "new takes nothing after it";
        s.cad->NewDrawing();
        return "";
    }
    if (cmd == "save") return rest.empty() ? "save needs a file" : s.Save(rest);
    if (cmd == "export") {
        // Paper and resolution may follow the file: export sheet.png A4 300dpi.
        std::string file = rest;
        // Words are taken off the end as long as they are a paper size or a resolution. In
        // "sheet.png A4 300dpi", 300dpi sets the resolution, A4 the paper, and "sheet.png"
        // remains. The first word that is neither ends the loop, so a file name may contain
        // blanks, and a name standing alone is never read as an option.
        for (;;) {
            const std::size_t blank = file.find_last_of(' ');
            if (blank == std::string::npos) break;
            const std::string last = file.substr(blank + 1);
            double l = 0, sh = 0;
            if (PaperSize(last, l, sh)) {
                // Paper and resolution are stored in the session, so they also hold for later
                // exports that do not name their own.
                s.paper = last;
            } else if (last.size() > 3 && last.compare(last.size() - 3, 3, "dpi") == 0 &&
                       last.find_first_not_of("0123456789") == last.size() - 3) {
                // Too many digits for any resolution: kept out of range for the export to refuse.
                const std::string digits = last.substr(0, last.size() - 3);
                // Six digits at most reach stoi, so the conversion cannot overflow.
                s.dpi = digits.size() > 6 ? 1000000 : std::stoi(digits);
            } else {
                break;
            }
            file = file.substr(0, blank);
        }
        return file.empty() ? "export needs a file" : s.Export(file);
    }
    if (cmd == "undo") {
        if (!rest.empty()) return "undo takes nothing after it";
        s.cad->document()->Undo();
        return "";
    }
    if (cmd == "cad") {
        // Typed on the CAD's command line, Enter included; what the command needs next comes
        // from the answers queued before.
        if (rest.empty()) return "cad needs a command";
        try {
            // Keys turns the escapes into characters first, and the closing Enter is added
            // afterwards, so a script does not type it.
            s.cad->SendCommand(Keys(rest) + "\r");
        } catch (const host::HostError& e) {
            return e.what();
        }
        return "";
    }
    if (cmd == "answer") {
        try {
            s.interaction->AddAnswer(AnswerLine(rest));
        } catch (const host::HostError& e) {
            return std::string("bad answer: ") + e.what();
        }
        return "";
    }
    if (cmd == "print") {
        bool ok = false;
        // The whole rest is passed on, not just its first word, because "entities WALL" is also a
        // valid name to print.
        const std::string text = PrintControl(s, rest, ok);
        if (!ok) return "unknown control \"" + rest + "\"";
        s.out << text;
        return "";
    }
    if (cmd == "tab") {
        int index = 0;
        // ToInt runs first, so the range is tested only on a number that was read in full.
        if (!ToInt(rest, index) || index < 0 || index >= static_cast<int>(s.form.PageControl1.pages.size()))
            return "tab needs a page index 0.." + std::to_string(s.form.PageControl1.pages.size() - 1);
        s.form.PageControl1.active_page = index;
        // The page is set before the handler runs, so the handler finds the new page active.
        s.form.RunHandler("PageControl1Change");
        return "";
    }
    if (cmd == "menu") {
        if (rest.empty()) return "menu needs an item";
        // As on screen, a greyed or hidden item cannot be chosen.
        for (const PopupMenu* m : {&s.form.PopupMenu1, &s.form.PopupMenu2})
            for (const MenuItem& item : m->items)
                if (item.name == rest && (!item.enabled || !item.visible)) return "";
        // An item that no menu lists as greyed or hidden gets here, and a name without a handler
        // is what counts as unknown.
        if (!s.form.RunHandler(rest + "Click")) return "unknown menu item \"" + rest + "\"";
        return "";
    }

    auto [name, args] = Head(rest);
    if (name.empty()) return "unknown command \"" + cmd + "\"";
    ControlRef ref;
    // The command is checked before the control, so a misspelt command is not reported as an
    // unknown control. A new command that takes a control must be added to this list as well as
    // given its own branch below.
    if (cmd == "set" || cmd == "type" || cmd == "check" || cmd == "choose" || cmd == "tick" || cmd == "spin" ||
        cmd == "cell" || cmd == "click" || cmd == "rightclick") {
        const std::string bad = control_of(name, ref);
        if (!bad.empty()) return bad;
    } else {
        return "unknown command \"" + cmd + "\"";
    }

    if (cmd == "set") {
        // The text is stored as written, without the escapes that "type" understands.
        if (auto* e = std::get_if<Edit*>(&ref)) (*e)->text = args;
        else if (auto* c = std::get_if<ComboBox*>(&ref)) {
            (*c)->text = args;
            (*c)->index = -1;
            // The index follows the text: -1 when no item matches, and the last match when items
            // repeat. The handler then sees both in agreement.
            for (std::size_t i = 0; i < (*c)->items.size(); ++i)
                if ((*c)->items[i] == args) (*c)->index = static_cast<int>(i);
        } else return "set needs an edit or combo box: " + name;
        s.form.RunHandler(name + "Change");
        return "";
    }
    if (cmd == "type") {
        if (!std::holds_alternative<Edit*>(ref) && !std::holds_alternative<ComboBox*>(ref))
            return "type needs an edit or combo box: " + name;
        // Unlike "set", this goes through the form's TypeText, with \r and \b already turned into
        // Enter and Backspace.
        s.form.TypeText(name, Keys(args));
        return "";
    }
    if (cmd == "check") {
        auto* cb = std::get_if<CheckBox*>(&ref);
        if (!cb) return "check needs a check box: " + name;
        // Only the two exact words are accepted. The click handler runs afterwards even when the
        // box already had that state.
        if (args != "on" && args != "off") return "check needs on or off";
        (*cb)->checked = args == "on";
        s.form.RunHandler(name + "Click");
        return "";
    }
    if (cmd == "choose") {
        int index = 0;
        if (!ToInt(args, index)) return "choose needs an index";
        if (auto* r = std::get_if<RadioGroup*>(&ref)) {
            // A radio group accepts -1, while a combo box and a grid start at 0.
            if (index < -1 || index >= static_cast<int>((*r)->items.size())) return "index out of range";
            (*r)->index = index;
            s.form.RunHandler(name + "Click");
        } else if (auto* c = std::get_if<ComboBox*>(&ref)) {
            if (index < 0 || index >= static_cast<int>((*c)->items.size())) return "index out of range";
            (*c)->index = index;
            (*c)->text = (*c)->items[index];
            s.form.RunHandler(name + "Change");
        } else if (auto* g = std::get_if<StringGrid*>(&ref)) {
            if (index < 0 || index >= (*g)->row_count) return "row out of range";
            // The row goes through SetProperty instead of a plain assignment. If that refuses, its
            // reason becomes the error of the line and the click handler does not run.
            const std::string error = SetProperty(ref, "Row", std::to_string(index));
            if (!error.empty()) return error;
            s.form.RunHandler(name + "Click");
        } else {
            return "choose needs a radio group, combo box or grid: " + name;
        }
        return "";
    }
    if (cmd == "tick") {
        auto* cl = std::get_if<CheckListBox*>(&ref);
        if (!cl) return "tick needs a check list: " + name;
        // In "tick List 2 on" the arguments split into "2" and "on". The ticked item also becomes
        // the current one before the handler runs.
        auto [index_text, state] = Head(args);
        int index = 0;
        if (!ToInt(index_text, index) || index < 0 || index >= static_cast<int>((*cl)->items.size()))
            return "tick needs an item index";
        if (state != "on" && state != "off") return "tick needs on or off";
        (*cl)->checked[index] = state == "on";
        (*cl)->index = index;
        s.form.RunHandler(name + "Click");
        return "";
    }
    if (cmd == "spin") {
        auto* u = std::get_if<UpDown*>(&ref);
        if (!u) return "spin needs a spinner: " + name;
        if (args != "up" && args != "down") return "spin needs up or down";
        const bool up = args == "up";
        // These two handlers take the direction as an argument, so they are called directly and no
        // position is changed here. For the other spinners the position moves by one first, and
        // then the handler is run by name.
        if (name == "UpDown3") s.form.UpDown3Click(up);
        else if (name == "UpDown4") s.form.UpDown4Click(up);
        else {
            TForm1::SetPosition(**u, (*u)->position + (up ? 1 : -1));
            s.form.RunHandler(name + "Click");
        }
        return "";
    }
    if (cmd == "cell") {
        auto* g = std::get_if<StringGrid*>(&ref);
        if (!g) return "cell needs a grid: " + name;
        // In "cell Grid 2 1 north side" the two calls take off the row 2 and the column 1, and
        // "north side" is left as the text with its blank. With no text left, the cell becomes
        // empty.
        auto [row_text, after_row] = Head(args);
        auto [col_text, text] = Head(after_row);
        int row = 0, col = 0;
        if (!ToInt(row_text, row) || !ToInt(col_text, col)) return "cell needs ROW COL TEXT";
        // Rows may lie beyond the present grid but stay below kMaxRows, which bounds how far a
        // script can make it grow. Columns are never added.
        if (row < 0 || col < 0 || col >= (*g)->col_count || row >= StringGrid::kMaxRows)
            return "cell out of range (rows 0 to " + std::to_string(StringGrid::kMaxRows - 1) + ", columns 0 to " +
                   std::to_string((*g)->col_count - 1) + ")";
        // Writing to row 7 of a grid with five rows makes it eight rows long. This must come
        // before SetCell, so that the row exists when it is written.
        if (row >= (*g)->row_count) (*g)->SetRowCount(row + 1);
        (*g)->SetCell(col, row, text);
        return "";
    }
    // Extra words are refused, so "click Button1 Button2" does not quietly click only the first.
    if ((cmd == "click" || cmd == "rightclick") && !args.empty())
        return cmd + " takes one control, not \"" + args + "\"";
    if (cmd == "click") return Click(s, name, ref);
    if (cmd == "rightclick") {
        if (!s.form.RunHandler(name + "MouseDown")) return "no right-click action on " + name;
        return "";
    }
    return "unknown command \"" + cmd + "\"";
}

namespace {

// A message fit for the terminal: at most a line's worth of what the script held, its control
// characters and invalid bytes escaped.
std::string ShownError(const std::string& error) {
    constexpr std::size_t kMost = 200;
    if (error.size() <= kMost) return PrintableText(error);
    // If byte 200 continues a UTF-8 character, the cut moves back to that character's first byte.
    // A three-byte character at bytes 199 to 201 is dropped whole and 199 bytes remain.
    std::size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(error[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    // Cutting comes before escaping, so the limit applies to the original bytes and the printed
    // text can be longer. The number in brackets is the full length of the message.
    return PrintableText(std::string_view(error).substr(0, cut)) + "… (" + std::to_string(error.size()) + " bytes)";
}

}  // namespace

int RunScript(std::istream& script, const std::string& name, Session& session, std::ostream& err) {
    std::string line;
    int number = 0;
    // Lines run one by one as they are read, so the effects of the lines before a failing one
    // remain.
    while (std::getline(script, line)) {
        ++number;
        // Left in place, the mark would become part of the first word, and the first command would
        // be unknown.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
        std::string error;
        try {
            error = RunScriptLine(line, session);
        } catch (const host::HostError& e) {
            error = e.what();
        } catch (const std::exception& e) {
            // Anything else a line sets off (a grid of a billion rows) ends the session at that
            // line like a failed command, instead of aborting without naming it.
            error = std::string("the command failed: ") + e.what();
        }
        if (!error.empty()) {
            // Flushed first so that what the script printed appears ahead of the error when both
            // streams go to the same place.
            session.out.flush();
            err << name << ":" << number << ": " << ShownError(error) << '\n';
            return 2;
        }
    }
    // The loop ends in the same way at the end of the input and on a read error; only bad() tells
    // them apart. The line reported is the one after the last line read.
    if (script.bad()) {
        // Not the end of the script: what follows could not be read, so the session did not run it.
        session.out.flush();
        err << name << ":" << number + 1 << ": the script could not be read further\n";
        return 2;
    }
    return 0;
}

}  // namespace velsorn
