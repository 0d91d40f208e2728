// Writing the drawing as DXF R2000 (AC1015) with the tables, blocks and objects that other CAD
// programs expect, and saving it atomically (temporary file beside the target, then rename).

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <type_traits>

#include "cad/document.h"  // DxfTypeName
#include "cad/dxf_io.h"
#include "cad/names.h"
#include "cad/shortest_number.h"
#include "core/replace_file.h"
#include "core/text.h"
#include "core/text_encoding.h"

namespace velsorn::cad {

namespace {

// A table entry with only its name given.
template <typename T>
T Named(std::string name) {
    // The other fields keep T's own defaults, which is what a linetype, style or block gets when
    // the drawing names it without defining it.
    T t;
    t.name = std::move(name);
    return t;
}

// The shortest text that reads back as the same number, with ".0" on a whole number so that every
// reader takes it as a real; written at p (kShortestTextMax + 2 characters of room), returning its end.
template <typename T>
char* NumberAt(char* p, T v) {
    if (!std::isfinite(v)) v = 0;  // no reader accepts "inf" or "nan"
    char* end;
    // The shortest text depends on the type, so a long double goes to ShortestText; std::to_chars
    // without a precision gives the same guarantee for a double.
    if constexpr (std::is_same_v<T, long double>) end = ShortestText(p, v);
    else end = std::to_chars(p, p + kShortestTextMax, v).ptr;
    // An exponent marks a real as well as a point does, so 5 becomes 5.0 while 0.5 and 1e+20 stay
    // as they are. These two characters are the + 2 in the room the caller must give.
    if (std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end) *end++ = '.', *end++ = '0';
    return end;
}

// Group pairs in the form every DXF reader accepts: the code right-aligned in three columns.
class Out {
public:
    // The converter is held by reference and must outlive this object. Writer::Run fills conv_
    // through ChooseCodePage before it builds its first Out.
    explicit Out(const CodePageConverter& conv) : conv_(conv) {}

    // The value goes out byte for byte, so it must already be in the file's code page and hold no
    // line break; text from the drawing goes through Text instead.
    void Raw(int code, std::string_view value) {
        char buf[kHead + 120];
        char* p = Head(buf, code);
        // A value of 119 characters and its line break just fill the 120 bytes behind the head.
        if (value.size() < 120) {  // one append for the pair
            std::memcpy(p, value.data(), value.size());
            p += value.size();
            *p++ = '\n';
            text.append(buf, static_cast<std::size_t>(p - buf));
            return;
        }
        // A longer value does not fit the buffer, so only the head comes from there and the value
        // is appended straight from the caller's memory.
        text.append(buf, static_cast<std::size_t>(p - buf));
        text.append(value);
        text += '\n';
    }
    // A UTF-8 text in the file's code page; a line break would end the value, so it becomes a blank.
    void Text(int code, std::string_view utf8) {
        // Works on a copy, since breaks are replaced one character at a time. A CR LF pair
        // therefore becomes two blanks and counts twice in brokenLines.
        std::string s(utf8);
        for (char& c : s)
            if (c == '\n' || c == '\r') c = ' ', ++brokenLines;
        // ASCII text skips the converter, so names and numbers in plain ASCII cost no conversion.
        Raw(code, IsAscii(s) ? s : conv_.fromUtf8(s));
    }
    // A long long takes at most 20 characters with its sign, so 24 leaves room for the line break
    // too.
    void Int(int code, long long v) {
        char buf[kHead + 24];
        char* p = Head(buf, code);
        p = std::to_chars(p, buf + sizeof buf, v).ptr;
        *p++ = '\n';
        text.append(buf, static_cast<std::size_t>(p - buf));
    }
    // Real and Coord are kept apart because widening changes the shortest text: the double 0.1,
    // turned into a wider long double, needs many more digits to read back as the same number.
    void Real(int code, double v) { Number(code, v); }
    void Coord(int code, long double v) { Number(code, v); }
    // The codes of Y and Z follow from that of X: code 11 gives 11, 21 and 31, and code 210 gives
    // 210, 220 and 230.
    void Point(int code, const TAcadPoint& p) {
        Coord(code, p.x);
        Coord(code + 10, p.y);
        Coord(code + 20, p.z);
    }
    void Point2(int code, double x, double y) {
        Real(code, x);
        Real(code + 10, y);
    }
    // Handles are written in upper-case hexadecimal without a prefix: 255 becomes FF and 0 becomes
    // 0, the value that stands for no owner.
    void Hex(int code, Handle h) {
        char buf[32];
        char* const end = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(h), 16).ptr;
        // std::to_chars writes the digits above 9 in lower case, so they are raised here; the
        // decimal digits pass unchanged.
        std::transform(buf, end, buf, [](char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; });
        Raw(code, std::string_view(buf, static_cast<std::size_t>(end - buf)));
    }
    // Names a single owner. Common writes its own list when an entity belongs to several groups.
    void Reactors(Handle owner) {
        Raw(102, "{ACAD_REACTORS");
        Hex(330, owner);
        Raw(102, "}");
    }

    // Run moves this string away whenever a piece of the entities is full and puts an empty one in
    // its place.
    std::string text;
    // Not reset when text is taken away, so for the entities it is the total over all their
    // pieces.
    int brokenLines = 0;

private:
    static constexpr int kHead = 16;  // room for a group code and its line break
    // Writes the group code's line at p and returns its end.
    static char* Head(char* p, int code) {
        // Codes of up to three digits are set by hand, since this runs for each group of the file:
        // 5 gives two blanks and 5, 40 gives one blank and 40, 105 gives 105.
        if (code >= 0 && code < 1000) {
            p[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
            p[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
            p[2] = static_cast<char>('0' + code % 10);
            p[3] = '\n';
            return p + 4;
        }
        // Extended data codes such as 1000 have four digits and come here. snprintf also writes a
        // terminating null, which the returned end points at and the value then overwrites.
        return p + std::snprintf(p, kHead, "%3d\n", code);
    }
    template <typename T>
    void Number(int code, T v) {
        // The 3 extra bytes are the two of a possible ".0" and the line break.
        char buf[kHead + kShortestTextMax + 3];
        char* p = NumberAt(Head(buf, code), v);
        *p++ = '\n';
        text.append(buf, static_cast<std::size_t>(p - buf));
    }

    const CodePageConverter& conv_;
};

// The box around the model space entities that are written. It gives the header's extents and the
// view of the active viewport.
struct Bounds {
    // The box starts inside out, so the first point within 1e20 replaces both corners without a
    // special case.
    TAcadPoint lo{1e20, 1e20, 1e20}, hi{-1e20, -1e20, -1e20};
    // Tells a box that no point has reached from a real one; WriteTables then puts zeros in place
    // of the inverted corners.
    bool empty = true;
    // As std::min and std::max, without building two points for every vertex of a large drawing.
    static void Lower(long double& bound, long double v) {
        if (v < bound) bound = v;
    }
    static void Raise(long double& bound, long double v) {
        if (bound < v) bound = v;
    }
    // Both corners are tested for each point, because the first point has to set both.
    void Add(const TAcadPoint& p) {
        Lower(lo.x, p.x), Lower(lo.y, p.y), Lower(lo.z, p.z);
        Raise(hi.x, p.x), Raise(hi.y, p.y), Raise(hi.z, p.z);
        empty = false;
    }
    // Adds two opposite corners of the square around the circle: centre (5, 5) with radius 2 gives
    // (3, 3) and (7, 7). Z is that of the centre.
    void AddRadius(const TAcadPoint& c, double r) {
        Add({c.x - r, c.y - r, c.z});
        Add({c.x + r, c.y + r, c.z});
    }
};

// The handles given out so far: a bit each below 2^26 (a drawing's handles are mostly dense from
// 1, and a tree node for each entity slowed the save of a large one), a tree above.
class HandleSet {
public:
    // True when h was free; it is taken now.
    bool Take(Handle h) {
        // In the tree, insert itself tells whether the handle was new.
        if (h >= kDense) return rest_.insert(h).second;
        // 64 handles share a word: handle 130 is bit 2 of word 2, since 130 = 2 * 64 + 2.
        const auto word = static_cast<std::size_t>(h >> 6);
        // Grows to at least twice the size, so that rising handles do not cause a resize for each
        // new word. New words are zero, which means free.
        if (word >= bits_.size()) bits_.resize(std::max(word + 1, bits_.size() * 2));
        const std::uint64_t bit = std::uint64_t{1} << (h & 63);
        if (bits_[word] & bit) return false;
        bits_[word] |= bit;
        return true;
    }

private:
    // Handles below this need at most 2^20 words, or 8 MiB, apart from the spare of the last
    // doubling. One huge handle in a small drawing goes to the tree and does not stretch the bits.
    static constexpr Handle kDense = Handle{1} << 26;
    std::vector<std::uint64_t> bits_;
    std::set<Handle> rest_;
};

// Header variables written back from the drawing, with the group code of each of their values.
struct HeaderVar {
    // With its dollar sign; it is the key looked up in the drawing's header as well as the name
    // written.
    const char* name;
    // Their number is the number of comma-separated parts the drawing's value must have;
    // WriteHeader leaves out a variable whose count differs.
    std::vector<int> codes;
};
// The order here is the order in the file. Codes 6, 7 and 8 mean that the value is the name of a
// linetype, style or layer and is checked against the tables; a value with another code must be a
// number.
const std::vector<HeaderVar>& KnownHeaderVars() {
    static const std::vector<HeaderVar> vars = {
        {"$INSBASE", {10, 20, 30}}, {"$LIMMIN", {10, 20}},  {"$LIMMAX", {10, 20}}, {"$ORTHOMODE", {70}},
        {"$FILLMODE", {70}},        {"$MIRRTEXT", {70}},    {"$LTSCALE", {40}},    {"$TEXTSIZE", {40}},
        {"$TEXTSTYLE", {7}},        {"$CLAYER", {8}},       {"$CELTYPE", {6}},     {"$CECOLOR", {62}},
        {"$CELTSCALE", {40}},       {"$DIMSCALE", {40}},    {"$LUNITS", {70}},     {"$LUPREC", {70}},
        {"$AUNITS", {70}},          {"$AUPREC", {70}},      {"$ANGBASE", {50}},    {"$ANGDIR", {70}},
        {"$PDMODE", {70}},          {"$PDSIZE", {40}},      {"$ELEVATION", {40}},  {"$THICKNESS", {40}},
        {"$INSUNITS", {70}},        {"$MEASUREMENT", {70}}, {"$OSMODE", {70}},
    };
    return vars;
}

// Entity types whose raw groups are written back: they reference other objects by name only.
bool WritableType(std::string_view type) {
    // std::less<> lets a string_view be looked up without building a string for it.
    static const std::set<std::string, std::less<>> types = {"MTEXT", "SPLINE", "HATCH",  "SOLID", "TRACE",
                                                             "XLINE", "RAY",    "ATTDEF", "INSERT"};
    return types.count(type) > 0;
}

// The values under these codes are handles of other objects. Saving may renumber or leave out such
// an object, so GroupsToWrite refuses an entity that has one.
bool IsPointerCode(int code) {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 480 && code <= 481);
}

// Writes one drawing and is good for one Run, because the vectors, the used handles and
// nextEntity_ are filled or moved on as it goes. Names are settled first, then the code page, then
// the handles, and only then is text written; the writing steps look up what the earlier ones
// stored.
class Writer {
public:
    // Both references are kept. Pointers to the drawing's entities, blocks and groups are stored
    // as well, so the drawing must not change while this object is in use.
    Writer(const Drawing& d, DxfSaveReport& report) : d_(d), report_(report) {}

