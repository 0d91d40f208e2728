// The table of system variables and the reading and writing of their values.
#include "cad/system_variables.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "cad/document.h"
#include "cad/names.h"

namespace velsorn::cad {

namespace {

using host::HostError;
using host::VariableValue;

// Looks up each variable in one static table, whose row gives its type, whether it can be written,
// where its value lives and its default. A write goes through Coerce, which settles the variant's
// type, then Check, which relies on that type, and ends as text in the drawing's header or as a
// value in the document's runtime map. A read finds the same row and turns header text back into a
// typed value. Command-line text is parsed by type first and checked for range only when it is
// set.
enum class Type { Int, Real, Text, Point };

// The alternative held in initial must agree with type, since reads return it unconverted and
// callers then use std::get on it.
struct VariableSpec {
    const char* name;
    Type type;
    bool read_only;
    bool in_header;  // kept in the drawing as "$NAME"
    VariableValue initial;
};

// Built at the first call and kept until the program ends, so the pointers that Find hands out
// stay valid.
const std::vector<VariableSpec>& Table() {
    static const std::vector<VariableSpec> table = {
        {"ACADVER", Type::Text, true, true, std::string("AC1015")},
        {"BLIPMODE", Type::Int, false, false, 0},
        {"CECOLOR", Type::Text, false, true, std::string("BYLAYER")},
        {"CELTYPE", Type::Text, false, true, std::string("BYLAYER")},
        {"CLAYER", Type::Text, false, true, std::string("0")},
        {"CMDNAMES", Type::Text, true, false, std::string()},
        {"DIMSCALE", Type::Real, false, true, 1.0},
        {"DWGNAME", Type::Text, true, false, std::string()},
        {"FILEDIA", Type::Int, false, false, 1},
        {"LASTPOINT", Type::Point, false, false, TAcadPoint{}},
        {"LAYERPMODE", Type::Int, false, false, 1},
        {"OSMODE", Type::Int, false, false, 0},
        {"TEXTSIZE", Type::Real, false, true, 2.5},
        {"UNDOCTL", Type::Int, true, false, 5},
    };
    return table;
}

// Returns null for an unknown name. Callers go on with the row's own spelling as the key, so
// another spelling that SameName accepts cannot create a second entry.
const VariableSpec* Find(const std::string& name) {
    for (const VariableSpec& s : Table())
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

std::string FormatReal(double v) {
    // Shortest text that reads back to the same value, plain rather than with an exponent
    // when that is no longer ("20", not "2e+01").
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The header holds the colour as its number; the variable as the command line shows it.
std::string ColorText(int index) {
    if (index == 256) return "BYLAYER";
    if (index == 0) return "BYBLOCK";
    return std::to_string(index);
}

// Leaves index untouched on failure, so callers can preset their fallback. A number must fill the
// whole text and lie in 1 to 255; 0 and 256 are taken only as BYBLOCK and BYLAYER, so "256" is
// refused.
bool ColorIndex(const std::string& text, int& index) {
    if (SameName(text, "BYLAYER")) {
        index = 256;
        return true;
    }
    if (SameName(text, "BYBLOCK")) {
        index = 0;
        return true;
    }
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > 255) return false;
    index = v;
    return true;
}

VariableValue FromHeader(const VariableSpec& s, const std::string& text) {
    if (SameName(s.name, "CECOLOR")) {
        int i = 256;
        // from_chars leaves i alone when no number can be read, so such a text gives 256, BYLAYER.
        // A negative number loses its sign: "-3" gives "3".
        std::from_chars(text.data(), text.data() + text.size(), i);
        return ColorText(i < 0 ? -i : i);
    }
    switch (s.type) {
        case Type::Int: {
            int v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            return v;
        }
        case Type::Real: {
            double v = 0;
            // Unreadable header text gives the default rather than an error, so the variable can
            // still be read.
            if (!ParseRealInput(text, v)) return s.initial;
            return v;
        }
        default: return text;
    }
}

// Reverses FromHeader for the colour: "BYLAYER" is stored as "256" and "7" as "7". Other values
// are stored in their command-line form.
std::string ToHeader(const VariableSpec& s, const VariableValue& v) {
    if (SameName(s.name, "CECOLOR")) {
        int i = 256;
        ColorIndex(std::get<std::string>(v), i);
        return std::to_string(i);
    }
    return FormatVariable(v);
}

// The value converted to the variable's type, or HostError.
VariableValue Coerce(const VariableSpec& s, const VariableValue& v) {
    const std::string bad = std::string("システム変数 ") + s.name + " に設定できない値です.";
    switch (s.type) {
        // A real is taken for an integer variable only when it is whole and fits: 2.0 becomes 2,
        // 2.5 is refused, and a NaN fails the range test.
        case Type::Int:
            if (auto* i = std::get_if<int>(&v)) return *i;
            // The range before the cast, which is undefined beyond int.
            if (auto* d = std::get_if<double>(&v); d && *d >= std::numeric_limits<int>::min() &&
                                                   *d <= std::numeric_limits<int>::max() && *d == std::trunc(*d))
                return static_cast<int>(*d);
            break;
        case Type::Real:
            if (auto* d = std::get_if<double>(&v)) return *d;
            if (auto* i = std::get_if<int>(&v)) return static_cast<double>(*i);
            break;
        case Type::Text:
            if (auto* t = std::get_if<std::string>(&v)) return *t;
            // A colour may also come as a number: 256 becomes "BYLAYER", while 300 becomes "300",
            // which Check then refuses.
            if (SameName(s.name, "CECOLOR"))
                if (auto* i = std::get_if<int>(&v)) return ColorText(*i);
            break;
        case Type::Point:
            if (auto* p = std::get_if<TAcadPoint>(&v)) {
                return TAcadPoint{static_cast<double>(p->x), static_cast<double>(p->y), static_cast<double>(p->z)};
            }
            break;
    }
    throw HostError(bad);
}

// Expects a value that has been through Coerce; another alternative would make std::get throw
// std::bad_variant_access instead of HostError.
void Check(CadDocument& doc, const VariableSpec& s, const VariableValue& v) {
    const std::string name = s.name;
    const std::string bad = "システム変数 " + name + " に設定できない値です.";
    if (name == "CLAYER") {
        for (const Layer& l : doc.drawing().layers)
            if (SameName(l.name, std::get<std::string>(v))) return;
        throw HostError("画層 " + std::get<std::string>(v) + " がありません.");
    }
    if (name == "CELTYPE") {
        for (const Linetype& l : doc.drawing().linetypes)
            if (SameName(l.name, std::get<std::string>(v))) return;
        throw HostError("線種 " + std::get<std::string>(v) + " がありません.");
    }
    if (name == "CECOLOR") {
        int i;
        if (!ColorIndex(std::get<std::string>(v), i)) throw HostError(bad);
    }
    if (name == "BLIPMODE" || name == "FILEDIA" || name == "LAYERPMODE") {
        const int i = std::get<int>(v);
        if (i != 0 && i != 1) throw HostError(bad);
    }
    if (name == "OSMODE") {
        const int i = std::get<int>(v);
        if (i < 0 || i > 32767) throw HostError(bad);
    }
    // Zero is allowed for DIMSCALE but not for TEXTSIZE.
    if (name == "DIMSCALE" && std::get<double>(v) < 0) throw HostError(bad);
    if (name == "TEXTSIZE" && std::get<double>(v) <= 0) throw HostError(bad);
}

}  // namespace

bool IsSystemVariable(const std::string& name) { return Find(name) != nullptr; }

bool IsReadOnlyVariable(const std::string& name) {
    const VariableSpec* s = Find(name);
    return s && s->read_only;
}

VariableValue GetSystemVariable(CadDocument& doc, const std::string& name) {
    const VariableSpec* s = Find(name);
    if (!s) throw HostError("システム変数 " + name + " はありません.");
    const std::string key = s->name;
    // These two are taken from the document at each read, so their table defaults are not
    // returned.
    if (key == "CMDNAMES") return doc.command_name;
    if (key == "DWGNAME") return doc.name();
    // A header variable that the drawing lacks reads as its default, and the read does not add it
    // to the header.
    if (s->in_header) {
        auto it = doc.drawing().header.find("$" + key);
        if (it != doc.drawing().header.end()) return FromHeader(*s, it->second);
        return s->initial;
    }
    auto it = doc.runtime_variables.find(key);
    return it != doc.runtime_variables.end() ? it->second : s->initial;
}

void SetSystemVariable(CadDocument& doc, const std::string& name, const VariableValue& value) {
    const VariableSpec* s = Find(name);
    if (!s) throw HostError("システム変数 " + name + " はありません.");
    if (s->read_only) throw HostError(std::string("システム変数 ") + s->name + " は読み取り専用です.");
    // Conversion and checks come before the value is stored, so a refused value does not replace
    // the old one.
    VariableValue v = Coerce(*s, value);
    Check(doc, *s, v);
    // Table names are kept as the table spells them.
    if (SameName(s->name, "CLAYER")) {
        for (const Layer& l : doc.drawing().layers)
            if (SameName(l.name, std::get<std::string>(v))) v = l.name;
    } else if (SameName(s->name, "CECOLOR") || SameName(s->name, "CELTYPE")) {
        v = UpperName(std::get<std::string>(v));
    }
    if (s->in_header) {
        doc.WillChange();
        doc.drawing().header["$" + std::string(s->name)] = ToHeader(*s, v);
    } else {
        doc.runtime_variables[s->name] = v;
    }
}

// Only the form is tested here: "5" for FILEDIA parses to 5 and is refused later, when
// SetSystemVariable calls Check. Text variables accept whatever is typed.
VariableValue ParseVariableInput(const std::string& name, const std::string& text) {
    const VariableSpec* s = Find(name);
    if (!s) throw HostError("システム変数 " + name + " はありません.");
    const std::string bad = "無効な値です: " + text;
    switch (s->type) {
        case Type::Int: {
            int v = 0;
            // The whole text must be an integer, so "12a" and "1.5" are refused; from_chars also
            // takes no leading plus sign or blank.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || end != text.data() + text.size()) throw HostError(bad);
            return v;
        }
        case Type::Real: {
            double v = 0;
            if (!ParseRealInput(text, v)) throw HostError(bad);
            return v;
        }
        case Type::Point: {
            TAcadPoint p;
            if (!ParsePointInput(text, p)) throw HostError(bad);
            return p;
        }
        case Type::Text: return text;
    }
    return text;
}

std::string FormatVariable(const VariableValue& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return FormatReal(*d);
    if (auto* t = std::get_if<std::string>(&v)) return *t;
    const TAcadPoint& p = std::get<TAcadPoint>(v);
    return FormatReal(static_cast<double>(p.x)) + "," + FormatReal(static_cast<double>(p.y)) + "," +
           FormatReal(static_cast<double>(p.z));
}

std::string CurrentLayer(CadDocument& doc) { return std::get<std::string>(GetSystemVariable(doc, "CLAYER")); }

int CurrentColor(CadDocument& doc) {
    // Starts at BYLAYER, so a stored number that is no valid colour, such as "300", still gives
    // 256.
    int i = 256;
    ColorIndex(std::get<std::string>(GetSystemVariable(doc, "CECOLOR")), i);
    return i;
}

std::string CurrentLinetype(CadDocument& doc) { return std::get<std::string>(GetSystemVariable(doc, "CELTYPE")); }

bool ParseRealInput(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    auto [end, ec] = std::from_chars(b, e, v);
    // from_chars takes "inf" and "nan"; neither is a value a variable or a point can hold.
    if (ec != std::errc() || end != e || b == e || !std::isfinite(v)) return false;
    // Written only on success, so a caller's preset survives a refused text.
    out = v;
    return true;
}

bool ParsePointInput(const std::string& text, TAcadPoint& out) {
    // A missing third part leaves z at 0, so "10,20" gives (10, 20, 0).
    double v[3] = {0, 0, 0};
    std::size_t start = 0;
    int n = 0;
    while (n < 3) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ParseRealInput(part, v[n])) return false;
        ++n;
        if (comma == std::string::npos) break;
        start = comma + 1;
        // A comma after the third number means a fourth part, as in "1,2,3,4", and the text is
        // refused.
        if (n == 3) return false;
    }
    if (n < 2) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

}  // namespace velsorn::cad
