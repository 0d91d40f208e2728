// The DXF reader's state machine: each group-code/value pair moves it through sections, tables, block
// definitions and entities, and fills the record it belongs to.
#include "dxf/dxf_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "core/text_encoding.h"
#include "dxf/dxf_lines.h"

namespace velsorn::dxf {

// Assigning a fresh object resets every member of DxfLists to its default, so a member added later
// needs no line here.
void DxfLists::clear() { *this = DxfLists{}; }

// The first layer with the name wins, compared byte for byte. An unknown name is also appended to
// DxfLayers, so a mere question about a colour can grow the list and invalidate references into
// it.
SmallInt DxfLists::DxfLayerColor(std::string_view layerName) {
    for (const TLayer& layer : DxfLayers)
        if (layer.Name == layerName) return layer.color;
    TLayer layer;
    layer.Name = std::string(layerName);
    DxfLayers.push_back(std::move(layer));
    return 7;
}

namespace {

// Longest stretch of a code or value line quoted in a message; a runaway line stays readable.
constexpr std::size_t kMaxQuotedBytes = 200;

// What the open record is, and so which branch of entityPair reads the next pair. PolyHeader and
// PolyVertex are two stages of one POLYLINE, whose points come in VERTEX records of their own; Lwp
// finds its points among its own pairs. With None, pairs outside the tables and headers are
// skipped.
enum class Kind { None, Line, Circle, Arc, Lwp, PolyHeader, PolyVertex, Text, Insert, Face, Ellipse, Point };

// Only the bytes a to z change. In UTF-8 the bytes of a multi-byte character are all 0x80 or
// above, so decoded text keeps its other characters intact.
void UpperAsciiInPlace(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The lists of block contents and of the ENTITIES section, for the steps that treat them alike.
template <class F>
void ForEachBlockList(DxfLists& l, F&& f) {
    f(l.DxfBlockLines), f(l.DxfBlockCircles), f(l.DxfBlockArcs), f(l.DxfBlockPolylines), f(l.DxfBlockVertices);
    f(l.DxfBlockTexts), f(l.DxfBlockEllipses);
}
template <class F>
void ForEachDrawingList(DxfLists& l, F&& f) {
    // The record types differ, so the callback has to be generic. A list of the ENTITIES section
    // that is not named here is neither reserved before reading nor cut to length afterwards.
    f(l.DxfLines), f(l.DxfCircles), f(l.DxfArcs), f(l.DxfPolylines), f(l.DxfVertices), f(l.DxfTexts);
    f(l.DxfInserts), f(l.DxfFaces), f(l.DxfEllipses), f(l.DxfPoints);
}

// Bytes of a file that one record takes at the least in practice ("0", "LINE", a layer, a few short
// coordinates; a vertex is two coordinate pairs). A denser file only makes its lists grow as usual.
constexpr std::uintmax_t kBytesPerEntity = 40;
// For example "10", "1.5", "20", "2.5" with one-byte line ends take 3 + 4 + 3 + 4 = 14 bytes.
constexpr std::uintmax_t kBytesPerVertex = 14;

// Lists are reserved from the file size before reading, so that no record moves while they fill. The
// reservation is address space only: a page is touched when a record lands on it, and large lists ask
// for 2 MB pages because on-demand faults of 4 KB pages otherwise dominate the reading time.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Any one list might receive the whole file, so each is given room for the full count of records.
// It only changes capacity: the list stays empty, and failing to reserve is no error.
template <class T>
void ReserveForFile(std::vector<T>& list, std::uintmax_t records) {
    // Staying at half of max_size() keeps reserve() from throwing length_error, which the handler
    // below does not catch.
    const std::uintmax_t limit = std::min<std::uintmax_t>(records, list.max_size() / 2);
    // With 40 bytes per record this skips files under 163,840 bytes, and with 14 bytes per vertex
    // those under 57,344 bytes; such lists grow as usual.
    if (limit < 4096) return;
    try {
        list.reserve(static_cast<std::size_t>(limit));
    } catch (const std::bad_alloc&) {
        return;  // a constrained address space: grow as the records come
    }
    const std::size_t bytes = list.capacity() * sizeof(T);
    const auto first = reinterpret_cast<std::uintptr_t>(list.data());
    // The range is rounded inwards, start up and end down, to whole 2 MB pages, so the advice
    // covers only memory of this list. A start of 0x201000 becomes 0x400000. A list that contains
    // no whole page ends up with end <= begin and is left alone. The result of madvise is ignored
    // because the list works the same without it.
    const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A list that stayed well below its reservation gives the address space back; copying it is cheap.
template <class T>
void CutToLength(std::vector<T>& list) {
    // The limit counts bytes in use, not bytes reserved: an empty list qualifies whatever its
    // capacity, while one holding 1 MB or more keeps its spare room rather than being copied.
    if (list.capacity() > list.size() && list.size() * sizeof(T) < (std::size_t(1) << 20)) list.shrink_to_fit();
}

// Holds all state between pairs; the loop in ReadDxfFile feeds it one pair at a time. pair()
// follows sections and tables by flags and passes entity pairs to entityPair(), which fills the
// record at index_. A group 0 both closes the open record and may start the next one through
// startEntity(). Layer colours are resolved on the way, so they depend on the layers read so far.
// Call reserve() before the first pair and finish() after the last.
class Reader {
public:
    // Both arguments are kept by reference and must outlive the reader. The version is written as
    // soon as the header gives it.
    Reader(DxfLists& lists, std::string& version) : lists_(lists), version_(version) {}

    // EndMarker is the EOF record. BadNumber means that a value the reader needs could not be
    // parsed; records filled before it stay in the lists.
    enum class Outcome { Continue, EndMarker, BadNumber };
    Outcome pair(int code, std::string_view value);

    // Turns raw file text into UTF-8 by the file's version and code page.
    std::string text(std::string_view raw);
    void finish();
    void reserve(std::uintmax_t fileBytes);

private:
    // Field setters; false when the value is no number.
    static bool real(long double& field, std::string_view v) { return ParseDxfReal(v, field); }
    // Parsed at extended precision first and then narrowed; the field keeps its old value when
    // parsing fails.
    static bool real(double& field, std::string_view v) {
        long double x;
        if (!ParseDxfReal(v, x)) return false;
        field = static_cast<double>(x);
        return true;
    }
    // A value that does not fit 32 bits is refused, while one that fits 32 but not 16 is cut:
    // 70000 is stored as 70000 - 65536 = 4464.
    static bool small(SmallInt& field, std::string_view v) {
        std::int32_t x;
        if (!ParseDxfInt(v, x)) return false;
        field = static_cast<SmallInt>(x);  // 16-bit fields keep the low 16 bits
        return true;
    }
    // Callers derive the axis from the group code by integer division: c / 10 - 1 turns 10, 20, 30
    // and likewise 11, 21, 31 into 0, 1, 2, and c / 10 - 21 does so for 210, 220, 230. Any axis
    // other than 0 or 1 means z.
    static bool point(TAcadPoint& p, int axis, std::string_view v) {
        return real(axis == 0 ? p.x : axis == 1 ? p.y : p.z, v);
    }
    void setText(std::string& field, std::string_view raw);
    // Decoding comes first: in a code page such as Shift_JIS the second byte of a character can
    // lie in the range a to z, and changing its case in the raw bytes would yield another
    // character.
    void setLtype(std::string& field, std::string_view raw) {
        setText(field, raw);
        UpperAsciiInPlace(field);
    }

    SmallInt layerColor(const std::string& name);
    // Called once the layer name is expected to be known, mostly at the entity's closing group 0,
    // because colour and layer may come in either order. It can append to DxfLayers, which leaves
    // references to entity records valid since those live in other lists.
    void resolve(SmallInt& color, const std::string& layer) {
        if (color == kColorByLayer) color = layerColor(layer);
    }

    // The current entity's record, in the block contents or in the ENTITIES section.
    template <class T>
    T& current(std::vector<T>& blockList, std::vector<T>& entityList) {
        return (inBlock_ ? blockList : entityList)[index_];
    }
    bool entityPair(int c, std::string_view v);
    void startEntity(std::string_view kind);
    TLwpBlk& polyline() { return inBlock_ ? lists_.DxfBlockPolylines[index_] : lists_.DxfPolylines[index_]; }
    std::vector<TLwpEle>& vertices() { return inBlock_ ? lists_.DxfBlockVertices : lists_.DxfVertices; }
    bool vertexPair(int c, std::string_view v);

    DxfLists& lists_;
    std::string& version_;

    // Stays false until the header names a version, so a file without one is decoded by code page.
    bool utf8_ = false;
    // Created at the first text that is not plain ASCII, and dropped when the header names another
    // code page.
    std::optional<CodePageConverter> converter_;
    std::string codePage_ = std::string(kDefaultDwgCodePage);

    bool afterSection_ = false, afterTable_ = false;  // the previous pair was 0/SECTION or 0/TABLE
    bool inHeader_ = false, versionKnown_ = false, nextIsVersion_ = false, nextIsCodePage_ = false;
    bool inTable_ = false, inLayerTable_ = false, inLayerEntry_ = false, inViewTable_ = false, inViewEntry_ = false;
    bool sawLayerTable_ = false;
    bool inBlocks_ = false, inBlockHeader_ = false, inBlockDef_ = false, inEntities_ = false;

    Kind kind_ = Kind::None;
    // Kept apart from inBlockDef_ because ENDBLK clears that flag before the same pair closes the
    // block's last entity, which still has to be found in the block list.
    bool inBlock_ = false;     // the current entity is in a block list
    // An index and not a pointer, since a list that outgrows its capacity moves its records.
    std::size_t index_ = 0;    // of the current entity in its list
    bool vertexOpen_ = false;  // the current polyline has a vertex that groups 20/30/42 fill
    std::string rawText_;      // text chunks as read, decoded once the text is complete

    // Layer look-up by name; first match wins, as in DxfLayerColor.
    std::unordered_map<std::string, std::size_t> layerIndex_;
    // Layers before this position are in layerIndex_; those behind it are added at the next
    // look-up that needs the map.
    std::size_t layersIndexed_ = 0;
    std::string lastLayerName_;
    // Remembers the layer of the last look-up, so a run of entities on one layer skips the map. It
    // is a position rather than a colour, so the colour is read afresh; SIZE_MAX fails the range
    // check and stands for no layer yet.
    std::size_t lastLayer_ = SIZE_MAX;
};

std::string Reader::text(std::string_view raw) {
    std::string out;
    setText(out, raw);
    return out;
}

// ASCII text is copied as it is, which spares most values a conversion. UTF-8 files return early,
// so \U+XXXX is decoded only in files read by code page, and only after conversion.
void Reader::setText(std::string& field, std::string_view raw) {
    if (utf8_) {
        if (IsAscii(raw)) field.assign(raw);
        else field = SanitizeUtf8(raw);
        return;
    }
    if (IsAscii(raw)) {
        field.assign(raw);
    } else {
        if (!converter_) converter_.emplace(codePage_);
        field = converter_->toUtf8(raw);
    }
    // Older files spell characters missing from their code page as \U+XXXX.
    if (field.find("\\U+") != std::string::npos || field.find("\\u+") != std::string::npos)
        field = DecodeUnicodeEscapes(field);
}

// Gives the same answer as a search from the front: emplace() keeps the first position of a
// repeated name. A layer made here is not put into the map at once; the loop picks it up at a
// later look-up.
SmallInt Reader::layerColor(const std::string& name) {
    std::vector<TLayer>& layers = lists_.DxfLayers;
    if (lastLayer_ < layers.size() && name == lastLayerName_) return layers[lastLayer_].color;
    // A layer entry still being read may yet change its name, so it is indexed only when complete.
    std::size_t complete = layers.size() - (inLayerEntry_ ? 1 : 0);
    for (; layersIndexed_ < complete; ++layersIndexed_)
        layerIndex_.emplace(layers[layersIndexed_].Name, layersIndexed_);
    auto it = layerIndex_.find(name);
    std::size_t index;
    if (it != layerIndex_.end()) {
        index = it->second;
    } else {
        index = layers.size();
        TLayer layer;  // made on demand, as DxfLayerColor does
        layer.Name = name;
        layers.push_back(std::move(layer));
    }
    lastLayerName_ = name;
    lastLayer_ = index;
    return layers[index].color;
}

// One pair may concern several steps, and their order matters: what a group 0 ends is closed
// before anything new is opened. The view v points into the line buffer and holds only during this
// call, so texts to be kept are copied.
Reader::Outcome Reader::pair(int c, std::string_view v) {
    // Both names must be worked out before the two flags are overwritten for the next pair; a
    // group 2 counts as a section or table name only directly after its group 0.
    const bool sectionName = c == 2 && afterSection_;
    const bool tableName = c == 2 && afterTable_;
    afterSection_ = c == 0 && v == "SECTION";
    afterTable_ = c == 0 && v == "TABLE";

    // Header: the version decides how texts are decoded, the code page how older files are.
    if (sectionName && v == "HEADER") inHeader_ = true;
    if (inHeader_) {
        if (c == 9) {
            // Each group 9 sets both flags anew, so the value of some other header variable is not
            // mistaken for the version or the code page. Only the first $ACADVER that has a value
            // counts.
            nextIsVersion_ = !versionKnown_ && v == "$ACADVER";
            nextIsCodePage_ = v == "$DWGCODEPAGE";
        } else if (c == 1 && nextIsVersion_) {
            version_ = IsAscii(v) ? std::string(v) : SanitizeUtf8(v);
            versionKnown_ = true;
            nextIsVersion_ = false;
            // Version names of equal length compare as text in the order of their numbers:
            // "AC1015" is below the limit and uses the code page, "AC1027" is above it and is
            // UTF-8.
            utf8_ = version_ >= "AC1021";
        } else if (c == 3 && nextIsCodePage_) {
            nextIsCodePage_ = false;
            // An unknown code page leaves the previous one in force. Dropping the converter makes
            // the next text that needs one build it for the new page.
            if (!IconvNameForCodePage(v).empty()) {
                codePage_ = std::string(v);
                converter_.reset();
            }
        }
    }

    // Layer table.
    if (inLayerEntry_) {
        TLayer& layer = lists_.DxfLayers.back();
        switch (c) {
            case 2: setText(layer.Name, v); break;
            case 6: setLtype(layer.ltype, v); break;
            case 70:
                if (!small(layer.code70, v)) return Outcome::BadNumber;
                break;
            case 62:
                if (!small(layer.color, v)) return Outcome::BadNumber;
                break;
            case 0: inLayerEntry_ = false; break;
            default: break;
        }
    }
    // Must follow the step above: the same group 0 ends one layer and starts the next, and in the
    // other order the new entry would be closed at once. Pairs between the table's name and its
    // first LAYER belong to no entry and are ignored.
    if (inLayerTable_ && c == 0) {
        if (v == "ENDTAB") {
            inLayerTable_ = false;
            inTable_ = false;
        } else if (v == "LAYER") {
            lists_.DxfLayers.emplace_back();
            inLayerEntry_ = true;
        }
    }

    // View table.
    if (inViewEntry_) {
        TViewTbl& view = lists_.DxfViews.back();
        switch (c) {
            case 2: setText(view.name, v); break;
            case 10:
                if (!real(view.center.x, v)) return Outcome::BadNumber;
                break;
            case 20:
                if (!real(view.center.y, v)) return Outcome::BadNumber;
                break;
            case 40:
                if (!real(view.height, v)) return Outcome::BadNumber;
                break;
            case 41:
                if (!real(view.width, v)) return Outcome::BadNumber;
                break;
            case 70:
                if (!small(view.code70, v)) return Outcome::BadNumber;
                break;
            case 0: inViewEntry_ = false; break;
            default: break;
        }
    }
    // Comes after the entry step for the same reason as in the layer table: a 0/VIEW closes the
    // view before it and then opens its own.
    if (inViewTable_ && c == 0) {
        if (v == "VIEW") {
            lists_.DxfViews.emplace_back();
            inViewEntry_ = true;
        } else if (v == "ENDTAB") {
            inViewTable_ = false;
            inTable_ = false;
        }
    }

    // inTable_ was set by the 0/TABLE pair just before. Tables other than these two set no further
    // flag, so their entries are passed over.
    if (inTable_ && tableName) {
        if (v == "LAYER") inLayerTable_ = sawLayerTable_ = true;
        if (v == "VIEW") inViewTable_ = true;
    }

    if (c == 0) {
        if (v == "TABLE") {
            inTable_ = true;
        } else if (v == "ENDBLK") {
            // Cleared before the entity steps below, so that ENDBLK closes the last entity but is
            // not offered to startEntity().
            inBlockDef_ = false;
        } else if (v == "ENDSEC") {
            inBlocks_ = inEntities_ = inBlockDef_ = inViewEntry_ = false;
            // A section left without ENDTAB closes its tables too.
            inHeader_ = inTable_ = inLayerTable_ = inLayerEntry_ = inViewTable_ = false;
        }
    }

    // Block header.
    if (inBlockHeader_) {
        TBlockBlk& block = lists_.DxfBlocks.back();
        switch (c) {
            case 0:
                inBlockHeader_ = false;
                // The group 0 that ends the header is already the block's first entity, and
                // startEntity() below sees it in this same call. In an empty block it is ENDBLK,
                // which must not open the contents again.
                inBlockDef_ = v != "ENDBLK";
                break;
            case 2: setText(block.name, v); break;
            case 6: setLtype(block.ltype, v); break;
            case 8: setText(block.layer, v); break;
            case 10:
            case 20:
            case 30:
                if (!point(block.base, c / 10 - 1, v)) return Outcome::BadNumber;
                break;
            default: break;
        }
    }

    // The entity being read takes its pair; any group 0 ends it.
    if (kind_ != Kind::None) {
        // Runs before startEntity(), which overwrites index_ and inBlock_; a closing entity still
        // needs both to resolve its colour or drop an empty text.
        if (!entityPair(c, v)) return Outcome::BadNumber;
    }

    if (c == 0) {
        if (inBlockDef_ || inEntities_) startEntity(v);
        // Placed after the header step, otherwise the group 0 of BLOCK itself would end the header
        // it has just opened.
        if (v == "BLOCK" && inBlocks_) {
            lists_.DxfBlocks.emplace_back();
            inBlockHeader_ = true;
        }
        // Tested last, so the entity before the end marker has been closed by now.
        if (v == "EOF") return Outcome::EndMarker;
    }

    if (sectionName) {
        if (v == "BLOCKS") inBlocks_ = true;
        if (v == "ENTITIES") inEntities_ = true;
    }
    return Outcome::Continue;
}

// Each group 10 starts a new vertex and the groups after it fill that one: 10, 20, 10, 20, 42
// gives two vertices, the second with code42. Groups 20, 30 and 42 ahead of the first group 10 are
// ignored, as there is no vertex to take them.
bool Reader::vertexPair(int c, std::string_view v) {
    std::vector<TLwpEle>& list = vertices();
    switch (c) {
        case 10: {
            TLwpEle vertex;
            // Vertices of all polylines share one list, and ihand tells them apart: it is the
            // polyline's position in its own list, so those of the third polyline carry 2.
            vertex.ihand = polyline().ihand;
            if (!real(vertex.code10.x, v)) return false;
            list.push_back(vertex);
            vertexOpen_ = true;
            return true;
        }
        case 20:
        case 30:
            if (vertexOpen_) return point(list.back().code10, c / 10 - 1, v);
            return true;
        case 42:
            if (vertexOpen_) return real(list.back().code42, v);
            return true;
        default: return true;
    }
}

// A branch that returns leaves the entity open; a break is reached only at group 0 and closes it
// below. Unknown group codes are accepted and skipped, so false always means a value that could
// not be parsed as a number.
bool Reader::entityPair(int c, std::string_view v) {
    switch (kind_) {
        case Kind::Line: {
            TAcadLineBlk& e = current(lists_.DxfBlockLines, lists_.DxfLines);
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 62: return small(e.color, v);
                case 10:
                case 20:
                case 30: return point(e.st, c / 10 - 1, v);
                case 11:
                case 21:
                case 31: return point(e.ed, c / 10 - 1, v);
                case 210:
                case 220:
                case 230: return point(e.code210, c / 10 - 21, v);
                case 39: return real(e.atsumi, v);
                case 0: resolve(e.color, e.layer); break;
                default: return true;
            }
            break;
        }
        case Kind::Circle: {
            TCircleBlk& e = current(lists_.DxfBlockCircles, lists_.DxfCircles);
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 62: return small(e.color, v);
                case 10:
                case 20:
                case 30: return point(e.center, c / 10 - 1, v);
                case 40: return real(e.hankei, v);
                case 67: return small(e.code67, v);
                case 210:
                case 220:
                case 230: return point(e.code210, c / 10 - 21, v);
                case 39: return real(e.atsumi, v);
                case 0: resolve(e.color, e.layer); break;
                default: return true;
            }
            break;
        }
        case Kind::Arc: {
            TArcBlk& e = current(lists_.DxfBlockArcs, lists_.DxfArcs);
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 62: return small(e.color, v);
                case 10:
                case 20:
                case 30: return point(e.center, c / 10 - 1, v);
                case 40: return real(e.hankei, v);
                case 50: return real(e.st, v);
                case 51: return real(e.ed, v);
                case 67: return small(e.code67, v);
                case 210:
                case 220:
                case 230: return point(e.code210, c / 10 - 21, v);
                case 39: return real(e.atsumi, v);
                case 0: resolve(e.color, e.layer); break;
                default: return true;
            }
            break;
        }
        case Kind::Lwp:
        case Kind::PolyHeader: {
            TLwpBlk& e = polyline();
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 62: return small(e.color, v);
                case 67: return small(e.code67, v);
                case 70: return small(e.code70, v);
                case 71: return small(e.code71, v);
                case 72: return small(e.code72, v);
                case 73: return small(e.code73, v);
                case 74: return small(e.code74, v);
                case 210:
                case 220:
                case 230: return point(e.code210, c / 10 - 21, v);
                case 39: return real(e.atsumi, v);
                case 38: return real(e.Koudo, v);
                case 0: break;
                default:
                    if (kind_ == Kind::PolyHeader) return true;  // its own 10/20/30 mean nothing here
                    // The colour is settled at the first vertex from the layer read so far. The
                    // resolve at group 0 serves polylines that are still by-layer then, such as
                    // one without vertices.
                    if (c == 10 && !vertexOpen_) resolve(e.color, e.layer);
                    return vertexPair(c, v);
            }
            resolve(e.color, e.layer);
            // The polyline stays the current entity: index_ is unchanged, and the vertices that
            // follow take their ihand from it. The early return keeps kind_ from being cleared.
            if (kind_ == Kind::PolyHeader && v == "VERTEX") {
                kind_ = Kind::PolyVertex;
                vertexOpen_ = false;
                return true;
            }
            break;  // SEQEND, or a polyline that was never finished
        }
        case Kind::PolyVertex: {
            // A further VERTEX only closes the previous point, so its coordinates wait for a new
            // group 10. Any other group 0, normally SEQEND, ends the polyline.
            if (c != 0) return vertexPair(c, v);
            if (v == "VERTEX") {
                vertexOpen_ = false;
                return true;
            }
            break;
        }
        case Kind::Text: {
            TTextBlk& e = current(lists_.DxfBlockTexts, lists_.DxfTexts);
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 62: return small(e.color, v);
                case 10:
                case 20:
                case 30: return point(e.pt10, c / 10 - 1, v);
                case 11:
                case 21:
                case 31: return point(e.pt11, c / 10 - 1, v);
                case 40: return real(e.code40, v);
                case 41: return real(e.code41, v);
                case 50: return real(e.code50, v);
                case 72: return small(e.code72, v);
                case 73:
                // Groups 73 and 74 share one field, so the later of the two wins.
                case 74: return small(e.code73, v);
                case 70: return small(e.code70, v);
                case 71: return small(e.code71, v);
                case 1:
                case 3: rawText_.append(v); return true;
                case 67: return small(e.code67, v);
                case 0: break;
                default: return true;
            }
            // Chunks are joined before decoding: a split may fall inside a multi-byte character.
            setText(e.str, rawText_);
            // Only one entity is open at a time, so this text is still the last in its list and
            // pop_back() removes exactly it. Its colour is left unresolved, which avoids creating
            // a layer for a dropped text.
            if (e.str.empty()) {
                if (inBlock_) lists_.DxfBlockTexts.pop_back();
                else lists_.DxfTexts.pop_back();
            } else {
                resolve(e.color, e.layer);
            }
            break;
        }
        case Kind::Insert: {
            TInsertBlk& e = lists_.DxfInserts[index_];
            switch (c) {
                case 2: setText(e.name, v); return true;
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 10:
                case 20:
                case 30: return point(e.base, c / 10 - 1, v);
                case 41:
                case 42:
                // 41, 42 and 43 become the axes 0, 1 and 2.
                case 43: return point(e.scale, c - 41, v);
                case 62: return small(e.color, v);
                case 50: return real(e.rotate, v);
                case 66: return small(e.code66, v);
                case 67: return small(e.code67, v);
                case 0: resolve(e.color, e.layer); break;
                default: return true;
            }
            break;
        }
        case Kind::Face: {
            TFaceBlk& e = lists_.DxfFaces[index_];
            // The last digit picks the corner and the tens digit the axis: 21 is y of pt[1], 32 is
            // z of pt[2]. Group 13, the x of the fourth corner, also marks the face as having
            // four.
            if (c >= 10 && c <= 33 && c % 10 <= 3) {
                if (c == 13) e.count = 4;
                return point(e.pt[static_cast<std::size_t>(c % 10)], c / 10 - 1, v);
            }
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 62: return small(e.color, v);
                case 67: return small(e.code67, v);
                case 70: return small(e.code70, v);
                case 0: resolve(e.color, e.layer); break;
                default: return true;
            }
            break;
        }
        case Kind::Ellipse: {
            TEllipseBlk& e = current(lists_.DxfBlockEllipses, lists_.DxfEllipses);
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 6: setLtype(e.ltype, v); return true;
                case 62: return small(e.color, v);
                case 10:
                case 20:
                case 30: return point(e.center, c / 10 - 1, v);
                case 11:
                case 21:
                case 31: return point(e.endpoint, c / 10 - 1, v);
                case 40: return real(e.henpei, v);
                case 41: return real(e.kaisi, v);
                case 42: return real(e.owari, v);
                case 210:
                case 220:
                case 230: return point(e.code210, c / 10 - 21, v);
                case 0: resolve(e.color, e.layer); break;
                default: return true;
            }
            break;
        }
        case Kind::Point: {
            TPointEnt& e = lists_.DxfPoints[index_];
            switch (c) {
                case 8: setText(e.layer, v); return true;
                case 10:
                case 20:
                case 30: return point(e.pt, c / 10 - 1, v);
                case 0: break;
                default: return true;
            }
            break;
        }
        case Kind::None: return true;
    }
    kind_ = Kind::None;  // only a group 0 gets here
    return true;
}