    // The file's text in pieces, in order: a large file's entities are kept as a list of pieces of
    // a few megabytes, so that the text is never copied to grow or to put the header before it.
    std::vector<std::string> Run() {
        // The order matters: the code page is tested against the names collected here, and whether
        // a raw INSERT is written depends on blockNames_, which the handing out of handles asks
        // about.
        ResolveNames();
        ChooseCodePage();
        AllocateStructure();
        Out tables(*conv_), blocks(*conv_), entities(*conv_), objects(*conv_);
        // This also works out bounds_, which WriteHeader needs, although the header comes earlier
        // in the file.
        WriteTables(tables);
        // Must run before the loop over model space: handles were listed for the blocks' entities
        // first, and WriteEntity takes them in that order.
        WriteBlocks(blocks);
        std::vector<std::string> entityPieces;
        // 4 MiB. The reserve adds a sixteenth, 256 KiB, so that the entity that crosses the limit
        // seldom makes the string grow and be copied.
        constexpr std::size_t kPiece = 4 << 20;
        entities.text.reserve(kPiece + (kPiece >> 4));
        for (const Entity& e : d_.model_space) {
            WriteEntity(entities, e, modelRecord_);
            // Tested after a whole entity, so a piece ends between entities and may be longer than
            // the limit by part of the last one.
            if (entities.text.size() >= kPiece) {
                entityPieces.push_back(std::move(entities.text));
                // A moved-from string has no defined content, so a new one is assigned before the
                // next piece starts.
                entities.text = std::string();
                entities.text.reserve(kPiece + (kPiece >> 4));
            }
        }
        // The last piece is added even when it is empty, so a drawing without entities still has
        // one.
        entityPieces.push_back(std::move(entities.text));
        WriteObjects(objects);
        Out head(*conv_);
        // Built last because it carries the extents, the code page and the handle seed, which the
        // steps above have set; it is still put first in the file.
        WriteHeader(head);

        const auto section = [](std::string& text, const char* name, const std::string& body) {
            text += "  0\nSECTION\n  2\n";
            text += name;
            text += '\n';
            text += body;
            text += "  0\nENDSEC\n";
        };
        std::vector<std::string> pieces;
        // The two extra entries are the text before the entities and the text after them. With the
        // room reserved, the reference front stays valid while pieces are added.
        pieces.reserve(entityPieces.size() + 2);
        std::string& front = pieces.emplace_back();
        section(front, "HEADER", head.text);
        section(front, "CLASSES", Classes());
        section(front, "TABLES", tables.text);
        section(front, "BLOCKS", blocks.text);
        // The section is opened here and closed at the start of the last piece, because its body
        // lies in pieces of its own between them.
        front += "  0\nSECTION\n  2\nENTITIES\n";
        for (std::string& piece : entityPieces) pieces.push_back(std::move(piece));
        std::string& back = pieces.emplace_back("  0\nENDSEC\n");
        section(back, "OBJECTS", objects.text);
        back += "  0\nEOF\n";

        int broken = tables.brokenLines + blocks.brokenLines + entities.brokenLines;
        if (broken) Lose("文字列の中の改行 " + std::to_string(broken) + " 個を空白として保存しました");
        // One line and one loss for each type, whatever the count: three dropped ellipses add 1 to
        // losses, and the number 3 is in the text.
        for (const auto& [type, n] : report_.dropped)
            Lose(type + " 図形 " + std::to_string(n) + " 個を保存しませんでした: " +
                 (type == "ELLIPSE" ? "有効な軸がありません" : "扱えない図形で、そのまま書き戻すと安全ではありません"));
        return pieces;
    }

private:
    // A new handle; one taken already is passed over (the seed may have wrapped past the largest).
    Handle Fresh() {
        while (seed_ == 0 || !used_.Take(seed_)) ++seed_;
        // Take has marked this handle already; stepping past it saves a test next time. The value
        // left in seed_ at the end becomes $HANDSEED.
        return seed_++;
    }
    // A warning about something of the drawing that the file does not keep.
    void Lose(const std::string& line) {
        report_.warnings.push_back(line);
        // Counts apart from the warnings: a layer, linetype, style or block that was added, or a
        // changed code page, gives a warning but no loss.
        ++report_.losses;
    }
    // The object's own handle when it has a usable one (given, and not taken by an object kept
    // before it), otherwise a new one.
    Handle Keep(Handle h) {
        // seed_ starts above the largest handle seen, so h < seed_ fails only when that start
        // wrapped round. Of two objects with the same handle the first to ask keeps it, and the
        // second gets a new one.
        if (h != 0 && h < seed_ && used_.Take(h)) return h;
        return Fresh();
    }
    // Whether the entity goes into the file (the others are reported as dropped).
    bool Written(const Entity& e) const {
        // Must agree with what WriteEntity does, since handles are given out by this answer. It is
        // valid only after ResolveNames, because GroupsToWrite looks in blockNames_.
        if (const auto* other = std::get_if<OtherGeom>(&e.geom)) return GroupsToWrite(*other).has_value();
        return UnwritableModelled(e) == nullptr;
    }
    // A POLYLINE's VERTEX and SEQEND records have handles of their own.
    static const PolylineGeom* WithSubEntities(const Entity& e) {
        // An LWPOLYLINE holds its vertices in groups of its own, so it has no records that need
        // handles and gives null here.
        if (e.kind != EntityKind::Polyline2D && e.kind != EntityKind::Polyline3D) return nullptr;
        return std::get_if<PolylineGeom>(&e.geom);
    }

    // ---- names and references -----------------------------------------------------------------

    void ResolveNames() {
        // Layers: "0" first, then the drawing's, then any an entity names that the table lacks.
        layers_.push_back(Layer{"0"});
        for (const Layer& l : d_.layers) {
            if (l.name.empty()) continue;
            if (l.name == "0") {
                // The drawing's own "0" takes the place of the default one, with its colour,
                // handle and flags, and stays first in the table.
                layers_.front() = l;
                continue;
            }
            if (!layerNames_.count(UpperAscii(l.name))) layers_.push_back(l);
            layerNames_[UpperAscii(l.name)] = layers_.back().name;
        }
        // Entered here because the loop leaves by continue for this layer. Without it, the first
        // entity on "0" would make NeedLayer add a second one.
        layerNames_["0"] = "0";
        // Linetypes: the three every drawing has under their R2000 spellings.
        for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
            // The name keeps the R2000 spelling even when the drawing has BYLAYER. Only the handle
            // and description are taken over, and the pattern stays at its default.
            Linetype lt = Named<Linetype>(name);
            for (const Linetype& o : d_.linetypes)
                if (UpperAscii(o.name) == UpperAscii(name)) lt.handle = o.handle, lt.description = o.description;
            linetypes_.push_back(lt);
            ltNames_[UpperAscii(name)] = name;
        }
        for (const Linetype& lt : d_.linetypes) {
            // Passes over the three linetypes added above and repeats of a name in another case;
            // the first entry of a name stays.
            if (lt.name.empty() || ltNames_.count(UpperAscii(lt.name))) continue;
            linetypes_.push_back(lt);
            ltNames_[UpperAscii(lt.name)] = lt.name;
        }
        // Present even when the drawing has no such style, so that StyleName has something to fall
        // back on.
        styles_.push_back(Named<TextStyle>("Standard"));
        styleNames_["STANDARD"] = "Standard";
        for (const TextStyle& s : d_.text_styles) {
            if (s.name.empty()) continue;
            if (UpperAscii(s.name) == "STANDARD") {
                styles_.front() = s;
                // Unlike the three fixed linetypes, this style is written in the drawing's own
                // spelling, and texts that name it follow through the map.
                styleNames_["STANDARD"] = s.name;
                continue;
            }
            if (styleNames_.count(UpperAscii(s.name))) continue;
            styles_.push_back(s);
            styleNames_[UpperAscii(s.name)] = s.name;
        }
        for (const Block& b : d_.blocks) {
            // The layout blocks are left out because WriteBlocks and WriteTables write the model
            // and paper space blocks themselves; a second one would repeat the name.
            if (b.name.empty() || LayoutBlockOf(b.name) != LayoutBlock::None || blockNames_.count(UpperAscii(b.name))) {
                Lose("ブロック \"" + b.name + "\" は保存しませんでした: 名前が空か、予約された名前か、重複しています");
                continue;
            }
            // Points into the drawing, so that the entities of a block are not copied.
            blocks_.push_back(&b);
            blockNames_[UpperAscii(b.name)] = b.name;
        }
        // Covers the layers known so far. Those that NeedLayer adds below have the default
        // linetype of Layer, and LtName answers Continuous for a name that the table lacks.
        for (const Layer& l : layers_) NeedLinetype(l.linetype);
        auto scan = [&](const Entity& e) {
            NeedLayer(e.layer);
            NeedLinetype(e.linetype);
            if (const auto* t = std::get_if<TextGeom>(&e.geom)) NeedStyle(t->style);
            if (const auto* ins = std::get_if<InsertGeom>(&e.geom)) NeedBlock(ins->block);
            // Code 7 is taken for a style name except in a HATCH; WriteOther makes the same
            // distinction, so that each name it looks up was seen here.
            if (const auto* o = std::get_if<OtherGeom>(&e.geom))
                for (const auto& [code, value] : o->groups)
                    if (code == 7 && o->dxf_type != "HATCH") NeedStyle(value);
        };
        for (const Entity& e : d_.model_space) scan(e);
        for (const Block* b : blocks_)
            for (const Entity& e : b->entities) scan(e);
        // Every application that extended data names is registered, the drawing's own first.
        std::set<std::string> apps = {"ACAD"};
        // The set starts with ACAD, which WriteTables registers itself, so appIds_ never holds it.
        // The first spelling of a name wins, along with its handle.
        const auto needApp = [&](const AppId& a) {
            if (!a.name.empty() && apps.insert(UpperAscii(a.name)).second) appIds_.push_back(a);
        };
        for (const AppId& a : d_.app_ids) needApp(a);
        // An application found only in extended data gets handle 0 here, which Keep later turns
        // into a new one.
        const auto scanXdata = [&](const Entity& e) {
            for (const auto& [code, value] : e.xdata)
                if (code == 1001) needApp(AppId{value, 0});
        };
        for (const Entity& e : d_.model_space) scanXdata(e);
        for (const Block* b : blocks_)
            for (const Entity& e : b->entities) scanXdata(e);
    }

