// Reading and rewriting INI text the way the settings file of the original system behaved: values
// trimmed, keys found in any case, unknown content left alone.
#include "app/settings/ini_file.h"

#include <charconv>

namespace velsorn {
namespace {

std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A value that reading would alter (blanks at its ends, enclosing quotes) is written in quotes so
// that it comes back unchanged; line breaks cannot live in a one-line value and become blanks.
std::string EncodeValue(const std::string& value) {
    std::string v = value;
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    const bool quote =
        !v.empty() && (Trim(v).size() != v.size() || (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
    return quote ? '"' + v + '"' : v;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Every CR at the end goes, not only that of a CR LF: one left in a value would be
        // taken as the line's end when the file is read again, changing the value.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view t = Trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
            ini.sections_.push_back(Section{std::string(Trim(t.substr(1, t.find(']') - 1))), {}});
            continue;
        }
        const auto eq = line.find('=');
        if (eq != std::string_view::npos && !Trim(line.substr(0, eq)).empty() && t.front() != ';') {
            ini.sections_.back().lines.push_back(
                Line{"", std::string(Trim(line.substr(0, eq))), std::string(line.substr(eq + 1))});
        } else {
            ini.sections_.back().lines.push_back(Line{std::string(line), "", ""});
        }
    }
    return ini;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (SameName(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    return const_cast<IniFile*>(this)->FindSection(name);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    for (const Line& l : s->lines) {
        if (l.key.empty() || !SameName(l.key, key)) continue;
        std::string_view v = Trim(l.value);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    auto v = Get(section, key);
    return v ? *v : def;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    auto v = Get(section, key);
    if (!v || v->empty()) return def;
    std::string_view s = *v;
    if (s.front() == '+') s.remove_prefix(1);
    int out = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return def;
    return out;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, const std::string& value) {
    Section* s = FindSection(section);
    if (!s) {
        // A blank line before a new section, as the system's own files have.
        Section& last = sections_.back();
        if (!(sections_.size() == 1 && last.lines.empty()) &&
            !(!last.lines.empty() && last.lines.back().key.empty() && Trim(last.lines.back().raw).empty()))
            last.lines.push_back(Line{"", "", ""});
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (Line& l : s->lines)
        if (!l.key.empty() && SameName(l.key, key)) {
            l.value = EncodeValue(value);
            return;
        }
    // New keys go after the section's last key, ahead of the blank lines that end it.
    std::size_t at = s->lines.size();
    while (at > 0 && s->lines[at - 1].key.empty() && Trim(s->lines[at - 1].raw).empty()) --at;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{"", std::string(key), EncodeValue(value)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
    std::string out;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) out += '[' + sections_[i].name + "]\n";
        for (const Line& l : sections_[i].lines) out += l.key.empty() ? l.raw + '\n' : l.key + '=' + l.value + '\n';
    }
    return out;
}

}  // namespace velsorn