// Names it does not know leave kind_ and index_ alone. This carries a polyline across its VERTEX
// records, because pair() offers those here too. INSERT and 3DFACE inside a block open no record,
// so their pairs are skipped, while POINT goes to the same list in either place.
void Reader::startEntity(std::string_view kind) {
    const bool block = inBlockDef_;
    auto add = [&](auto& blockList, auto& entityList) -> auto& {
        auto& list = block ? blockList : entityList;
        index_ = list.size();
        auto& record = list.emplace_back();
        // The block's name is complete by now, since its header ends at the first group 0. It is
        // copied into the record, which ties the contents to their block.
        if (block && !lists_.DxfBlocks.empty()) record.bname = lists_.DxfBlocks.back().name;
        return record;
    };
    inBlock_ = block;
    vertexOpen_ = false;
    if (kind == "LINE") {
        add(lists_.DxfBlockLines, lists_.DxfLines);
        kind_ = Kind::Line;
    } else if (kind == "CIRCLE") {
        add(lists_.DxfBlockCircles, lists_.DxfCircles);
        kind_ = Kind::Circle;
    } else if (kind == "ARC") {
        add(lists_.DxfBlockArcs, lists_.DxfArcs);
        kind_ = Kind::Arc;
    } else if (kind == "LWPOLYLINE" || kind == "POLYLINE") {
        TLwpBlk& p = add(lists_.DxfBlockPolylines, lists_.DxfPolylines);
        // Links the polyline to its vertices, which copy this number in vertexPair().
        p.ihand = static_cast<std::int32_t>(index_);
        kind_ = kind == "POLYLINE" ? Kind::PolyHeader : Kind::Lwp;
    } else if (kind == "TEXT" || kind == "ATTRIB" || kind == "MTEXT") {
        TTextBlk& t = add(lists_.DxfBlockTexts, lists_.DxfTexts);
        t.mtflag = kind == "MTEXT";
        // The buffer is shared by all texts; without this the chunks of the previous text would
        // lead the new one.
        rawText_.clear();
        kind_ = Kind::Text;
    } else if (kind == "ELLIPSE") {
        add(lists_.DxfBlockEllipses, lists_.DxfEllipses);
        kind_ = Kind::Ellipse;
    } else if (kind == "POINT") {
        index_ = lists_.DxfPoints.size();
        lists_.DxfPoints.emplace_back();
        kind_ = Kind::Point;
    } else if (kind == "INSERT" && !block) {
        index_ = lists_.DxfInserts.size();
        lists_.DxfInserts.emplace_back();
        kind_ = Kind::Insert;
    } else if (kind == "3DFACE" && !block) {
        index_ = lists_.DxfFaces.size();
        lists_.DxfFaces.emplace_back();
        kind_ = Kind::Face;
    }
}