    // The drawing's code page, unless its names or texts need characters it lacks and Shift-JIS
    // has them: names cannot carry \U+XXXX escapes (readers reject them), and a Japanese text
    // written as escapes in a Western code page is unreadable to most other programs.
    void ChooseCodePage() {
        // A code page that the converter does not know is replaced by the default before any test.
        std::string wanted =
            IconvNameForCodePage(d_.code_page).empty() ? std::string(kDefaultDwgCodePage) : UpperAscii(d_.code_page);
        // A text fits when conversion adds no \U+ escape. One that already contains such an escape
        // counts as fitting, because the result could not show whether a new one was added.
        auto holds = [](const CodePageConverter& conv, const std::string& text) {
            return IsAscii(text) || text.find("\\U+") != std::string::npos ||
                   conv.fromUtf8(text).find("\\U+") == std::string::npos;
        };
        // Goes through the spellings that will be written, including those of entries added
        // because an entity named them.
        auto namesFit = [&](const std::string& cp) {
            CodePageConverter conv(cp);
            for (const auto* names : {&layerNames_, &ltNames_, &styleNames_, &blockNames_})
                for (const auto& [up, name] : *names)
                    if (!holds(conv, name)) return false;
            return true;
        };
        // Looks at single-line texts and at the raw groups that will be written, in blocks as well
        // as in model space, and stops at the first that does not fit.
        auto textsFit = [&](const std::string& cp) {
            CodePageConverter conv(cp);
            auto fits = [&](const Entity& e) {
                if (const auto* t = std::get_if<TextGeom>(&e.geom)) return holds(conv, t->text);
                // Only what is written counts: a dropped entity's bytes must not decide.
                if (const auto* o = std::get_if<OtherGeom>(&e.geom))
                    if (const auto groups = GroupsToWrite(*o))
                        for (const auto* group : *groups)
                            if (!holds(conv, group->second)) return false;
                return true;
            };
            for (const Entity& e : d_.model_space)
                if (!fits(e)) return false;
            for (const Block* b : blocks_)
                for (const Entity& e : b->entities)
                    if (!fits(e)) return false;
            return true;
        };
        codePage_ = wanted;
        // There is nothing to fall back on when the default is wanted, so the pass over all texts
        // is saved.
        if (wanted == kDefaultDwgCodePage) {
            conv_.emplace(codePage_);
            return;
        }
        const std::string fallback(kDefaultDwgCodePage);
        // Names weigh more than texts: if the wanted page lacks a character of a name and the
        // default has them all, the default is used even when some texts do not fit it.
        if (!namesFit(wanted) && namesFit(fallback)) {
            codePage_ = fallback;
            report_.warnings.push_back("名前にコードページ " + wanted + " にない文字があるため、" + codePage_ +
                                       " で保存しました");
        } else if (namesFit(wanted) && !textsFit(wanted) && namesFit(fallback) && textsFit(fallback)) {
            // For texts alone the page changes only when the default holds all names and all
            // texts. A Western drawing with ASCII names and one Japanese text moves here; if
            // another text has a letter the default lacks, the page stays.
            codePage_ = fallback;
            report_.warnings.push_back("文字列にコードページ " + wanted + " にない文字があるため、" + codePage_ +
                                       " で保存しました");
        }
        conv_.emplace(codePage_);
    }

    void NeedLayer(const std::string& name) {
        // An empty name adds nothing; LayerName turns it into "0" when the entity is written.
        if (name.empty() || layerNames_.count(UpperAscii(name))) return;
        layers_.push_back(Layer{name});
        layerNames_[UpperAscii(name)] = name;
        report_.warnings.push_back("画層 \"" + name + "\" が画層テーブルになかったため、追加しました");
    }
    void NeedLinetype(const std::string& name) {
        // An empty name is left alone, since Common then writes no linetype for the entity.
        if (name.empty() || ltNames_.count(UpperAscii(name))) return;
        // With no pattern, WriteTables writes zero dashes for it, which is a solid line.
        linetypes_.push_back(Named<Linetype>(name));
        ltNames_[UpperAscii(name)] = name;
        report_.warnings.push_back("線種 \"" + name + "\" がなかったため、実線として追加しました");
    }
    void NeedStyle(const std::string& name) {
        // An empty name adds no style; StyleName answers Standard for it.
        if (name.empty() || styleNames_.count(UpperAscii(name))) return;
        styles_.push_back(Named<TextStyle>(name));
        styleNames_[UpperAscii(name)] = name;
        report_.warnings.push_back("文字スタイル \"" + name + "\" がなかったため、フォント txt で追加しました");
    }
    void NeedBlock(const std::string& name) {
        // An insert with an empty name gets no definition, as UnwritableModelled drops it.
        if (name.empty() || blockNames_.count(UpperAscii(name))) return;
        // Kept apart from blocks_, which points into the drawing. The handles of these come after
        // those of blocks_ in blockRecords_ and blockEnds_.
        missingBlocks_.push_back(Named<Block>(name));
        blockNames_[UpperAscii(name)] = name;
        report_.warnings.push_back("ブロック \"" + name +
                                   "\" は挿入されていますが定義がないため、空の定義を保存しました");
    }

    // Finds the name without regard to case and returns the spelling stored in the map, so that an
    // entity's reference matches its table entry. A name that is not there gives "0", a layer in
    // each file.
    std::string LayerName(const std::string& n) const {
        auto it = layerNames_.find(UpperAscii(n));
        return it == layerNames_.end() ? "0" : it->second;
    }
    // A miss gives Continuous, one of the three linetypes that ResolveNames always adds.
    std::string LtName(const std::string& n) const {
        auto it = ltNames_.find(UpperAscii(n));
        return it == ltNames_.end() ? "Continuous" : it->second;
    }
    std::string StyleName(const std::string& n) const {
        auto it = styleNames_.find(UpperAscii(n));
        return it == styleNames_.end() ? "Standard" : it->second;
    }

