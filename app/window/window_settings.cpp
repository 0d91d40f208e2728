// Which control of the main window each key of the settings file feeds: the window's settings
// read from the file at start-up and written back at the end.
#include "app/window/window_settings.h"

#include "app/settings/ini_file.h"
#include "app/settings/site_inputs.h"
#include "app/window/form.h"

namespace velsorn {

namespace {

// Reads each key into its control; a value out of the control's range counts as bad.
struct Reader {
    const IniFile& ini;
    void Text(const char* s, const char* k, Edit& e, const char* def) { e.text = ini.ReadString(s, k, def); }
    void Index(const char* s, const char* k, RadioGroup& g, int def) {
        const int v = ini.ReadInteger(s, k, def);
        g.index = (v >= 0 && v < static_cast<int>(g.items.size())) ? v : def;
    }
    void Flag(const char* s, const char* k, CheckBox& c, bool def) { c.checked = ini.ReadBool(s, k, def); }
    void Item(const char* s, const std::string& k, CheckListBox& l, std::size_t i, bool def) {
        l.checked[i] = ini.ReadBool(s, k, def);
    }
    void Position(const char* s, const char* k, UpDown& u, int def) {
        const int v = ini.ReadInteger(s, k, def);
        TForm1::SetPosition(u, (v >= u.min && v <= u.max) ? v : def);
    }
    void WrittenOnly(const char*, const char*, const RadioGroup&) {}
    void Field(TForm1& f, const char* control) {
        const SiteField& field = *FindSiteField(control);
        f.FieldEdit(field).text = ini.ReadString(field.section, field.key, field.initial);
    }
};

struct Writer {
    IniFile& ini;
    void Text(const char* s, const char* k, const Edit& e, const char*) { ini.WriteString(s, k, e.text); }
    void Index(const char* s, const char* k, const RadioGroup& g, int) { ini.WriteInteger(s, k, g.index); }
    void Flag(const char* s, const char* k, const CheckBox& c, bool) { ini.WriteBool(s, k, c.checked); }
    void Item(const char* s, const std::string& k, const CheckListBox& l, std::size_t i, bool) {
        ini.WriteBool(s, k, l.checked[i]);
    }
    void Position(const char* s, const char* k, const UpDown& u, int) { ini.WriteInteger(s, k, u.position); }
    void WrittenOnly(const char* s, const char* k, const RadioGroup& g) { ini.WriteInteger(s, k, g.index); }
    void Field(const TForm1& f, const char* control) {
        const SiteField& field = *FindSiteField(control);
        ini.WriteString(field.section, field.key, f.FieldEdit(field).text);
    }
};

// The keys after "Form", in the file's order, with their first-start defaults; a numeric field's
// section, key and default are those of its row in kSiteFields.
template <class Io, class Form>
void Exchange(Io& io, Form& f) {
    static const SiteInputs first;
    io.Field(f, "Edit3");
    io.Field(f, "Edit5");
    io.Field(f, "Edit23");
    io.Field(f, "Edit12");
    io.Field(f, "Edit4");
    io.Field(f, "Edit6");
    io.Field(f, "Edit38");
    io.Index("Common", "kisetsu", f.RadioGroup1, 0);
    io.Field(f, "Edit2");
    io.Field(f, "Edit7");
    io.Field(f, "Edit11");
    for (std::size_t i = 0; i < f.CheckListBox1.items.size(); ++i)
        io.Item("Touji", "chk" + std::to_string(i), f.CheckListBox1, i, true);
    io.Index("Touji", "kankaku", f.RadioGroup3, 1);
    io.Index("Touji", "kankaku2", f.RadioGroup5, 1);
    io.Index("Touji", "kankaku3", f.RadioGroup6, 1);
    io.Position("Touji", "tyokusen", f.UpDown5, 4);
    io.Flag("Touji", "tyokuchk", f.CheckBox8, true);
    io.WrittenOnly("Nini", "kankaku", f.RadioGroup3);
    io.Flag("Hekimen", "senjou", f.CheckBox4, true);
    io.Field(f, "Edit17");
    io.Index("Tenku", "Menseki", f.RadioGroup2, 0);
    io.Field(f, "Edit15");
    io.Flag("Tenku", "Kyuseki", f.CheckBox3, true);
    io.Field(f, "Edit19");
    io.Field(f, "Edit20");
    io.Flag("Tenku", "tateiti", f.CheckBox5, true);
    io.Field(f, "Edit21");
    io.Flag("Tenku", "KyusekiB", f.CheckBox6, true);
    io.Field(f, "Edit22");
    io.Flag("Tenku", "tateitiB", f.CheckBox7, true);
    io.Flag("Tenku", "NextRow", f.CheckBox9, false);
    io.Field(f, "Edit24");
    io.Field(f, "Edit25");
    io.Field(f, "Edit13");
    io.Field(f, "Edit18");
    io.Text("Layer", "Jikoku", f.Edit27, first.layers[0].c_str());
    io.Text("Layer", "Touji", f.Edit28, first.layers[1].c_str());
    io.Text("Layer", "Hekimen", f.Edit29, first.layers[2].c_str());
    io.Text("Layer", "Hwaku", f.Edit30, first.layers[3].c_str());
    io.Text("Layer", "Htouji", f.Edit31, first.layers[4].c_str());
    io.Text("Layer", "Nini", f.Edit32, first.layers[5].c_str());
    io.Text("Layer", "Tenku", f.Edit33, first.layers[6].c_str());
    io.Text("Layer", "Tmemori", f.Edit34, first.layers[7].c_str());
    io.Text("Layer", "Thatch", f.Edit35, first.layers[8].c_str());
    io.Text("Layer", "Tsansya", f.Edit36, first.layers[9].c_str());
    io.Text("Layer", "Ttateiti", f.Edit37, first.layers[10].c_str());
    io.Field(f, "Edit8");
    io.Field(f, "Edit40");
    io.Flag("Tenku", "Kaiten", f.CheckBox10, true);
    io.Text("Kisei", "Shikichi", f.KiseiSiteLayer, "SITE");
    io.Text("Kisei", "Youto", f.KiseiZone, "");
    io.Index("Kisei", "Shurui", f.KiseiClass, 1);
    io.Text("Kisei", "Jikan", f.KiseiTimes, "4,2.5");
    io.Text("Kisei", "Takasa", f.KiseiPlane, "4");
    io.Flag("Kisei", "Hokkaido", f.KiseiHokkaido, false);
    io.Text("Kisei", "Kouteisa", f.KiseiGround, "0");
}

// A stored position from which the caption bar could not be reached (a screen since removed)
// would lose the window; it is then centred instead.
bool ReachableOn(const ScreenArea& s, int left, int top, int width) {
    // In 64 bits: a stored Left near the int limit must not wrap into a reachable place.
    const long long l = left, t = top, w = width;
    return t >= s.top && t <= static_cast<long long>(s.top) + s.height - 30 && l + w >= s.left + 40LL &&
           l <= static_cast<long long>(s.left) + s.width - 40;
}

}  // namespace

void ReadSettings(TForm1& form, const IniFile& ini) {
    const ScreenArea screen = form.ui().Screen();
    const int centre_left = screen.left + (screen.width - form.Width) / 2;
    const int centre_top = screen.top + (screen.height - form.Height) / 2;
    const int left = ini.ReadInteger("Form", "Left", centre_left);
    const int top = ini.ReadInteger("Form", "Top", centre_top);
    const bool keep = ReachableOn(screen, left, top, form.Width);
    form.Left = keep ? left : centre_left;
    form.Top = keep ? top : centre_top;
    const int dl = ini.ReadInteger("Form", "DrawingLeft", 0), dt = ini.ReadInteger("Form", "DrawingTop", 0);
    const int dw = ini.ReadInteger("Form", "DrawingWidth", 0), dh = ini.ReadInteger("Form", "DrawingHeight", 0);
    // A drawing window of a sensible size that can still be reached; otherwise it is placed anew.
    const bool drawing_kept =
        dw >= 200 && dh >= 150 && dw <= screen.width && dh <= screen.height && ReachableOn(screen, dl, dt, dw);
    form.DrawingLeft = drawing_kept ? dl : 0;
    form.DrawingTop = drawing_kept ? dt : 0;
    form.DrawingWidth = drawing_kept ? dw : 0;
    form.DrawingHeight = drawing_kept ? dh : 0;

    Reader reader{ini};
    Exchange(reader, form);
    // A latitude beyond a pole (a hand-edited file) is refused: the default is taken. Text that is
    // no number stays, to be named by the computation that reads it, as before.
    if (LatitudeBeyondAPole(form.Edit3.text, form.Edit5.text, form.Edit23.text)) {
        for (const char* control : {"Edit3", "Edit5", "Edit23"}) {
            const SiteField& field = *FindSiteField(control);
            form.FieldEdit(field).text = field.initial;
        }
    }
    form.RadioGroup4.index = form.RadioGroup2.index;
}

void WriteSettings(const TForm1& form, IniFile& ini) {
    ini.WriteInteger("Form", "Left", form.Left);
    ini.WriteInteger("Form", "Top", form.Top);
    if (form.DrawingWidth > 0) {
        ini.WriteInteger("Form", "DrawingLeft", form.DrawingLeft);
        ini.WriteInteger("Form", "DrawingTop", form.DrawingTop);
        ini.WriteInteger("Form", "DrawingWidth", form.DrawingWidth);
        ini.WriteInteger("Form", "DrawingHeight", form.DrawingHeight);
    }
    Writer writer{ini};
    Exchange(writer, form);
}

}  // namespace velsorn