void Reader::reserve(std::uintmax_t fileBytes) {
    // Block definitions are usually small, so only the drawing's own lists are reserved.
    ForEachDrawingList(lists_, [&](auto& list) {
        using Record = typename std::remove_reference_t<decltype(list)>::value_type;
        // A file of 4,000,000 bytes asks for 100,000 records in each entity list and 285,714
        // vertices.
        ReserveForFile(list, fileBytes / (std::is_same_v<Record, TLwpEle> ? kBytesPerVertex : kBytesPerEntity));
    });
}

// Also runs after a missing file or a failed read, so the caller gets tidy lists there too. No
// layer look-up may follow: inserting at the front shifts the positions held in layerIndex_ and
// lastLayer_.
void Reader::finish() {
    // Without a layer table the drawing still has its layer "0", ahead of the layers made on demand.
    std::vector<TLayer>& layers = lists_.DxfLayers;
    if ((!sawLayerTable_ || layers.empty()) &&
        std::none_of(layers.begin(), layers.end(), [](const TLayer& l) { return l.Name == "0"; })) {
        TLayer layer;
        layer.Name = "0";
        layers.insert(layers.begin(), std::move(layer));
    }
    ForEachBlockList(lists_, [](auto& list) { CutToLength(list); });
    ForEachDrawingList(lists_, [](auto& list) { CutToLength(list); });
}