    // Every object keeps the handle the drawing has for it; the others get new ones above the
    // largest kept, so that saving a drawing loaded from our own file gives that file again.
    void AllocateStructure() {
        const FileStructure& fs = d_.structure;
        // Pairs each fixed object's field in this class with its place in the drawing's
        // FileStructure. The list serves three times: to find the largest handle, to hand handles
        // out and to report them. A new fixed object needs a line here, or its handle stays 0.
        const std::pair<Handle*, Handle FileStructure::*> structure[] = {
            {&vportTable_, &FileStructure::vport_table},
            {&ltypeTable_, &FileStructure::ltype_table},
            {&layerTable_, &FileStructure::layer_table},
            {&styleTable_, &FileStructure::style_table},
            {&viewTable_, &FileStructure::view_table},
            {&ucsTable_, &FileStructure::ucs_table},
            {&appidTable_, &FileStructure::appid_table},
            {&dimstyleTable_, &FileStructure::dimstyle_table},
            {&blockTable_, &FileStructure::block_table},
            {&vport_, &FileStructure::active_vport},
            {&appid_, &FileStructure::acad_appid},
            {&dimstyle_, &FileStructure::standard_dimstyle},
            {&modelRecord_, &FileStructure::model_record},
            {&paperRecord_, &FileStructure::paper_record},
            {&modelBegin_, &FileStructure::model_begin},
            {&modelEnd_, &FileStructure::model_end},
            {&paperBegin_, &FileStructure::paper_begin},
            {&paperEnd_, &FileStructure::paper_end},
            {&rootDict_, &FileStructure::root_dictionary},
            {&groupDict_, &FileStructure::group_dictionary},
            {&layoutDict_, &FileStructure::layout_dictionary},
            {&mlineDict_, &FileStructure::mline_dictionary},
            {&plotDict_, &FileStructure::plot_dictionary},
            {&placeholder_, &FileStructure::normal_placeholder},
            {&modelLayout_, &FileStructure::model_layout},
            {&paperLayout_, &FileStructure::paper_layout},
            {&mlineStyle_, &FileStructure::standard_mline}};
        // Comes before the handles because the groups' own handles count towards the largest, and
        // because members are noted below only when some group is written.
        ChooseGroups();

        Handle top = 0;
        const auto see = [&](Handle h) { top = std::max(top, h); };
        for (const Layer& l : layers_) see(l.handle);
        for (const Linetype& l : linetypes_) see(l.handle);
        for (const TextStyle& s : styles_) see(s.handle);
        for (const AppId& a : appIds_) see(a.handle);
        const auto seeEntities = [&](const std::vector<Entity>& list) {
            for (const Entity& e : list) {
                // A dropped entity's handle will not be in the file, so it neither raises the seed
                // nor is kept.
                if (!Written(e)) continue;
                see(e.handle);
                if (const PolylineGeom* g = WithSubEntities(e)) {
                    for (Handle h : g->vertex_handles) see(h);
                    see(g->seqend_handle);
                }
            }
        };
        for (const Block* b : blocks_) {
            see(b->handle), see(b->begin_handle), see(b->end_handle);
            seeEntities(b->entities);
        }
        seeEntities(d_.model_space);
        for (const auto& [field, kept] : structure) see(fs.*kept);
        for (const Group* g : groups_) see(g->handle);
        // With 1F3 as the largest handle, new ones start at 1F4; a drawing without handles starts
        // at 20, all in hexadecimal. If the largest possible value is in use, the sum wraps to 0
        // and the start is 20 again, with Fresh passing over those taken.
        seed_ = std::max<Handle>(top + 1, 0x20);

        // The order of these loops is the order of precedence for a repeated handle: table entries
        // come before block records, and those before entities.
        for (Layer& l : layers_) l.handle = Keep(l.handle);
        for (Linetype& l : linetypes_) l.handle = Keep(l.handle);
        for (TextStyle& s : styles_) s.handle = Keep(s.handle);
        for (AppId& a : appIds_) a.handle = Keep(a.handle);
        // The position is the link: blocks_ first, then missingBlocks_. WriteTables and
        // WriteBlocks walk both lists with one running index.
        for (const Block* b : blocks_) blockRecords_.push_back(Keep(b->handle));
        for (std::size_t k = 0; k < missingBlocks_.size(); ++k) blockRecords_.push_back(Fresh());
        // Entities before vertices, blocks and dictionaries, so that a repeated handle stays with
        // the entity; members of groups are noted only when there are groups.
        const auto keepEntities = [&](const std::vector<Entity>& list, bool model) {
            for (const Entity& e : list) {
                if (!Written(e)) {
                    // A dropped entity still takes a place, because WriteEntity moves on by one
                    // for each entity it is given.
                    entityHandles_.push_back(0);
                    continue;
                }
                const Handle h = Keep(e.handle);
                entityHandles_.push_back(h);
                // Polylines are reported under the drawing's handle, which identifies them only if
                // it was kept.
                if (h == e.handle && WithSubEntities(e)) ownHandle_.insert(&e);
                // Groups name their members by the drawing's handles. An entity that got a new
                // one, such as the second of two with the same handle, can no longer be meant.
                if (model && !groups_.empty() && h == e.handle) modelEntities_.insert(h);
            }
        };
        // Blocks first and then model space, in the order in which Run writes them; WriteEntity
        // relies on it.
        for (const Block* b : blocks_) keepEntities(b->entities, false);
        keepEntities(d_.model_space, true);
        const auto keepSubEntities = [&](const std::vector<Entity>& list) {
            for (const Entity& e : list) {
                const PolylineGeom* g = Written(e) ? WithSubEntities(e) : nullptr;
                if (!g) continue;
                // The entry is made even for a polyline without vertices, so that WritePolyline
                // finds it and its SEQEND handle.
                std::vector<Handle>& subs = subHandles_[&e];
                // Goes by the vertices and not by the handles: with three vertices and two known
                // handles the third gets a new one, and surplus handles are ignored.
                for (std::size_t k = 0; k < g->vertices.size(); ++k)
                    subs.push_back(Keep(k < g->vertex_handles.size() ? g->vertex_handles[k] : 0));
                subs.push_back(Keep(g->seqend_handle));
            }
        };
        for (const Block* b : blocks_) keepSubEntities(b->entities);
        keepSubEntities(d_.model_space);
        for (const Block* b : blocks_) blockEnds_.push_back({Keep(b->begin_handle), Keep(b->end_handle)});
        for (std::size_t k = 0; k < missingBlocks_.size(); ++k) blockEnds_.push_back({Fresh(), Fresh()});
        // Writes through the pointer into this class's own field, such as vportTable_ or
        // rootDict_.
        for (const auto& [field, kept] : structure) *field = Keep(fs.*kept);
        SavedHandles& saved = report_.handles;
        // The last handle of each list is that of SEQEND, so the list is never empty and is split
        // there for the report.
        for (const auto& [entity, subs] : subHandles_)
            if (ownHandle_.count(entity))
                saved.polylines[entity->handle] = {std::vector<Handle>(subs.begin(), subs.end() - 1), subs.back()};
        // A block that got a new handle is left out, because AdoptSavedHandles finds blocks by the
        // handle the drawing has.
        for (std::size_t k = 0; k < blocks_.size(); ++k)
            if (blockRecords_[k] == blocks_[k]->handle) saved.blocks[blockRecords_[k]] = blockEnds_[k];
        for (const auto& [field, kept] : structure) saved.structure.*kept = *field;
        // These lists are reported by upper-case name and so need no old handle. emplace keeps the
        // first entry of a name, as AdoptSavedHandles does.
        for (const Layer& l : layers_) saved.layers.emplace(UpperAscii(l.name), l.handle);
        for (const Linetype& l : linetypes_) saved.linetypes.emplace(UpperAscii(l.name), l.handle);
        for (const TextStyle& t : styles_) saved.styles.emplace(UpperAscii(t.name), t.handle);
        for (const AppId& a : appIds_) saved.app_ids.emplace(UpperAscii(a.name), a.handle);
        for (const Group* g : groups_) {
            const Handle h = Keep(g->handle);
            groupHandles_.push_back(h);
            saved.groups[g->name] = h;
            for (Handle m : g->members) {
                // Members that were deleted, dropped or renumbered are passed over, just as
                // WriteGroup does, so that the links in both directions agree.
                if (!modelEntities_.count(m)) continue;
                std::vector<Handle>& of = groupsOf_[m];
                // A group's members are handled in one run, so comparing with the last entry is
                // enough to keep a repeated member from naming the group twice.
                if (of.empty() || of.back() != h) of.push_back(h);
            }
        }
        saved.seed = seed_;  // nothing is handed out after this
    }

    // The groups that go into the file: named, each name once, with a member that is written to
    // model space (readers remove empty groups).
    void ChooseGroups() {
        if (d_.groups.empty()) return;
        // Holds the drawing's handles of the entities to be written; new handles are not given out
        // until later.
        std::set<Handle> model;
        for (const Entity& e : d_.model_space)
            if (Written(e)) model.insert(e.handle);
        std::set<std::string> names;
        for (const Group& g : d_.groups) {
            // An empty name is caught before the insert. Names are compared without regard to
            // case, and the first group of a name stays.
            if (g.name.empty() || !names.insert(UpperAscii(g.name)).second) {
                Lose("グループ \"" + g.name + "\" は保存しませんでした: 名前が空か、重複しています");
                continue;
            }
            if (std::none_of(g.members.begin(), g.members.end(), [&](Handle h) { return model.count(h) > 0; })) {
                Lose("グループ \"" + g.name + "\" は保存しませんでした: 図形がすべて削除されています");
                continue;
            }
            groups_.push_back(&g);
        }
    }

    // ---- HEADER and CLASSES -------------------------------------------------------------------

