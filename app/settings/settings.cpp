// The settings file: its place on disk, its reading and writing, and which control each key feeds.
#include "app/settings/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/settings/city_list.h"
#include "app/window/form.h"
#include "app/settings/ini_file.h"
#include "app/settings/site_inputs.h"
#include "core/replace_file.h"

namespace velsorn {
namespace fs = std::filesystem;

UserEnvironment UserEnvironment::FromProcess() {
    UserEnvironment env;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) env.xdg_config_home = v;
    if (const char* v = std::getenv("HOME")) env.home = v;
    return env;
}

AppPaths AppPaths::ForThisProcess(const char* argv0) {
    AppPaths paths;
    std::error_code ec;
    paths.executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec || paths.executable.empty()) paths.executable = fs::absolute(argv0 ? argv0 : "velsorn", ec);
    paths.env = UserEnvironment::FromProcess();
    return paths;
}

fs::path UserConfigFolder(const UserEnvironment& env) {
    // The XDG rules ignore a relative $XDG_CONFIG_HOME.
    if (!env.xdg_config_home.empty() && fs::path(env.xdg_config_home).is_absolute())
        return fs::path(env.xdg_config_home) / "velsorn";
    if (!env.home.empty()) return fs::path(env.home) / ".config" / "velsorn";
    return {};
}

fs::path UserFilePath(const AppPaths& paths, const std::string& file_name) {
    const fs::path folder = paths.executable.parent_path();
    const fs::path beside = folder / file_name;
    std::error_code ec;
    // A file already beside the program was put there for it; otherwise the program's folder (a
    // build tree, an installed bin folder) is no place for what a user changes.
    if (fs::exists(beside, ec)) return beside;
    const fs::path user = UserConfigFolder(paths.env);
    if (user.empty()) return beside;
    return user / file_name;
}

fs::path FindUserFile(const AppPaths& paths, const std::string& file_name) {
    std::error_code ec;
    const fs::path beside = paths.executable.parent_path() / file_name;
    if (fs::exists(beside, ec)) return beside;
    const fs::path user = UserConfigFolder(paths.env);
    if (!user.empty() && fs::exists(user / file_name, ec)) return user / file_name;
    return {};
}

fs::path SettingsFilePath(const AppPaths& paths) {
    return UserFilePath(paths, paths.executable.filename().replace_extension(".ini").string());
}

std::string LoadIniFile(const fs::path& file, IniFile& ini) {
    ini = IniFile();
    std::error_code ec;
    if (!fs::exists(file, ec)) return "";
    if (!fs::is_regular_file(file, ec)) return "not a regular file";
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::strerror(errno);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::strerror(errno);
    // Files written on Windows are Shift-JIS; DecodeTextFile tells them from ours.
    ini = IniFile::Parse(DecodeTextFile(bytes));
    return "";
}

std::string SaveIniFile(const fs::path& file, const IniFile& ini) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Written aside and renamed over the file, never rewritten in place: a full disk would cut
    // the only copy of the settings mid-value. A linked file is replaced where it really lives.
    return ReplaceFile(file, ini.Text());
}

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
};

// The keys after "Form", in the file's order, with their first-start defaults.
template <class Io, class Form>
void Exchange(Io& io, Form& f) {
    static const SiteInputs first;
    io.Text("Common", "ido1", f.Edit3, first.Edit3.c_str());
    io.Text("Common", "ido2", f.Edit5, first.Edit5.c_str());
    io.Text("Common", "ido3", f.Edit23, first.Edit23.c_str());
    io.Text("Common", "makita", f.Edit12, first.Edit12.c_str());
    io.Text("Common", "takasa", f.Edit4, first.Edit4.c_str());
    io.Text("Tokutei", "takasa", f.Edit6, first.Edit6.c_str());
    io.Text("Common", "takasa2", f.Edit38, first.Edit38.c_str());
    io.Index("Common", "kisetsu", f.RadioGroup1, 0);
    io.Text("Jikoku", "kaishi", f.Edit2, first.Edit2.c_str());
    io.Text("Jikoku", "owari", f.Edit7, first.Edit7.c_str());
    io.Text("Jikoku", "kankaku", f.Edit11, first.Edit11.c_str());
    for (std::size_t i = 0; i < f.CheckListBox1.items.size(); ++i)
        io.Item("Touji", "chk" + std::to_string(i), f.CheckListBox1, i, true);
    io.Index("Touji", "kankaku", f.RadioGroup3, 1);
    io.Index("Touji", "kankaku2", f.RadioGroup5, 1);
    io.Index("Touji", "kankaku3", f.RadioGroup6, 1);
    io.Position("Touji", "tyokusen", f.UpDown5, 4);
    io.Flag("Touji", "tyokuchk", f.CheckBox8, true);
    io.WrittenOnly("Nini", "kankaku", f.RadioGroup3);
    io.Flag("Hekimen", "senjou", f.CheckBox4, true);
    io.Text("Tenku", "Takasa", f.Edit17, first.Edit17.c_str());
    io.Index("Tenku", "Menseki", f.RadioGroup2, 0);
    io.Text("Tenku", "Hankei", f.Edit15, first.Edit15.c_str());
    io.Flag("Tenku", "Kyuseki", f.CheckBox3, true);
    io.Text("Tenku", "Syakudo", f.Edit19, first.Edit19.c_str());
    io.Text("Tenku", "Moji", f.Edit20, first.Edit20.c_str());
    io.Flag("Tenku", "tateiti", f.CheckBox5, true);
    io.Text("Tenku", "HankeiB", f.Edit21, first.Edit21.c_str());
    io.Flag("Tenku", "KyusekiB", f.CheckBox6, true);
    io.Text("Tenku", "MojiB", f.Edit22, first.Edit22.c_str());
    io.Flag("Tenku", "tateitiB", f.CheckBox7, true);
    io.Flag("Tenku", "NextRow", f.CheckBox9, false);
    io.Text("Tenku", "MemoriB", f.Edit24, first.Edit24.c_str());
    io.Text("Tenku", "HatchB", f.Edit25, first.Edit25.c_str());
    io.Text("Tenku", "Memori", f.Edit13, first.Edit13.c_str());
    io.Text("Tenku", "Hatch", f.Edit18, first.Edit18.c_str());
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
    io.Text("Tenku", "IkkatsuA", f.Edit8, first.Edit8.c_str());
    io.Text("Tenku", "IkkatsuB", f.Edit40, first.Edit40.c_str());
    io.Flag("Tenku", "Kaiten", f.CheckBox10, true);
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
    const bool drawing_kept = dw >= 200 && dh >= 150 && dw <= screen.width && dh <= screen.height &&
                              ReachableOn(screen, dl, dt, dw);
    form.DrawingLeft = drawing_kept ? dl : 0;
    form.DrawingTop = drawing_kept ? dt : 0;
    form.DrawingWidth = drawing_kept ? dw : 0;
    form.DrawingHeight = drawing_kept ? dh : 0;

    Reader reader{ini};
    Exchange(reader, form);
    // A latitude beyond a pole (a hand-edited file) is refused: the default is taken. Text that is
    // no number stays, to be named by the computation that reads it, as before.
    double deg = 0, min = 0, sec = 0;
    if (ParseNumber(form.Edit3.text, deg) && ParseNumber(form.Edit5.text, min) &&
        ParseNumber(form.Edit23.text, sec) && !(std::fabs(deg + min / 60 + sec / 3600) <= 90)) {
        form.Edit3.text = "36";
        form.Edit5.text = "0";
        form.Edit23.text = "0";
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