// A line of the file as a message quotes it: decoded, and cut short when it runs long.
std::string Quote(Reader& reader, std::string_view raw) {
    // The raw line is cut to 400 bytes before decoding, so a runaway line is not converted in
    // full; the decoded text is then limited to 200 bytes.
    std::string s = reader.text(raw.substr(0, kMaxQuotedBytes * 2));
    if (s.size() > kMaxQuotedBytes || raw.size() > kMaxQuotedBytes * 2) {
        // Steps back while the first byte to be dropped continues a UTF-8 character, so no half
        // character is left before the ellipsis. When cut equals the length, s[cut] is the
        // terminating zero and the loop stops at once.
        std::size_t cut = std::min(s.size(), kMaxQuotedBytes);
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s.resize(cut);
        s += "…";
    }
    return s;
}

// An empty line counts as blank.
bool IsBlankLine(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// Closes the descriptor on every way out once the file is open; DxfLineSource leaves that to its
// user.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

// Opens the file, passes its line pairs to a Reader, then checks that the file stayed unchanged
// and reports the result. A missing file gives true with lists that hold just layer "0". After a
// failure the lists hold whatever was read up to that point. Each hook may be empty.
bool ReadDxfFile(const std::filesystem::path& path, DxfLists& lists, std::string& version, std::string& error,
                 const DxfReadHooks& hooks) {
    lists.clear();
    version.clear();
    error.clear();
    Reader reader(lists, version);

    auto busy = [&] {
        error = std::string(kDxfBusyError);
        if (hooks.hasOwnerWindow && hooks.message) hooks.message(kDxfReadCaption, kDxfBusyMessage);
    };
    int position = 0;
    auto setProgress = [&](int p) {
        position = p;
        if (hooks.progress) hooks.progress(position, 50);
    };

    struct stat before {};
    int fd = -1;
    // Separates a path that does not exist from a file that cannot be opened. Any other failure of
    // stat falls through to open(), whose failure is reported as busy.
    if (::stat(path.c_str(), &before) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        reader.finish();  // a missing file is no error
        return true;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // fstat() refreshes before from the opened file itself, the state that is compared after
    // reading. A directory can be opened read-only too, hence the test for a regular file.
    if (fd < 0 || ::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        if (fd >= 0) ::close(fd);
        busy();
        reader.finish();
        return false;
    }
    FileCloser closer{fd};

    // Assumes about 65 pairs per 1024 bytes and spreads them over 50 steps: 1 MiB gives 66,560
    // pairs and a step of 1,332. The + 1 keeps the step above zero for small files, as it is used
    // as a divisor.
    const long long estimate = static_cast<long long>(before.st_size) * 65 / 1024;
    const long long step = estimate / 50 + 1;
    if (hooks.progress) setProgress(0);

    reader.reserve(static_cast<std::uintmax_t>(before.st_size));
    // A small file gets a block its own size (one byte more, so that the end is seen without growing).
    const auto fileBytes = static_cast<std::uintmax_t>(before.st_size);
    DxfLineSource source(fd, static_cast<std::size_t>(std::clamp<std::uintmax_t>(fileBytes + 1, 4096, 1 << 20)));
    std::string codeLine;
    std::string_view line;
    long long pairs = 0;
    bool bad = false;
    std::string_view valueLine;
    for (;;) {
        if (!source.next(line)) break;
        ++pairs;
        // Copied because fetching the value line invalidates the view. The value itself can stay a
        // view: it is used before the next call to next().
        codeLine.assign(line);
        // A UTF-8 byte order mark can only stand before the first code, where it would make the
        // number unreadable.
        if (pairs == 1 && codeLine.starts_with("\xEF\xBB\xBF")) codeLine.erase(0, 3);
        const bool hasValue = source.next(valueLine);
        if (!hasValue) {
            if (source.readFailed() || IsBlankLine(codeLine)) break;  // a trailing blank line ends the file
            // next() left the view of the previous pair in place, which may no longer point at
            // valid data; the message quotes an empty value instead.
            valueLine = {};
            bad = true;  // the file ends inside a pair
            break;
        }
        std::int32_t code;
        if (!ParseDxfInt(codeLine, code)) {
            // Two blank lines may be the start of a blank tail, so the rest is read through to
            // find out. Any text after them makes this pair the faulty one.
            if (IsBlankLine(codeLine) && IsBlankLine(valueLine)) {
                valueLine = {};  // reading on below would leave it dangling
                // Blank lines to the end of the file are no pair; anything after them is.
                std::string_view rest;
                bool onlyBlank = true;
                while (onlyBlank && source.next(rest)) onlyBlank = IsBlankLine(rest);
                if (onlyBlank && !source.readFailed()) break;
            }
            bad = true;
            break;
        }
        Reader::Outcome outcome = reader.pair(code, valueLine);
        if (outcome == Reader::Outcome::BadNumber) {
            bad = true;
            break;
        }
        if (outcome == Reader::Outcome::EndMarker) break;
        // A file with more pairs than estimated stays at 50 until the end.
        if (hooks.progress && pairs % step == 0 && position < 50) setProgress(position + 1);
    }

    struct stat after {};
    const bool changed = ::fstat(fd, &after) != 0 || after.st_size != before.st_size ||
                         after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                         after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
    // Tested before bad: a file being written during the read can break off in the middle of a
    // number, and is then reported as busy rather than faulty.
    if (source.readFailed() || changed) {
        busy();
    } else if (bad) {
        const std::string first = std::to_string(2 * pairs - 1), second = std::to_string(2 * pairs);
        const std::string code = Quote(reader, codeLine), value = Quote(reader, valueLine);
        error = first + ":" + code + "/" + second + ":" + value;
        if (hooks.message) hooks.message(kDxfReportCaption, first + " : " + code + " / " + second + " : " + value);
    }
    reader.finish();
    if (hooks.progress) setProgress(0);
    return error.empty();
}

}  // namespace velsorn::dxf