    void WriteHeader(Out& o) {
        auto var = [&](const char* name) { o.Raw(9, name); };
        var("$ACADVER"), o.Raw(1, "AC1015");
        var("$ACADMAINTVER"), o.Int(70, 6);
        var("$DWGCODEPAGE"), o.Raw(3, codePage_);
        // Zeros when nothing in model space has extents, as WriteTables has replaced the inverted
        // box by then.
        var("$EXTMIN"), o.Point(10, bounds_.lo);
        var("$EXTMAX"), o.Point(10, bounds_.hi);
        for (const HeaderVar& hv : KnownHeaderVars()) {
            auto it = d_.header.find(hv.name);
            if (it == d_.header.end()) continue;
            std::vector<std::string> parts;
            std::string_view v = it->second;
            // Splits at commas only when the variable has several codes, so a layer or style name
            // with a comma stays whole. "1,2,0" gives three parts.
            for (std::size_t start = 0;;) {
                std::size_t comma = hv.codes.size() > 1 ? v.find(',', start) : std::string_view::npos;
                parts.emplace_back(v.substr(start, comma == std::string_view::npos ? v.npos : comma - start));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            // For example, "0,0" for $INSBASE has two parts where three are needed, and the
            // variable is left out.
            if (parts.size() != hv.codes.size()) continue;
            bool ok = true;
            for (std::size_t k = 0; k < parts.size() && ok; ++k) {
                int code = hv.codes[k];
                // An unknown name becomes empty, which fails the test below. The fallbacks of
                // LayerName and the others are avoided here, so that the current layer is not
                // changed to "0" without notice.
                if (code == 8) parts[k] = layerNames_.count(UpperAscii(parts[k])) ? LayerName(parts[k]) : "";
                else if (code == 6) parts[k] = ltNames_.count(UpperAscii(parts[k])) ? LtName(parts[k]) : "";
                else if (code == 7) parts[k] = styleNames_.count(UpperAscii(parts[k])) ? StyleName(parts[k]) : "";
                else {
                    double num;
                    auto [p, ec] = std::from_chars(parts[k].data(), parts[k].data() + parts[k].size(), num);
                    // The whole part must be a number: "1.5mm" fails, as does an empty part. It is
                    // written later as the drawing has it, without being formatted again.
                    ok = ec == std::errc() && p == parts[k].data() + parts[k].size();
                    continue;
                }
                ok = !parts[k].empty();
            }
            // Decided before anything is written, so a variable goes out whole or not at all.
            if (!ok) continue;
            var(hv.name);
            for (std::size_t k = 0; k < parts.size(); ++k) o.Text(hv.codes[k], parts[k]);
        }
        // The next handle to give out; it has not changed since AllocateStructure.
        var("$HANDSEED"), o.Hex(5, seed_);
    }

    // Declares the object types that WriteObjects uses outside the basic set. The first name of
    // each pair must equal the type written there after group 0.
    static std::string Classes() {
        std::string s;
        for (auto [dxf, cpp] : {std::pair{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
                                std::pair{"ACDBPLACEHOLDER", "AcDbPlaceHolder"}, std::pair{"LAYOUT", "AcDbLayout"}}) {
            s += "  0\nCLASS\n  1\n";
            s += dxf;
            s += "\n  2\n";
            s += cpp;
            s += "\n  3\nObjectDBX Classes\n 90\n0\n280\n0\n281\n0\n";
        }
        return s;
    }

    // ---- TABLES -------------------------------------------------------------------------------

    void TableHead(Out& o, const char* name, Handle h, std::size_t count) {
        // Opens a table; the caller writes the records and then ENDTAB. The owner is 0, as a table
        // belongs to no object.
        o.Raw(0, "TABLE");
        o.Raw(2, name);
        o.Hex(5, h);
        o.Hex(330, 0);
        o.Raw(100, "AcDbSymbolTable");
        // The caller must pass the number of records it writes itself, including fixed ones such
        // as ACAD.
        o.Int(70, static_cast<long long>(count));
    }
    // handleCode is there for DIMSTYLE, whose record carries its handle under 105 in DXF, while
    // the other tables use 5.
    void RecordHead(Out& o, const char* type, const char* subclass, Handle h, Handle table, int handleCode = 5) {
        o.Raw(0, type);
        o.Hex(handleCode, h);
        o.Hex(330, table);
        o.Raw(100, "AcDbSymbolTableRecord");
        o.Raw(100, subclass);
    }

    void WriteTables(Out& o) {
        // Only model space counts; what lies inside a block adds nothing until it is inserted, and
        // then by its insertion point.
        for (const Entity& e : d_.model_space) AddBounds(e);
        if (bounds_.empty) bounds_.lo = {0, 0, 0}, bounds_.hi = {0, 0, 0};

        TableHead(o, "VPORT", vportTable_, 1);
        RecordHead(o, "VPORT", "AcDbViewportTableRecord", vport_, vportTable_);
        o.Raw(2, "*Active");
        o.Int(70, 0);
        o.Point2(10, 0, 0), o.Point2(11, 1, 1);
        double w = static_cast<double>(bounds_.hi.x - bounds_.lo.x),
               h = static_cast<double>(bounds_.hi.y - bounds_.lo.y);
        o.Point2(12, static_cast<double>(bounds_.lo.x + bounds_.hi.x) / 2,
                 static_cast<double>(bounds_.lo.y + bounds_.hi.y) / 2);
        o.Point2(13, 0, 0), o.Point2(14, 10, 10), o.Point2(15, 10, 10);
        o.Point(16, {0, 0, 1}), o.Point(17, {0, 0, 0});
        // The view height that shows the whole drawing with a tenth to spare at a width of 1.5
        // times the height. Extents of 300 by 100 need 110 for the height and 220 for the width,
        // so 220 is written. The 1.0 keeps an empty or single-point drawing from a view of no
        // height.
        o.Real(40, std::max({h * 1.1, w * 1.1 / 1.5, 1.0}));
        o.Real(41, 1.5), o.Real(42, 50), o.Real(43, 0), o.Real(44, 0), o.Real(50, 0), o.Real(51, 0);
        for (auto [code, v] : {std::pair{71, 0}, {72, 100}, {73, 1}, {74, 3}, {75, 0}, {76, 0}, {77, 0}, {78, 0}})
            o.Int(code, v);
        o.Raw(0, "ENDTAB");

        TableHead(o, "LTYPE", ltypeTable_, linetypes_.size());
        for (const Linetype& lt : linetypes_) {
            RecordHead(o, "LTYPE", "AcDbLinetypeTableRecord", lt.handle, ltypeTable_);
            o.Text(2, lt.name);
            o.Int(70, 0);
            o.Text(3, lt.description);
            o.Int(72, 65);
            o.Int(73, static_cast<long long>(lt.pattern.size()));
            double total = 0;
            // Gaps are negative in a pattern, so the absolute values are added: 12 and -3 give a
            // length of 15.
            for (double len : lt.pattern) total += std::fabs(len);
            o.Real(40, total);
            for (double len : lt.pattern) o.Real(49, len), o.Int(74, 0);
        }
        o.Raw(0, "ENDTAB");

        TableHead(o, "LAYER", layerTable_, layers_.size());
        for (const Layer& l : layers_) {
            RecordHead(o, "LAYER", "AcDbLayerTableRecord", l.handle, layerTable_);
            o.Text(2, l.name);
            // The two flags are bits, so a layer both frozen and locked gets 5.
            o.Int(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
            // The sign is kept, so -3 is written as -3, while 0, 256 and -300 become 7.
            int color = l.color == 0 || std::abs(l.color) > 255 ? 7 : l.color;
            o.Int(62, color);
            o.Text(6, LtName(l.linetype));
            o.Int(370, -3);
            // Points to the placeholder that WriteObjects enters as Normal in the plot style
            // dictionary; the two must carry the same handle.
            o.Hex(390, placeholder_);
        }
        o.Raw(0, "ENDTAB");

        TableHead(o, "STYLE", styleTable_, styles_.size());
        for (const TextStyle& s : styles_) {
            RecordHead(o, "STYLE", "AcDbTextStyleTableRecord", s.handle, styleTable_);
            o.Text(2, s.name);
            o.Int(70, 0);
            o.Real(40, s.height);
            // A width factor of zero or less is not written; 1 takes its place.
            o.Real(41, s.width_factor > 0 ? s.width_factor : 1);
            o.Real(50, 0);
            o.Int(71, 0);
            // A height of 0 is written as it is under 40, but this one must be positive and falls
            // back to 2.5.
            o.Real(42, s.height > 0 ? s.height : 2.5);
            o.Text(3, s.font);
            o.Text(4, s.bigfont);
        }
        o.Raw(0, "ENDTAB");

        // VIEW and UCS are written without records, yet as tables with handles of their own.
        TableHead(o, "VIEW", viewTable_, 0);
        o.Raw(0, "ENDTAB");
        TableHead(o, "UCS", ucsTable_, 0);
        o.Raw(0, "ENDTAB");

        // The 1 is ACAD, which is written here and is never in appIds_.
        TableHead(o, "APPID", appidTable_, 1 + appIds_.size());
        RecordHead(o, "APPID", "AcDbRegAppTableRecord", appid_, appidTable_);
        o.Raw(2, "ACAD");
        o.Int(70, 0);
        for (const AppId& a : appIds_) {
            RecordHead(o, "APPID", "AcDbRegAppTableRecord", a.handle, appidTable_);
            o.Text(2, a.name);
            o.Int(70, 0);
        }
        o.Raw(0, "ENDTAB");

        TableHead(o, "DIMSTYLE", dimstyleTable_, 1);
        o.Raw(100, "AcDbDimStyleTable");
        RecordHead(o, "DIMSTYLE", "AcDbDimStyleTableRecord", dimstyle_, dimstyleTable_, 105);
        o.Raw(2, "Standard");
        o.Int(70, 0);
        o.Real(40, 1), o.Real(41, 2.5), o.Real(42, 0.625), o.Real(43, 3.75), o.Real(44, 1.25);
        o.Real(140, 2.5), o.Real(141, 2.5), o.Real(147, 0.625);
        o.Int(77, 1), o.Int(78, 8), o.Int(271, 2), o.Int(272, 2), o.Int(278, 44);
        o.Raw(0, "ENDTAB");

        // The 2 are model space and paper space. The blocks that follow have no layout, so they
        // carry no 340.
        TableHead(o, "BLOCK_RECORD", blockTable_, 2 + blocks_.size() + missingBlocks_.size());
        RecordHead(o, "BLOCK_RECORD", "AcDbBlockTableRecord", modelRecord_, blockTable_);
        o.Raw(2, "*Model_Space");
        // The layout points back to this record with its last 330; Layout gets the same two
        // handles.
        o.Hex(340, modelLayout_);
        RecordHead(o, "BLOCK_RECORD", "AcDbBlockTableRecord", paperRecord_, blockTable_);
        o.Raw(2, "*Paper_Space");
        o.Hex(340, paperLayout_);
        // Runs on over both loops, as the handles of missingBlocks_ follow those of blocks_.
        std::size_t k = 0;
        for (const Block* b : blocks_) {
            RecordHead(o, "BLOCK_RECORD", "AcDbBlockTableRecord", blockRecords_[k++], blockTable_);
            o.Text(2, b->name);
        }
        for (const Block& b : missingBlocks_) {
            RecordHead(o, "BLOCK_RECORD", "AcDbBlockTableRecord", blockRecords_[k++], blockTable_);
            o.Text(2, b.name);
        }
        o.Raw(0, "ENDTAB");
    }

    // The type of a modelled entity that cannot be written (and is reported), or null: an insert
    // that names no block, an ellipse without a valid axis (readers refuse it).
    static const char* UnwritableModelled(const Entity& e) {
        if (const auto* ins = std::get_if<InsertGeom>(&e.geom); ins && ins->block.empty()) return "INSERT";
        // The ratio of the short axis to the long one must be above 0 and at most 1, so a circle
        // written as an ellipse, with ratio 1, still passes.
        if (const auto* el = std::get_if<EllipseGeom>(&e.geom);
            el && (el->ratio <= 0 || el->ratio > 1 || (el->major_axis == TAcadPoint{0, 0, 0})))
            return "ELLIPSE";
        return nullptr;
    }

    // What is not written does not count towards the drawing's extents, or the next save of
    // the file would differ.
    void AddBounds(const Entity& e) {
        if (UnwritableModelled(e)) return;
        // A text or insert counts by its insertion point, and an arc as its full circle. A kind
        // without a branch, such as an unmodelled entity, adds nothing.
        std::visit(
            [&](const auto& g) {
                using G = std::decay_t<decltype(g)>;
                if constexpr (std::is_same_v<G, LineGeom>) bounds_.Add(g.start), bounds_.Add(g.end);
                else if constexpr (std::is_same_v<G, CircleGeom> || std::is_same_v<G, ArcGeom>)
                    bounds_.AddRadius(g.center, g.radius);
                else if constexpr (std::is_same_v<G, EllipseGeom>) {
                    // The length of the axis in X and Y serves as the radius, so an axis of (3, 4)
                    // adds the box of a circle of radius 5.
                    long double r = std::hypot(g.major_axis.x, g.major_axis.y);
                    bounds_.AddRadius(g.center, static_cast<double>(r));
                } else if constexpr (std::is_same_v<G, PolylineGeom>) {
                    // In locals, which the compiler may keep in registers through the loop.
                    Bounds b = bounds_;
                    for (const PolyVertex& v : g.vertices) b.Add(v.pt);
                    bounds_ = b;
                } else if constexpr (std::is_same_v<G, TextGeom>) bounds_.Add(g.insertion);
                else if constexpr (std::is_same_v<G, InsertGeom>) bounds_.Add(g.insertion);
                else if constexpr (std::is_same_v<G, FaceGeom>) {
                    for (const TAcadPoint& p : g.corners) bounds_.Add(p);
                } else if constexpr (std::is_same_v<G, PointGeom>) bounds_.Add(g.pt);
            },
            e.geom);
    }

    // ---- BLOCKS -------------------------------------------------------------------------------

    void BlockBegin(Out& o, const std::string& name, Handle h, Handle record, const TAcadPoint& base) {
        o.Raw(0, "BLOCK");
        o.Hex(5, h);
        o.Hex(330, record);
        o.Raw(100, "AcDbEntity");
        o.Raw(8, "0");
        o.Raw(100, "AcDbBlockBegin");
        o.Text(2, name);
        // Names that begin with an asterisk get flag 1; this includes the two layout blocks. The
        // test for empty comes first so that name[0] is a character of the name.
        o.Int(70, !name.empty() && name[0] == '*' ? 1 : 0);
        o.Point(10, base);
        o.Text(3, name);
        o.Raw(1, "");
    }
    void BlockEnd(Out& o, Handle h, Handle record) {
        o.Raw(0, "ENDBLK");
        o.Hex(5, h);
        o.Hex(330, record);
        o.Raw(100, "AcDbEntity");
        o.Raw(8, "0");
        o.Raw(100, "AcDbBlockEnd");
    }

    void WriteBlocks(Out& o) {
        // The model space block stays empty here, because its entities go into the ENTITIES
        // section with this block's record as owner.
        BlockBegin(o, "*Model_Space", modelBegin_, modelRecord_, {});
        BlockEnd(o, modelEnd_, modelRecord_);
        BlockBegin(o, "*Paper_Space", paperBegin_, paperRecord_, {});
        BlockEnd(o, paperEnd_, paperRecord_);
        std::size_t k = 0;
        for (const Block* b : blocks_) {
            const Handle rec = blockRecords_[k];
            BlockBegin(o, b->name, blockEnds_[k].first, rec, b->base);
            // Takes the next handles from entityHandles_, so blocks and their entities must be
            // visited exactly as in AllocateStructure.
            for (const Entity& e : b->entities) WriteEntity(o, e, rec);
            // The index moves on here, after its last use for this block.
            BlockEnd(o, blockEnds_[k++].second, rec);
        }
        // These definitions are empty and exist so that the inserts that name them have something
        // to refer to.
        for (const Block& b : missingBlocks_) {
            const Handle rec = blockRecords_[k];
            BlockBegin(o, b.name, blockEnds_[k].first, rec, b.base);
            BlockEnd(o, blockEnds_[k++].second, rec);
        }
    }

    // ---- ENTITIES -----------------------------------------------------------------------------

    void Common(Out& o, const char* type, Handle h, Handle owner, const Entity& e) {
        o.Raw(0, type);
        o.Hex(5, h);
        // A group's members name it among their reactors, as readers expect of a group.
        if (const auto in = groupsOf_.find(h); in != groupsOf_.end() && owner == modelRecord_) {
            // All groups of the entity stand in one pair of braces, each as a 330 of its own.
            o.Raw(102, "{ACAD_REACTORS");
            for (Handle g : in->second) o.Hex(330, g);
            o.Raw(102, "}");
        }
        o.Hex(330, owner);
        o.Raw(100, "AcDbEntity");
        // From here on come the properties shared by all entities. One at its default is left out,
        // and the reader then supplies it.
        o.Text(8, LayerName(e.layer));
        if (UpperAscii(e.linetype) != "BYLAYER" && !e.linetype.empty()) o.Text(6, LtName(e.linetype));
        // A colour outside 0 to 255 is not written.
        if (e.color >= 0 && e.color < 256) o.Int(62, e.color);
        if (e.lineweight != -1) o.Int(370, e.lineweight);
        if (e.linetype_scale != 1) o.Real(48, e.linetype_scale);
    }
    // Extended data closes the entity's own groups (a POLYLINE's, before its vertices).
    static void Xdata(Out& o, const Entity& e) {
        // Needs the application names behind 1001 to be in the APPID table; ResolveNames has put
        // them there.
        for (const auto& [code, value] : e.xdata) {
            if (code == 1000 || code == 1001) o.Text(code, value);
            else o.Raw(code, value);
        }
    }
    void Thickness(Out& o, const Entity& e) {
        if (e.thickness != 0) o.Real(39, e.thickness);
    }
    // The Z axis is the default direction in DXF, so only another one is written.
    void Normal(Out& o, const Entity& e) {
        if (!(e.normal == TAcadPoint{0, 0, 1})) o.Point(210, e.normal);
    }

    void WriteEntity(Out& o, const Entity& e, Handle owner) {
        // Taken before any return, so that a dropped entity uses up its place too; otherwise all
        // later entities would get their neighbour's handle.
        Handle h = entityHandles_[nextEntity_++];
        std::string type = DxfTypeName(e);
        if (const auto* other = std::get_if<OtherGeom>(&e.geom)) {
            // WriteOther counts the entities it writes itself, so the count below is for modelled
            // ones.
            if (!WriteOther(o, e, *other, h, owner)) ++report_.dropped[other->dxf_type];
            return;
        }
        if (const char* dropped = UnwritableModelled(e)) {
            ++report_.dropped[dropped];
            return;
        }
        ++report_.entities;
        std::visit(
            [&](const auto& g) {
                using G = std::decay_t<decltype(g)>;
                if constexpr (std::is_same_v<G, LineGeom>) {
                    Common(o, "LINE", h, owner, e);
                    o.Raw(100, "AcDbLine");
                    Thickness(o, e);
                    o.Point(10, g.start);
                    o.Point(11, g.end);
                    Normal(o, e);
                } else if constexpr (std::is_same_v<G, PointGeom>) {
                    Common(o, "POINT", h, owner, e);
                    o.Raw(100, "AcDbPoint");
                    o.Point(10, g.pt);
                    Thickness(o, e);
                    Normal(o, e);
                } else if constexpr (std::is_same_v<G, CircleGeom>) {
                    Common(o, "CIRCLE", h, owner, e);
                    o.Raw(100, "AcDbCircle");
                    Thickness(o, e);
                    o.Point(10, g.center);
                    o.Real(40, g.radius);
                    Normal(o, e);
                } else if constexpr (std::is_same_v<G, ArcGeom>) {
                    Common(o, "ARC", h, owner, e);
                    // An ARC is a circle with an arc part: centre and radius belong under the
                    // first marker and the angles under the second.
                    o.Raw(100, "AcDbCircle");
                    Thickness(o, e);
                    o.Point(10, g.center);
                    o.Real(40, g.radius);
                    Normal(o, e);
                    o.Raw(100, "AcDbArc");
                    o.Real(50, g.start_deg);
                    o.Real(51, g.end_deg);
                } else if constexpr (std::is_same_v<G, EllipseGeom>) {
                    Common(o, "ELLIPSE", h, owner, e);
                    o.Raw(100, "AcDbEllipse");
                    o.Point(10, g.center);
                    o.Point(11, g.major_axis);
                    Normal(o, e);
                    o.Real(40, g.ratio);
                    o.Real(41, g.start_param);
                    o.Real(42, g.end_param);
                } else if constexpr (std::is_same_v<G, PolylineGeom>) {
                    WritePolyline(o, e, g, h, owner);
                } else if constexpr (std::is_same_v<G, TextGeom>) {
                    Common(o, "TEXT", h, owner, e);
                    o.Raw(100, "AcDbText");
                    Thickness(o, e);
                    o.Point(10, g.insertion);
                    o.Real(40, g.height);
                    o.Text(1, g.text);
                    if (g.rotation_deg != 0) o.Real(50, g.rotation_deg);
                    if (g.width_factor != 1) o.Real(41, g.width_factor);
                    if (g.oblique_deg != 0) o.Real(51, g.oblique_deg);
                    o.Text(7, StyleName(g.style));
                    if (g.halign != 0) o.Int(72, g.halign);
                    // The second point is written only for a text with an alignment; the default
                    // one is placed by its insertion point alone.
                    if (g.halign != 0 || g.valign != 0) o.Point(11, g.alignment);
                    Normal(o, e);
                    // A TEXT carries this marker twice in DXF, and the vertical alignment belongs
                    // after the second.
                    o.Raw(100, "AcDbText");
                    if (g.valign != 0) o.Int(73, g.valign);
                } else if constexpr (std::is_same_v<G, InsertGeom>) {
                    Common(o, "INSERT", h, owner, e);
                    o.Raw(100, "AcDbBlockReference");
                    // at cannot fail: ResolveNames entered the name of each insert, and an empty
                    // one was dropped above.
                    o.Text(2, blockNames_.at(UpperAscii(g.block)));
                    o.Point(10, g.insertion);
                    if (g.scale.x != 1) o.Coord(41, g.scale.x);
                    if (g.scale.y != 1) o.Coord(42, g.scale.y);
                    if (g.scale.z != 1) o.Coord(43, g.scale.z);
                    if (g.rotation_deg != 0) o.Real(50, g.rotation_deg);
                    Normal(o, e);
                } else if constexpr (std::is_same_v<G, FaceGeom>) {
                    Common(o, "3DFACE", h, owner, e);
                    o.Raw(100, "AcDbFace");
                    // The corners have the codes 10 to 13 for X, so the last one is written as 13,
                    // 23 and 33.
                    for (int k = 0; k < 4; ++k) o.Point(10 + k, g.corners[k]);
                    if (g.invisible_edges != 0) o.Int(70, g.invisible_edges);
                }
                // WritePolyline writes its own, because after its return the VERTEX records would
                // already stand in between.
                if constexpr (!std::is_same_v<G, PolylineGeom>) Xdata(o, e);
            },
            e.geom);
    }

    void WritePolyline(Out& o, const Entity& e, const PolylineGeom& g, Handle h, Handle owner) {
        // Two forms share this method: an LWPOLYLINE is one entity, while the others are followed
        // by a VERTEX for each point and a SEQEND.
        if (e.kind == EntityKind::LwPolyline) {
            Common(o, "LWPOLYLINE", h, owner, e);
            o.Raw(100, "AcDbPolyline");
            o.Int(90, static_cast<long long>(g.vertices.size()));
            o.Int(70, g.closed ? 1 : 0);
            if (g.constant_width != 0) o.Real(43, g.constant_width);
            // The vertices here have no Z, so the height of the whole polyline is written once.
            if (g.elevation != 0) o.Real(38, g.elevation);
            Thickness(o, e);
            for (const PolyVertex& v : g.vertices) {
                o.Coord(10, v.pt.x);
                o.Coord(20, v.pt.y);
                // Width and bulge belong to the point written before them, so they must follow
                // their own 10 and 20.
                if (v.start_width != 0) o.Real(40, v.start_width);
                if (v.end_width != 0) o.Real(41, v.end_width);
                if (v.bulge != 0) o.Real(42, v.bulge);
            }
            Normal(o, e);
            Xdata(o, e);
            return;
        }
        bool is3d = e.kind == EntityKind::Polyline3D;
        Common(o, "POLYLINE", h, owner, e);
        o.Raw(100, is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
        o.Int(66, 1);
        // A 2D polyline keeps its elevation in the Z of this otherwise unused point.
        o.Point(10, {0, 0, is3d ? 0 : static_cast<long double>(g.elevation)});
        Thickness(o, e);
        // The flags are bits: a closed 3D polyline gets 1 | 8 = 9.
        o.Int(70, (g.closed ? 1 : 0) | (is3d ? 8 : 0));
        Normal(o, e);
        Xdata(o, e);
        Entity plain;  // the vertices share the polyline's layer and colour, not its extended data
        plain.layer = e.layer, plain.linetype = e.linetype, plain.color = e.color;
        plain.lineweight = e.lineweight, plain.linetype_scale = e.linetype_scale;
        // Filled in the order of the vertices with SEQEND's handle last; the loop below takes them
        // one by one.
        const std::vector<Handle>& subs = subHandles_.at(&e);
        std::size_t next = 0;
        for (const PolyVertex& v : g.vertices) {
            // The polyline's own handle is the owner of its vertices, not the block or model
            // space.
            Common(o, "VERTEX", subs[next++], h, plain);
            o.Raw(100, "AcDbVertex");
            o.Raw(100, is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
            // A 2D vertex takes the polyline's elevation as Z, whatever its own point holds.
            o.Point(10, {v.pt.x, v.pt.y, is3d ? v.pt.z : static_cast<long double>(g.elevation)});
            if (!is3d && v.start_width != 0) o.Real(40, v.start_width);
            if (!is3d && v.end_width != 0) o.Real(41, v.end_width);
            if (!is3d && v.bulge != 0) o.Real(42, v.bulge);
            o.Int(70, is3d ? 32 : 0);
        }
        // After n vertices next is n, the last of the n + 1 handles.
        Common(o, "SEQEND", subs[next], h, plain);
    }

    // The raw groups of an unmodelled entity that are written back, or nothing when writing it
    // back is not safe (then the entity is dropped and reported).
    std::optional<std::vector<const std::pair<int, std::string>*>> GroupsToWrite(const OtherGeom& g) const {
        if (!WritableType(g.dxf_type)) return std::nullopt;
        if (g.dxf_type == "INSERT") {  // an array of inserts; its block must be there
            // Raw inserts do not get an empty definition made for them, so one whose block is
            // unknown is refused.
            for (const auto& [code, value] : g.groups)
                if (code == 2 && !blockNames_.count(UpperAscii(value))) return std::nullopt;
        }
        // The part after the AcDbEntity subclass; files without subclass markers are R12 and
        // their groups do not fit an R2000 entity.
        std::size_t start = g.groups.size();
        // What comes before this marker, such as handle, layer and colour, is left out, because
        // Common writes it from the entity's fields.
        for (std::size_t k = 0; k < g.groups.size(); ++k)
            if (g.groups[k].first == 100 && g.groups[k].second != "AcDbEntity") {
                start = k;
                break;
            }
        if (start == g.groups.size()) return std::nullopt;
        std::vector<const std::pair<int, std::string>*> keep;
        bool inBraces = false, embedded = false;
        for (std::size_t k = start; k < g.groups.size(); ++k) {
            const auto& gr = g.groups[k];
            int code = gr.first;
            if (code == 0) return std::nullopt;  // sub-entities (attributes) are not written back
            if (code == 102) {
                // A value such as {ACAD_REACTORS opens the list and } closes it. The 102 groups
                // themselves are skipped in both cases.
                inBraces = !gr.second.empty() && gr.second[0] == '{';
                continue;
            }
            if (inBraces || code >= 1000) continue;  // reactors, extension dictionaries, extended data
            if (code == 101) embedded = true;        // later-version data appended to the entity
            if (code == 100) embedded = false;
            if (embedded) continue;
            if (code >= 420 && code <= 470) {  // colour books, transparency and gradients came after R2000
                // A value of 0, with or without blanks in front, is merely left out. Any other
                // says that the hatch depends on what is being removed, so the whole entity is
                // refused.
                if (code == 450 && gr.second.find_first_not_of(" 0") != std::string::npos) return std::nullopt;
                continue;
            }
            // Handles may have changed in this save, so a reference copied from the raw groups
            // could point to the wrong object.
            if (IsPointerCode(code) || code == 5) return std::nullopt;
            // Pointers into the drawing's own groups save copying long hatches; they hold as long
            // as the drawing is unchanged.
            keep.push_back(&gr);
        }
        return keep;
    }

    // Writes an unmodelled entity back from its raw groups when that is safe; false otherwise.
    bool WriteOther(Out& o, const Entity& e, const OtherGeom& g, Handle h, Handle owner) {
        const auto groups = GroupsToWrite(g);
        // Nothing has been written yet, so a refused entity leaves no trace in the output.
        if (!groups) return false;
        const auto& keep = *groups;
        Common(o, g.dxf_type.c_str(), h, owner, e);
        for (const auto* gr : keep) {
            // Names are written in the spelling of their table; the other groups go out with their
            // own value.
            if (gr->first == 7 && g.dxf_type != "HATCH") o.Text(7, StyleName(gr->second));
            else if (gr->first == 2 && g.dxf_type == "INSERT") o.Text(2, blockNames_.at(UpperAscii(gr->second)));
            else o.Text(gr->first, gr->second);
        }
        Xdata(o, e);
        ++report_.written_unmodelled[g.dxf_type];
        ++report_.entities;
        return true;
    }

    // ---- OBJECTS ------------------------------------------------------------------------------

    void Dictionary(Out& o, Handle h, Handle owner, const std::vector<std::pair<std::string, Handle>>& entries,
                    const char* type = "DICTIONARY") {
        o.Raw(0, type);
        o.Hex(5, h);
        // The root dictionary has owner 0 and so no reactors; its 330 is written as 0.
        if (owner) o.Reactors(owner);
        o.Hex(330, owner);
        o.Raw(100, "AcDbDictionary");
        o.Int(281, 1);
        // Each entry is a name followed directly by its handle; a reader pairs them by this order.
        for (const auto& [name, handle] : entries) o.Text(3, name), o.Hex(350, handle);
    }

    // flags is nonzero for the Model layout, order is its place among the tabs, and record is the
    // block record it shows, whose 340 must name h.
    void Layout(Out& o, Handle h, const char* name, int flags, int order, Handle record) {
        o.Raw(0, "LAYOUT");
        o.Hex(5, h);
        o.Reactors(layoutDict_);
        o.Hex(330, layoutDict_);
        o.Raw(100, "AcDbPlotSettings");
        o.Raw(1, ""), o.Raw(2, "none_device"), o.Raw(4, ""), o.Raw(6, "");
        // Of the codes 40 to 49 only 44 and 45 are not zero; their 420 and 297 are also the upper
        // limits under 11 below.
        for (int code = 40; code <= 49; ++code) o.Real(code, code == 44 ? 420 : code == 45 ? 297 : 0);
        o.Real(140, 0), o.Real(141, 0), o.Real(142, 1), o.Real(143, 1);
        o.Int(70, flags ? 1024 : 0), o.Int(72, 1), o.Int(73, 0), o.Int(74, 5), o.Raw(7, "");
        o.Int(75, 16), o.Int(147, 1), o.Real(148, 0), o.Real(149, 0);
        o.Raw(100, "AcDbLayout");
        o.Raw(1, name);
        o.Int(70, 1);
        o.Int(71, order);
        // The extents at 14 and 15 are inside out, like a Bounds without points, which marks them
        // as not set.
        o.Point2(10, 0, 0), o.Point2(11, 420, 297), o.Point(12, {}), o.Point(14, {1e20, 1e20, 1e20}),
            o.Point(15, {-1e20, -1e20, -1e20});
        o.Real(146, 0), o.Point(13, {}), o.Point(16, {1, 0, 0}), o.Point(17, {0, 1, 0});
        o.Int(76, 1);
        // The second 330 of this object: the one above names the owner, while this one, after the
        // AcDbLayout marker, names the block record.
        o.Hex(330, record);
    }

    void WriteObjects(Out& o) {
        // The root dictionary comes first among the objects, and the other dictionaries are
        // reached from it.
        Dictionary(o, rootDict_, 0,
                   {{"ACAD_GROUP", groupDict_},
                    {"ACAD_LAYOUT", layoutDict_},
                    {"ACAD_MLINESTYLE", mlineDict_},
                    {"ACAD_PLOTSTYLENAME", plotDict_}});
        std::vector<std::pair<std::string, Handle>> groupEntries;
        // groups_ and groupHandles_ run in step, as AllocateStructure adds one handle for each
        // group.
        for (std::size_t k = 0; k < groups_.size(); ++k) groupEntries.emplace_back(groups_[k]->name, groupHandles_[k]);
        Dictionary(o, groupDict_, rootDict_, groupEntries);
        Dictionary(o, layoutDict_, rootDict_, {{"Model", modelLayout_}, {"Layout1", paperLayout_}});
        Dictionary(o, mlineDict_, rootDict_, {{"Standard", mlineStyle_}});
        // Has a type of its own but the same beginning as the others; the default entry follows
        // under its own marker in the next two lines.
        Dictionary(o, plotDict_, rootDict_, {{"Normal", placeholder_}}, "ACDBDICTIONARYWDFLT");
        o.Raw(100, "AcDbDictionaryWithDefault");
        o.Hex(340, placeholder_);
        o.Raw(0, "ACDBPLACEHOLDER");
        o.Hex(5, placeholder_);
        o.Reactors(plotDict_);
        o.Hex(330, plotDict_);
        Layout(o, modelLayout_, "Model", 1, 0, modelRecord_);
        Layout(o, paperLayout_, "Layout1", 0, 1, paperRecord_);
        for (std::size_t k = 0; k < groups_.size(); ++k) WriteGroup(o, *groups_[k], groupHandles_[k]);
        o.Raw(0, "MLINESTYLE");
        o.Hex(5, mlineStyle_);
        o.Reactors(mlineDict_);
        o.Hex(330, mlineDict_);
        o.Raw(100, "AcDbMlineStyle");
        o.Raw(2, "Standard");
        o.Int(70, 0);
        o.Raw(3, "");
        o.Int(62, 256);
        o.Real(51, 90), o.Real(52, 90);
        // The number of line elements that follow: one at 0.5 and one at -0.5.
        o.Int(71, 2);
        o.Real(49, 0.5), o.Int(62, 256), o.Raw(6, "BYLAYER");
        o.Real(49, -0.5), o.Int(62, 256), o.Raw(6, "BYLAYER");
    }

    // A group lists the members that are written to model space; the others are gone from it.
    void WriteGroup(Out& o, const Group& g, Handle h) {
        o.Raw(0, "GROUP");
        o.Hex(5, h);
        o.Reactors(groupDict_);
        o.Hex(330, groupDict_);
        o.Raw(100, "AcDbGroup");
        o.Text(300, g.description);
        o.Int(70, g.unnamed ? 1 : 0);
        o.Int(71, g.selectable ? 1 : 0);
        // Keeps a member that the group names twice from being listed twice, while the order of
        // the members stays.
        std::set<Handle> listed;
        for (Handle m : g.members)
            if (modelEntities_.count(m) && listed.insert(m).second) o.Hex(340, m);
    }

    const Drawing& d_;
    DxfSaveReport& report_;
    // Optional because the code page is known only once ChooseCodePage has looked at the names and
    // texts.
    std::optional<CodePageConverter> conv_;
    std::string codePage_;
    // AllocateStructure sets the real start before the first handle is given out.
    Handle seed_ = 0x20;
    HandleSet used_;
    Bounds bounds_;

    std::vector<Layer> layers_;
    std::vector<Linetype> linetypes_;
    std::vector<TextStyle> styles_;
    std::vector<AppId> appIds_;
    std::vector<const Block*> blocks_;
    // Whole blocks and not pointers, since the drawing has none to point to.
    std::vector<Block> missingBlocks_;
    std::map<std::string, std::string> layerNames_, ltNames_, styleNames_, blockNames_;  // upper -> as written

    std::vector<const Group*> groups_;

    // blockRecords_ follows blocks_ and then missingBlocks_; entityHandles_ has a place for each
    // entity, blocks first, with 0 for a dropped one; groupHandles_ follows groups_.
    std::vector<Handle> blockRecords_, entityHandles_, groupHandles_;
    std::vector<std::pair<Handle, Handle>> blockEnds_;         // BLOCK and ENDBLK of each block written
    std::map<const Entity*, std::vector<Handle>> subHandles_;  // a POLYLINE's VERTEX handles, then SEQEND's
    std::set<const Entity*> ownHandle_;                        // polylines written with their own handle
    std::set<Handle> modelEntities_;                           // model-space entities written with their own handle
    std::map<Handle, std::vector<Handle>> groupsOf_;           // entity -> the groups it is in
    // The place in entityHandles_ of the next entity to write; WriteEntity alone moves it.
    std::size_t nextEntity_ = 0;
    // All of these are filled through the list in AllocateStructure and are 0 until then.
    Handle vportTable_ = 0, ltypeTable_ = 0, layerTable_ = 0, styleTable_ = 0, viewTable_ = 0, ucsTable_ = 0,
           appidTable_ = 0, dimstyleTable_ = 0, blockTable_ = 0, vport_ = 0, appid_ = 0, dimstyle_ = 0,
           modelRecord_ = 0, paperRecord_ = 0, rootDict_ = 0, groupDict_ = 0, layoutDict_ = 0, mlineDict_ = 0,
           plotDict_ = 0, placeholder_ = 0, modelLayout_ = 0, paperLayout_ = 0, mlineStyle_ = 0, modelBegin_ = 0,
           modelEnd_ = 0, paperBegin_ = 0, paperEnd_ = 0;
};

}  // namespace

// Returns the same text that SaveDxf writes, as one string. For a moment the pieces and the joined
// text are both in memory. report may be null, and then the warnings and losses are lost.
std::string FormatDxf(const Drawing& drawing, DxfSaveReport* report) {
    DxfSaveReport local;
    const std::vector<std::string> pieces = Writer(drawing, report ? *report : local).Run();
    std::size_t size = 0;
    // Adding up first lets the text be allocated once.
    for (const std::string& piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string& piece : pieces) text += piece;
    return text;
}

// Gives the drawing the handles that its file now has, so that the next save writes the same ones.
// Pass the drawing that was saved: polylines and blocks are found by the handle they had, table
// entries by upper-case name and groups by their exact name.
void AdoptSavedHandles(Drawing& drawing, const SavedHandles& handles) {
    std::set<Handle> given;  // a handle that two entities share stays with the first
    const auto adopt = [&](std::vector<Entity>& list) {
        for (Entity& e : list) {
            auto* g = std::get_if<PolylineGeom>(&e.geom);
            const auto it = handles.polylines.find(e.handle);
            // The insert comes last, so that only a polyline found in the report claims its
            // handle.
            if (!g || it == handles.polylines.end() || !given.insert(e.handle).second) continue;
            g->vertex_handles = it->second.first;
            g->seqend_handle = it->second.second;
        }
    };
    for (Block& b : drawing.blocks) {
        adopt(b.entities);
        if (const auto it = handles.blocks.find(b.handle); it != handles.blocks.end())
            b.begin_handle = it->second.first, b.end_handle = it->second.second;
    }
    // Blocks come before model space, as when the handles were given out, so of two polylines with
    // one handle the same one is first here.
    adopt(drawing.model_space);
    drawing.structure = handles.structure;
    // Only the first entry of a name gets the handle; a repeated one was not written and keeps
    // what it had.
    const auto records = [](auto& list, const std::map<std::string, Handle>& saved) {
        std::set<std::string> seen;
        for (auto& r : list) {
            const std::string up = UpperAscii(r.name);
            if (const auto it = saved.find(up); it != saved.end() && seen.insert(up).second) r.handle = it->second;
        }
    };
    records(drawing.layers, handles.layers);
    records(drawing.linetypes, handles.linetypes);
    records(drawing.text_styles, handles.styles);
    records(drawing.app_ids, handles.app_ids);
    for (Group& g : drawing.groups)
        if (const auto it = handles.groups.find(g.name); it != handles.groups.end()) g.handle = it->second;
    // Never lowered, so that new entities get handles above both those of the drawing and those
    // the file has used.
    drawing.next_handle = std::max(drawing.next_handle, handles.seed);
}

// Throws DxfFileError when the file cannot be replaced; the caller then gets no report.
DxfSaveReport SaveDxf(const Drawing& drawing, const std::filesystem::path& file) {
    DxfSaveReport report;
    const std::vector<std::string> pieces = Writer(drawing, report).Run();
    // The views point into pieces, which must live until ReplaceFile returns. In this way a large
    // drawing is written without being joined into one string.
    const std::vector<std::string_view> views(pieces.begin(), pieces.end());
    // An empty text from ReplaceFile means success; any other is passed on as the reason.
    if (const std::string error = ReplaceFile(file, views); !error.empty()) throw DxfFileError(file.string(), 0, error);
    return report;
}

}  // namespace velsorn::cad
