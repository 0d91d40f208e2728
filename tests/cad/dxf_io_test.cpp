// DXF load and save: every sample file with its listed entity counts, save-then-load keeping every
// entity and property, bad files rejected with file and line, and each saved file checked by ezdxf.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cad/document.h"  // DxfTypeName
#include "cad/dxf_io.h"
#include "cad/names.h"
#include "core/text_encoding.h"
#include "tests/dxf_without_handles.h"
#include "tests/ezdxf_audit.h"
#include "tests/samples_dir.h"

namespace velsorn::cad {

// Groups in failure messages (found by argument lookup, so outside the unnamed namespace).
void PrintTo(const Group& g, std::ostream* os);
void PrintTo(const Group& g, std::ostream* os) {
    *os << g.name << " [" << g.description << "] " << g.unnamed << g.selectable << " #" << std::hex << g.handle << ":";
    for (Handle h : g.members) *os << " " << h;
}

namespace {

namespace fs = std::filesystem;

fs::path Samples() { return SamplesDir(); }

// Binary mode keeps line ends and code page bytes as they are on disk, which the comparisons of
// saved files rely on. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string and
        // not a literal.
        std::string tmpl = (fs::temp_directory_path() / "velsorn_dxf_XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    // Runs as well when an ASSERT leaves the test early, so a failing test cleans up its files
    // too.
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

template <typename T>
std::string Num(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string Pt(const TAcadPoint& p) { return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")"; }

// Every property of an entity as text, so that a difference shows where it is. Unmodelled entities
// are compared by their own data after the common entity part, which saving regenerates.
std::string Describe(const Entity& e) {
    std::string s = DxfTypeName(e) + " #" + Num(e.handle) + " layer=" + e.layer + " lt=" + e.linetype +
                    " color=" + Num(e.color) + " thick=" + Num(e.thickness) + " n=" + Pt(e.normal) + " :";
    std::visit(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LineGeom>) s += Pt(g.start) + Pt(g.end);
            if constexpr (std::is_same_v<G, CircleGeom>) s += Pt(g.center) + Num(g.radius);
            if constexpr (std::is_same_v<G, ArcGeom>)
                s += Pt(g.center) + Num(g.radius) + " " + Num(g.start_deg) + " " + Num(g.end_deg);
            if constexpr (std::is_same_v<G, EllipseGeom>)
                s += Pt(g.center) + Pt(g.major_axis) + Num(g.ratio) + " " + Num(g.start_param) + " " + Num(g.end_param);
            if constexpr (std::is_same_v<G, PolylineGeom>) {
                s += std::string(g.closed ? "closed" : "open") + " elev=" + Num(g.elevation);
                if (g.constant_width != 0) s += " width=" + Num(g.constant_width);
                for (const PolyVertex& v : g.vertices) {
                    s += " " + Pt(v.pt) + "b" + Num(v.bulge);
                    if (v.start_width != 0 || v.end_width != 0) s += "w" + Num(v.start_width) + "/" + Num(v.end_width);
                }
            }
            if constexpr (std::is_same_v<G, TextGeom>)
                s += "[" + g.text + "]" + Pt(g.insertion) + Pt(g.alignment) + Num(g.height) + " " +
                     Num(g.rotation_deg) + " " + Num(g.width_factor) + " " + Num(g.halign) + Num(g.valign) + g.style +
                     " oblique=" + Num(g.oblique_deg);
            if constexpr (std::is_same_v<G, InsertGeom>)
                s += g.block + Pt(g.insertion) + Pt(g.scale) + Num(g.rotation_deg);
            if constexpr (std::is_same_v<G, FaceGeom>)
                for (const TAcadPoint& p : g.corners) s += Pt(p) + " hidden=" + Num(g.invisible_edges);
            if constexpr (std::is_same_v<G, PointGeom>) s += Pt(g.pt);
            if constexpr (std::is_same_v<G, OtherGeom>) {
                bool own = false;
                for (const auto& [code, value] : g.groups) {
                    own = own || (code == 100 && value != "AcDbEntity");
                    if (own) s += " " + Num(code) + "=" + value;
                }
            }
        },
        e.geom);
    return s;
}

std::vector<std::string> DescribeAll(const Drawing& d) {
    std::vector<std::string> out;
    for (const Entity& e : d.model_space) out.push_back(Describe(e));
    for (const Block& b : d.blocks) {
        out.push_back("BLOCK " + b.name + Pt(b.base) + " #" + Num(b.handle));
        for (const Entity& e : b.entities) out.push_back("  " + Describe(e));
    }
    for (const Layer& l : d.layers)
        out.push_back("LAYER " + l.name + " " + Num(l.color) + " " + l.linetype + (l.frozen ? " frozen" : "") +
                      (l.locked ? " locked" : "") + " #" + Num(l.handle));
    for (const Linetype& l : d.linetypes) {
        std::string s = "LTYPE " + l.name + " [" + l.description + "]";
        for (double x : l.pattern) s += " " + Num(x);
        out.push_back(s);
    }
    for (const TextStyle& t : d.text_styles)
        out.push_back("STYLE " + t.name + " " + t.font + " " + t.bigfont + " " + Num(t.height) + " " +
                      Num(t.width_factor));
    return out;
}

// Keys have the form LAYER/TYPE, as in CONTENTS.json, so the result compares directly with the
// listed counts.
std::map<std::string, int> CountByLayerAndType(const Drawing& d) {
    std::map<std::string, int> counts;
    for (const Entity& e : d.model_space) ++counts[e.layer + "/" + DxfTypeName(e)];
    return counts;
}

// CONTENTS.json: {"file": {"version": "...", "entities": {"LAYER/TYPE": n, ...}}, ...}
struct SampleContents {
    std::string version;
    std::map<std::string, int> entities;
};
// Two patterns read just the layout described above, not JSON in general: version must come before
// entities, and the entities object ends at the first closing brace, so it cannot hold nested
// objects. An entry that does not fit is passed over silently, which is why the callers check how
// many came out.
std::map<std::string, SampleContents> ReadContents() {
    std::string json = ReadAll(Samples() / "CONTENTS.json");
    std::map<std::string, SampleContents> out;
    std::regex file(R"re("([^"]+\.dxf)"\s*:\s*\{\s*"version"\s*:\s*"([^"]*)"\s*,\s*"entities"\s*:\s*\{([^}]*)\})re");
    std::regex count(R"re("([^"]+)"\s*:\s*(\d+))re");
    for (std::sregex_iterator it(json.begin(), json.end(), file), end; it != end; ++it) {
        SampleContents c;
        c.version = (*it)[2];
        // The iterators below point into this string, so it has to be a named copy that outlives
        // the loop.
        std::string body = (*it)[3];
        for (std::sregex_iterator k(body.begin(), body.end(), count); k != end; ++k)
            c.entities[(*k)[1]] = std::stoi((*k)[2]);
        out[(*it)[1]] = c;
    }
    return out;
}

// Searches the model space only, not the contents of blocks. The result is null when the handle is
// not there, and otherwise points into d, so it lasts no longer than the drawing.
const Entity* FindByHandle(const Drawing& d, Handle h) {
    for (const Entity& e : d.model_space)
        if (e.handle == h) return &e;
    return nullptr;
}

// ---- the sample files ---------------------------------------------------------------------------

TEST(DxfSamples, EveryFileLoadsWithTheListedCounts) {
    auto contents = ReadContents();
    // Without this an unreadable list would give an empty map, and the loop would pass without
    // loading a single file.
    ASSERT_GE(contents.size(), 5u);
    for (const auto& [name, expected] : contents) {
        SCOPED_TRACE(name);
        Drawing d;
        DxfLoadReport report = LoadDxf(Samples() / name, d);
        EXPECT_EQ(report.version, expected.version);
        // The whole maps are compared, so an entity too many, or one on a layer that is not
        // listed, fails just like a lost one.
        EXPECT_EQ(CountByLayerAndType(d), expected.entities);
    }
}

TEST(DxfSamples, TowerKeepsThicknessBulgesHandlesAndJapaneseNames) {
    Drawing d;
    DxfLoadReport report = LoadDxf(Samples() / "tower_r2018.dxf", d);
    EXPECT_EQ(report.encoding, "UTF-8");

    const Entity* lw = FindByHandle(d, 0x35);
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->kind, EntityKind::LwPolyline);
    EXPECT_EQ(lw->thickness, 6000.0);
    const auto& pg = std::get<PolylineGeom>(lw->geom);
    ASSERT_EQ(pg.vertices.size(), 5u);
    EXPECT_TRUE(pg.closed);
    // A bulge is the tangent of a quarter of the arc's angle: 1 means 45 degrees times four, a
    // half circle.
    EXPECT_EQ(pg.vertices[2].bulge, 1.0);

    const Entity* line = FindByHandle(d, 0x36);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->thickness, 24000.0);
    EXPECT_EQ(std::get<LineGeom>(line->geom).start.z, 6000.0L);

    const Entity* poly3d = FindByHandle(d, 0x3A);
    ASSERT_NE(poly3d, nullptr);
    EXPECT_EQ(poly3d->kind, EntityKind::Polyline3D);
    const auto& v3 = std::get<PolylineGeom>(poly3d->geom).vertices;
    ASSERT_EQ(v3.size(), 3u);
    EXPECT_EQ(v3[1].pt.z, 34000.0L);

    const Entity* face = FindByHandle(d, 0x3F);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(std::get<FaceGeom>(face->geom).corners[2].z, 34000.0L);

    const Entity* arc = FindByHandle(d, 0x42);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->thickness, 500.0);
    EXPECT_EQ(std::get<ArcGeom>(arc->geom).end_deg, 180.0);

    EXPECT_EQ(FindByHandle(d, 0x44)->layer, "建物");
    EXPECT_EQ(std::get<TextGeom>(FindByHandle(d, 0x4F)->geom).text, "計画建物 北側日影検討");

    // Unmodelled entities are kept with their data, and reported.
    const Entity* mtext = FindByHandle(d, 0x50);
    ASSERT_NE(mtext, nullptr);
    ASSERT_EQ(mtext->kind, EntityKind::Other);
    const auto& og = std::get<OtherGeom>(mtext->geom);
    EXPECT_EQ(og.dxf_type, "MTEXT");
    // The \P inside the text must still be there as two characters: kept data is stored as it was
    // read, not turned into line breaks.
    EXPECT_NE(std::find(og.groups.begin(), og.groups.end(), std::pair<int, std::string>{1, "天空率検討\\P測定点 1-4"}),
              og.groups.end());
    EXPECT_EQ(report.kept_unmodelled, (std::map<std::string, int>{{"HATCH", 1}, {"MTEXT", 1}, {"SPLINE", 1}}));

    // The inserted block and its contents.
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].name, "MARK");
    EXPECT_EQ(d.blocks[0].handle, 0x54u);
    EXPECT_EQ(d.blocks[0].entities.size(), 2u);
    // Handles given out later must lie beyond those in the file, such as the block's 0x54, or a
    // new entity would share one with an old.
    EXPECT_GT(d.next_handle, 0x58u);
}

TEST(DxfSamples, OldFilesAreDecodedByTheirCodePage) {
    Drawing d;
    DxfLoadReport report = LoadDxf(Samples() / "sjis_r2000.dxf", d);
    EXPECT_EQ(report.encoding, "ANSI_932");
    ASSERT_EQ(d.model_space.size(), 2u);
    EXPECT_EQ(d.model_space[0].layer, "建物外形");
    EXPECT_EQ(std::get<TextGeom>(d.model_space[1].geom).text, "測定点１");
    EXPECT_EQ(d.model_space[0].thickness, 9000.0);
}

// In R12 a polyline is a head followed by separate VERTEX entities. They must end up inside one
// geometry, so the shape counts as one of the three entities and not as seven.
TEST(DxfSamples, R12PolylinesAreClosedWithTheirVertices) {
    Drawing d;
    LoadDxf(Samples() / "lshape_r12.dxf", d);
    ASSERT_EQ(d.model_space.size(), 3u);
    const Entity& p = d.model_space[0];
    EXPECT_EQ(p.kind, EntityKind::Polyline2D);
    EXPECT_EQ(p.handle, 0x2Eu);
    EXPECT_EQ(p.thickness, 12000.0);
    const auto& g = std::get<PolylineGeom>(p.geom);
    EXPECT_TRUE(g.closed);
    ASSERT_EQ(g.vertices.size(), 6u);
    EXPECT_EQ(g.vertices[3].pt.x, 8000.0L);
    EXPECT_EQ(g.vertices[3].pt.y, 8000.0L);
}

// Save, then load again: everything modelled comes back as it was, unmodelled entities are either
// written back or reported as dropped, and the independent reader accepts the file.
TEST(DxfRoundTrip, EverySampleSurvivesSaveAndLoad) {
    TempDir dir;
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(Samples())) {
        // The folder also holds CONTENTS.json, which is no drawing.
        if (entry.path().extension() != ".dxf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        Drawing first;
        LoadDxf(entry.path(), first);
        saved.push_back(dir / entry.path().filename().string());
        DxfSaveReport report = SaveDxf(first, saved.back());
        // Offset 4 pins the very start of the file: two spaces, the digit 0 and a line feed come
        // before SECTION. A byte order mark or a CR LF line end would move it.
        EXPECT_EQ(ReadAll(saved.back()).substr(0, 40).find("SECTION"), 4u);

        Drawing second;
        DxfLoadReport again = LoadDxf(saved.back(), second);
        EXPECT_EQ(again.version, "AC1015");
        // Warnings on the second load are accepted only if it also kept unmodelled entities. The
        // message may call front() because it is evaluated just on failure, when the list cannot
        // be empty.
        EXPECT_TRUE(again.warnings.empty() || !again.kept_unmodelled.empty()) << again.warnings.front();

        std::vector<std::string> before = DescribeAll(first), after = DescribeAll(second);
        // Dropped unmodelled entities are the only ones allowed to go missing.
        int dropped = 0;
        for (const auto& [type, n] : report.dropped) dropped += n;
        EXPECT_EQ(first.model_space.size(), second.model_space.size() + static_cast<std::size_t>(dropped));
        // With an entity dropped, the two lists would be out of step from that place on, so the
        // full comparison makes sense only when nothing was dropped.
        if (dropped == 0) {
            EXPECT_EQ(before, after);
        }
        // R12 files name their layout blocks "$Model_Space": they are no user blocks to save.
        for (const Block& b : first.blocks) EXPECT_EQ(LayoutBlockOf(b.name), LayoutBlock::None) << b.name;
        // A second round changes nothing but the handles the writer hands out afresh.
        EXPECT_EQ(WithoutHandles(FormatDxf(second)), WithoutHandles(ReadAll(saved.back())));
        EXPECT_EQ(CountByLayerAndType(first), CountByLayerAndType(second));
    }
    // Guards against a samples folder that is empty or incomplete, where the loop would have
    // little or nothing to check.
    EXPECT_EQ(saved.size(), 5u);
    EXPECT_EZDXF_CLEAN(saved);
}

// ---- handles kept across saves -------------------------------------------------------------------

// One object of a DXF text as its groups stand (read apart from the loader): type, handle, groups.
struct RawObject {
    std::string type;
    Handle handle = 0;
    std::vector<std::pair<int, std::string>> groups;
    // The name of a table record, block or insert; R12 spells the layout blocks with "$".
    std::string Name() const {
        static const std::set<std::string> named = {"LAYER", "LTYPE",    "STYLE", "APPID", "BLOCK_RECORD",
                                                    "BLOCK", "DIMSTYLE", "VPORT", "INSERT"};
        if (!named.count(type)) return "";
        for (const auto& [code, value] : groups)
            if (code == 2) return !value.empty() && value[0] == '$' ? "*" + value.substr(1) : value;
        return "";
    }
};
Handle HexValue(const std::string& v) {
    Handle h = 0;
    std::from_chars(v.data(), v.data() + v.size(), h, 16);
    return h;
}
struct RawFile {
    std::vector<RawObject> objects;
    std::map<Handle, const RawObject*> byHandle;
    Handle seed = 0;
};
RawFile ReadRaw(const std::string& text) {
    RawFile f;
    std::istringstream in(text);
    std::string code, value, section;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int c = std::atoi(code.c_str());
        if (c == 0) f.objects.push_back(RawObject{value, 0, {}});
        else if (!f.objects.empty()) f.objects.back().groups.emplace_back(c, value);
        if (c == 5 && !f.objects.empty() && f.objects.back().type == "SECTION") f.seed = HexValue(value);
    }
    for (RawObject& o : f.objects) {
        if (o.type == "SECTION" || o.type == "CLASS") continue;
        for (const auto& [code, value] : o.groups)
            if (code == (o.type == "DIMSTYLE" ? 105 : 5)) o.handle = HexValue(value);
    }
    for (const RawObject& o : f.objects)
        if (o.handle) {
            EXPECT_TRUE(f.byHandle.emplace(o.handle, &o).second) << "handle " << std::hex << o.handle << " twice";
        }
    return f;
}
bool IsReference(int code) { return code == 330 || code == 340 || code == 350 || code == 360; }

// Saving what was loaded keeps the handles of everything the file we write holds, and the
// references between them; saving that file's drawing again gives the same bytes.
TEST(DxfHandles, EverySampleKeepsItsHandlesAndSavesTheSameFileTwice) {
    for (const auto& entry : fs::directory_iterator(Samples())) {
        if (entry.path().extension() != ".dxf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        Drawing d;
        LoadDxf(entry.path(), d);
        const std::string first = FormatDxf(d);
        Drawing again;
        ParseDxf(first, "first.dxf", again);
        const std::string second = FormatDxf(again);
        EXPECT_TRUE(second == first) << "the second save differs";

        const RawFile before = ReadRaw(ReadAll(entry.path())), after = ReadRaw(first);
        // The written file: references resolve, and the seed is one past the largest handle.
        for (const RawObject& o : after.objects)
            for (const auto& [code, value] : o.groups)
                if (IsReference(code) && value != "0") {
                    EXPECT_TRUE(after.byHandle.count(HexValue(value))) << o.type << " " << code << " " << value;
                }
        ASSERT_FALSE(after.byHandle.empty());
        EXPECT_EQ(after.seed, after.byHandle.rbegin()->first + 1);

        // Dictionaries of the root other than the four we write are not in the file, nor objects
        // of kinds it never holds.
        std::set<std::string> writtenTypes;
        for (const RawObject& o : after.objects) writtenTypes.insert(o.type);
        std::set<Handle> notWritten;
        for (const RawObject& o : before.objects) {
            if (o.type != "DICTIONARY") continue;
            std::string name;
            for (const auto& [code, value] : o.groups) {
                if (code == 3) name = value;
                static const std::set<std::string> kept = {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE",
                                                           "ACAD_PLOTSTYLENAME"};
                if (code == 350 && !kept.count(name)) notWritten.insert(HexValue(value));
            }
            break;  // the root dictionary comes first
        }
        int kept = 0;
        for (const RawObject& o : before.objects) {
            if (!o.handle || !writtenTypes.count(o.type) || notWritten.count(o.handle)) continue;
            SCOPED_TRACE(o.type + " " + o.Name());
            const auto it = after.byHandle.find(o.handle);
            ASSERT_NE(it, after.byHandle.end()) << "handle " << std::hex << o.handle << " not kept";
            const RawObject& now = *it->second;
            EXPECT_EQ(now.type, o.type);
            if (IsAscii(o.Name())) {
                EXPECT_TRUE(SameName(now.Name(), o.Name())) << now.Name();
            }
            // Each reference to an object the file still holds points at the same one.
            for (const auto& group : o.groups) {
                if (!IsReference(group.first)) continue;
                // A vertex belongs to its polyline (some writers name the layout instead).
                if (group.first == 330 && (o.type == "VERTEX" || o.type == "SEQEND")) continue;
                const auto target = after.byHandle.find(HexValue(group.second));
                const auto was = before.byHandle.find(HexValue(group.second));
                if (target == after.byHandle.end() || was == before.byHandle.end() ||
                    target->second->type != was->second->type)
                    continue;
                EXPECT_NE(std::find(now.groups.begin(), now.groups.end(), group), now.groups.end())
                    << group.first << " " << group.second;
            }
            ++kept;
        }
        EXPECT_GT(kept, 10);
    }
}

// A drawing with every modelled kind, extended-precision coordinates and Japanese text, saved in a
// code page that has the characters and in one that has not.
Drawing EveryKind(bool asciiNames = false) {
    const std::string layer = asciiNames ? "BUILDING" : "建物", block = asciiNames ? "MARK" : "印";
    Drawing d;
    // The third layer sets all that a layer can carry: a negative colour, by which DXF marks a
    // layer as turned off, and both the frozen and the locked flag. The sign of -5 must survive.
    d.layers = {Layer{"0"}, Layer{layer, 3, "DASHED"}, Layer{"OFF", -5, "CONTINUOUS", true, true}};
    for (Layer& l : d.layers) l.handle = d.NewHandle();
    d.linetypes = {Linetype{"BYBLOCK", "", {}}, Linetype{"BYLAYER", "", {}}, Linetype{"CONTINUOUS", "Solid line", {}},
                   Linetype{"DASHED", "__ __", {10, -5}}};
    d.text_styles = {TextStyle{"Standard", "txt", "", 0, 1}, TextStyle{"JP", "msgothic.ttc", "", 0, 0.8}};
    // Returns the entity just added so that the caller can set further properties. The pointer is
    // used before the next add, so nothing depends on entities staying in place while model_space
    // grows.
    auto add = [&](EntityKind kind, auto geom, std::string onLayer = "") {
        Entity e;
        e.kind = kind;
        e.handle = d.NewHandle();
        e.layer = onLayer.empty() ? layer : onLayer;
        e.geom = geom;
        d.model_space.push_back(e);
        return &d.model_space.back();
    };
    // 1/3 and 0.123456789012345678 have more digits than a double can hold. If saving or loading
    // went through double anywhere, the text of the reloaded coordinates would differ.
    Entity* line = add(EntityKind::Line, LineGeom{{0.1L, 1.0L / 3, 2}, {1e5L + 0.123456789012345678L, -7, 8}});
    line->thickness = 3000;
    // A tilted normal of unit length: 0.36 + 0.64 = 1.
    line->normal = {0, 0.6L, 0.8L};
    line->color = 1;
    line->linetype = "DASHED";
    add(EntityKind::Circle, CircleGeom{{5, 5, 0}, 2.5});
    add(EntityKind::Arc, ArcGeom{{5, 5, 1}, 3, 30, 300});
    add(EntityKind::Ellipse, EllipseGeom{{1, 2, 3}, {4, 0, 0}, 0.5, 0.25, 3.0});
    // Each vertex lists its point, bulge, start width and end width. The second has both widths,
    // the others leave them at their defaults, so widths must stay with their own vertex.
    PolylineGeom lw{{{{0, 0, 0}, 0}, {{10, 0, 0}, 0.5, 2, 4}, {{10, 10, 0}, -1}}, true, 12.5};
    add(EntityKind::LwPolyline, lw)->thickness = 9000;
    // One width for the whole polyline is a property of its own, separate from the widths at the
    // vertices, and must not come back as those.
    PolylineGeom wide{{{{0, 0, 0}, 0}, {{10, 0, 0}, 0}}, false, 0, 50};
    add(EntityKind::LwPolyline, wide);
    // Widths of 1 to 0 and 0 to 3 make sure that a zero at one end is not taken for a width that
    // was not given.
    PolylineGeom p2{{{{0, 0, 0}, 0.25, 1, 0}, {{20, 0, 0}, 0, 0, 3}, {{20, 5, 0}, 0}}, false, 3};
    add(EntityKind::Polyline2D, p2, "OFF");
    // Each vertex has its own height, which a single elevation could not express.
    PolylineGeom p3{{{{0, 0, 1}, 0}, {{20, 0, 2}, 0}, {{20, 5, 3}, 0}}, true, 0};
    add(EntityKind::Polyline3D, p3);
    TextGeom t;
    t.text = "測定点Ａ %%d 𠮷";  // a character beyond the BMP, too
    t.insertion = {1, 2, 0};
    t.alignment = {3, 2, 0};
    t.halign = 1;
    t.valign = 2;
    t.height = 500;
    t.rotation_deg = 90;
    t.width_factor = 0.8;
    t.oblique_deg = 15;
    t.style = "JP";
    // The é exists in the Western code page and goes out as a byte, while the last character still
    // needs an escape. One text thus covers both ways of writing.
    if (asciiNames) t.text = "Café %%d 𠮷";  // a Western drawing's text keeps its code page
    add(EntityKind::Text, t);
    add(EntityKind::Face3D, FaceGeom{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}, 5});
    add(EntityKind::Point, PointGeom{{7, 8, 9}});
    Block b;
    b.name = block;
    b.base = {1, 1, 0};
    // The block and its line take their handles before the insert does, so the insert refers to a
    // block that already exists in the drawing.
    b.handle = d.NewHandle();
    Entity inner;
    inner.handle = d.NewHandle();
    inner.geom = LineGeom{{0, 0, 0}, {1, 1, 0}};
    b.entities.push_back(inner);
    d.blocks.push_back(b);
    add(EntityKind::Insert, InsertGeom{block, {100, 200, 0}, {2, 2, 1}, 45});
    return d;
}

TEST(DxfRoundTrip, EveryKindAndPropertySurvivesInBothCodePages) {
    TempDir dir;
    std::vector<fs::path> files;
    for (const char* codePage : {"ANSI_932", "ANSI_1252"}) {
        SCOPED_TRACE(codePage);
        // Each code page gets names it can hold; otherwise saving would switch the code page and
        // add a warning, which the check below does not allow.
        Drawing d = EveryKind(std::string(codePage) == "ANSI_1252");
        d.code_page = codePage;
        fs::path file = dir / (std::string(codePage) + ".dxf");
        files.push_back(file);
        DxfSaveReport report = SaveDxf(d, file);
        EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
        // Twelve entities in the model space and the line inside the block: contents of blocks
        // count too.
        EXPECT_EQ(report.entities, 13);

        // Either code page lacks the character beyond the BMP: it goes out as an escape.
        std::string bytes = ReadAll(file);
        EXPECT_NE(bytes.find("\\U+"), std::string::npos);

        Drawing back;
        DxfLoadReport loaded = LoadDxf(file, back);
        EXPECT_EQ(loaded.encoding, codePage);
        EXPECT_EQ(DescribeAll(back), DescribeAll(d));
        EXPECT_EQ(back.code_page, codePage);
        // Saving may hand out more handles, so the next free one can grow but must not fall back
        // to one already in use.
        EXPECT_GE(back.next_handle, d.next_handle);
    }
    EXPECT_EZDXF_CLEAN(files);
}

// A drawing made here, with polyline vertices, a block and a group: its first save is already
// the file that every later load and save gives.
TEST(DxfHandles, ADrawingSavedLoadedAndSavedAgainIsTheSameFile) {
    Drawing d = EveryKind();
    d.groups.push_back(
        Group{"PAIR", "line and circle", false, true, {d.model_space[0].handle, d.model_space[1].handle}});
    const std::string first = FormatDxf(d);
    Drawing back;
    ParseDxf(first, "first.dxf", back);
    ASSERT_EQ(back.groups.size(), 1u);
    EXPECT_EQ(back.groups[0].members, d.groups[0].members);
    const std::string second = FormatDxf(back);
    EXPECT_TRUE(second == first) << "the second save differs";
    Drawing third;
    ParseDxf(second, "second.dxf", third);
    EXPECT_EQ(third, back);
}

// A drawing of some megabytes is written to its file in several pieces: the file is the text in one
// piece, and reads back as the drawing.
TEST(DxfSave, ALargeDrawingSavedInPiecesIsTheWholeText) {
    Drawing d;
    for (int i = 0; i < 60000; ++i) {
        Entity e;
        e.layer = "0";
        e.geom = LineGeom{{i / 7.0L, -i / 3.0L, 0}, {i * 1.5L, i / 11.0L, 2}};
        d.model_space.push_back(e);
    }
    const std::string text = FormatDxf(d);
    ASSERT_GT(text.size(), 8u << 20);
    TempDir dir;
    SaveDxf(d, dir / "large.dxf");
    EXPECT_TRUE(ReadAll(dir / "large.dxf") == text) << "the saved file differs from the text";
    Drawing back;
    LoadDxf(dir / "large.dxf", back);
    ASSERT_EQ(back.model_space.size(), d.model_space.size());
    EXPECT_EQ(back.model_space.back().geom, d.model_space.back().geom);
}

// A drawing kept open after a save keeps what that save numbered: saved again unchanged it gives
// the same file, and after a new polyline is drawn every object of the first file keeps its handle.
TEST(DxfHandles, TheDrawingKeepsTheHandlesItsSaveGave) {
    Drawing d = EveryKind();
    DxfSaveReport report;
    const std::string first = FormatDxf(d, &report);
    AdoptSavedHandles(d, report.handles);
    EXPECT_TRUE(FormatDxf(d) == first) << "an unchanged drawing saved again differs";

    Entity added;
    added.kind = EntityKind::Polyline2D;
    added.handle = d.NewHandle();
    added.geom = PolylineGeom{{{{0, 0, 0}, 0}, {{5, 5, 0}, 0}}, false, 0};
    d.model_space.push_back(added);
    const RawFile before = ReadRaw(first), after = ReadRaw(FormatDxf(d));
    for (const RawObject& o : before.objects) {
        if (!o.handle) continue;
        const auto it = after.byHandle.find(o.handle);
        ASSERT_NE(it, after.byHandle.end()) << o.type << " " << std::hex << o.handle;
        EXPECT_EQ(it->second->type, o.type) << std::hex << o.handle;
    }
    EXPECT_EQ(after.byHandle.size(), before.byHandle.size() + 4) << "the polyline, two vertices and its end";
}

// Names cannot carry escapes, so Japanese names move a Western drawing to Shift-JIS.
TEST(DxfSave, JapaneseNamesChooseShiftJis) {
    TempDir dir;
    Drawing d = EveryKind();
    d.code_page = "ANSI_1252";
    DxfSaveReport report = SaveDxf(d, dir / "names.dxf");
    ASSERT_EQ(report.warnings.size(), 1u);
    // The single warning has to name the code page that was chosen, since the file no longer uses
    // the one the drawing asked for.
    EXPECT_NE(report.warnings[0].find("ANSI_932"), std::string::npos);
    Drawing back;
    EXPECT_EQ(LoadDxf(dir / "names.dxf", back).encoding, "ANSI_932");
    EXPECT_EQ(DescribeAll(back), DescribeAll(d));
    EXPECT_EZDXF_CLEAN(dir / "names.dxf");
}

// Japanese text in a Western drawing would be all escapes, which most programs show as such.
TEST(DxfSave, JapaneseTextChoosesShiftJis) {
    Drawing d = EveryKind(true);
    d.code_page = "ANSI_1252";
    for (Entity& e : d.model_space)
        if (auto* t = std::get_if<TextGeom>(&e.geom)) t->text = "測定点Ａ";
    DxfSaveReport report;
    const std::string text = FormatDxf(d, &report);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("文字列にコードページ"), std::string::npos) << report.warnings[0];
    EXPECT_EQ(text.find("\\U+"), std::string::npos);
    Drawing back;
    EXPECT_EQ(ParseDxf(text, "mem.dxf", back).encoding, "ANSI_932");
    EXPECT_EQ(DescribeAll(back), DescribeAll(d));
}

// What is dropped on save must not shape what is written, or the next save of the file differs:
// a dropped entity's stray byte (read as U+FFFD, which Shift-JIS lacks) kept the Japanese text in
// escapes under the Western code page; an ellipse without an axis widened the extents.
TEST(DxfSave, DroppedEntitiesLeaveNoTraceInTheFile) {
    const struct {
        const char* name;
        std::string entities;
        const char* code_page;
    } cases[] = {
        {"unmodelled", "0\nMYSTERY\n1\n\xc7\n0\nTEXT\n1\n\\U+5927\n", "ANSI_932"},
        {"ellipse", "0\nLWPOLYLINE\n10\n5\n20\n0\n0\nELLIPSE\n", "ANSI_1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n" +
            c.entities + "0\nENDSEC\n0\nEOF\n";
        Drawing d;
        ParseDxf(file, "mem.dxf", d);
        DxfSaveReport report;
        const std::string first = FormatDxf(d, &report);
        EXPECT_EQ(report.losses, 1);
        EXPECT_EQ(first.find("\\U+"), std::string::npos) << "texts are written in a code page that has them";
        Drawing back;
        EXPECT_EQ(ParseDxf(first, "saved.dxf", back).encoding, c.code_page);
        EXPECT_EQ(back.model_space.size(), d.model_space.size() - 1);
        EXPECT_EQ(WithoutHandles(FormatDxf(back)), WithoutHandles(first));
    }
}

// Widths given once in a POLYLINE's head apply to the vertices that give none.
TEST(DxfLoad, PolylineDefaultWidthsReachTheVertices) {
    // The head gives widths 2 and 3. The first vertex has none of its own and takes both; the
    // second sets only its start width, so it becomes 7 and 3. Each width falls back by itself,
    // not as a pair.
    const std::string text = std::string("  0\nSECTION\n  2\nENTITIES\n") +
                             "  0\nPOLYLINE\n 66\n1\n 40\n2\n 41\n3\n"
                             "  0\nVERTEX\n 10\n0\n 20\n0\n  0\nVERTEX\n 10\n5\n 20\n0\n 40\n7\n"
                             "  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
    Drawing d;
    DxfLoadReport r = ParseDxf(text, "mem.dxf", d);
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(d.model_space.size(), 1u);
    const auto& v = std::get<PolylineGeom>(d.model_space[0].geom).vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].start_width, 2);
    EXPECT_EQ(v[0].end_width, 3);
    EXPECT_EQ(v[1].start_width, 7);
    EXPECT_EQ(v[1].end_width, 3);
}

// Model or paper space named by an INSERT would be a layout inside the drawing: such inserts are
// left out and said; an insert of a block without a definition is kept, and either way a second
// round of saving gives the text of the first.
TEST(DxfLoad, InsertsOfLayoutsAreLeftOutAndSaid) {
    const std::string text = std::string("  0\nSECTION\n  2\nENTITIES\n") +
                             "  0\nINSERT\n  2\n*Model_Space\n  0\nINSERT\n  2\n*PAPER_SPACE0\n"
                             "  0\nINSERT\n  2\n\n  2\n$MODEL_SPACE\n  0\nINSERT\n  2\nA\n  0\nENDSEC\n  0\nEOF\n";
    Drawing d;
    const DxfLoadReport r = ParseDxf(text, "mem.dxf", d);
    ASSERT_EQ(d.model_space.size(), 1u);
    EXPECT_EQ(std::get<InsertGeom>(d.model_space[0].geom).block, "A");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("INSERT 図形 3 個は読み込みませんでした"), std::string::npos) << r.warnings[0];
    const std::string first = FormatDxf(d);
    Drawing again;
    ParseDxf(first, "saved.dxf", again);
    EXPECT_EQ(WithoutHandles(FormatDxf(again)), WithoutHandles(first));
}

TEST(DxfSave, MendsReferencesTheTablesLack) {
    Drawing d;
    // The drawing has no layers, linetypes, styles or blocks, so whatever the two entities name
    // has to be added by the writer.
    Entity e;
    e.handle = 0x40;
    e.layer = "NEW";
    e.linetype = "HIDDEN";
    e.geom = InsertGeom{"NOWHERE", {}, {1, 1, 1}, 0};
    e.kind = EntityKind::Insert;
    d.model_space.push_back(e);
    Entity dup = e;  // a repeated handle must not reach the file
    dup.kind = EntityKind::Text;
    dup.geom = TextGeom{"x", {}, {}, 1, 0, 1, 0, 0, "Missing"};
    d.model_space.push_back(dup);
    TempDir dir;
    DxfSaveReport report = SaveDxf(d, dir / "mended.dxf");
    // Both entities use layer NEW and linetype HIDDEN, yet each name is reported once. The
    // repeated handle is replaced without a warning of its own.
    EXPECT_EQ(report.warnings.size(), 4u);  // layer, linetype, style, block
    EXPECT_EZDXF_CLEAN(dir / "mended.dxf");
    Drawing back;
    LoadDxf(dir / "mended.dxf", back);
    ASSERT_EQ(back.model_space.size(), 2u);
    EXPECT_NE(back.model_space[0].handle, back.model_space[1].handle);
    // NOWHERE now exists as a block, so the insert refers to something a reader can find.
    EXPECT_EQ(back.blocks.size(), 1u);
}

TEST(DxfSave, EmptyDrawingIsValidAndInvalidEllipsesAreLeftOut) {
    TempDir dir;
    SaveDxf(Drawing{}, dir / "empty.dxf");

    Drawing d;
    // The first ellipse has a zero axis, the second a zero ratio; neither describes a curve. The
    // third differs from them only in having both, and it is the one written.
    for (EllipseGeom g : {EllipseGeom{{}, {0, 0, 0}, 0.5, 0, 1}, EllipseGeom{{}, {1, 0, 0}, 0, 0, 1},
                          EllipseGeom{{}, {1, 0, 0}, 0.5, 0, 1}}) {
        Entity e;
        e.kind = EntityKind::Ellipse;
        e.geom = g;
        d.model_space.push_back(e);
    }
    DxfSaveReport report = SaveDxf(d, dir / "ellipses.dxf");
    EXPECT_EQ(report.dropped, (std::map<std::string, int>{{"ELLIPSE", 2}}));
    EXPECT_EQ(report.entities, 1);
    EXPECT_EZDXF_CLEAN(dir / "empty.dxf", dir / "ellipses.dxf");
}

TEST(DxfSave, UnmodelledEntitiesAreWrittenBackOnlyWhenSafe) {
    auto other = [](std::string type, std::vector<std::pair<int, std::string>> groups) {
        Entity e;
        e.kind = EntityKind::Other;
        e.geom = OtherGeom{std::move(type), std::move(groups)};
        return e;
    };
    Drawing d;
    d.model_space.push_back(other("MTEXT", {{5, "9A"},
                                            {100, "AcDbEntity"},
                                            {8, "0"},
                                            {100, "AcDbMText"},
                                            {10, "1"},
                                            {20, "2"},
                                            {30, "0"},
                                            {40, "2.5"},
                                            {1, "見出し\\P二行目"}}));
    // An associative hatch points at its boundary objects by handle: not safe to write back.
    d.model_space.push_back(other("HATCH", {{100, "AcDbEntity"}, {100, "AcDbHatch"}, {330, "9F"}}));
    // Data of an R12 file has no subclass structure.
    d.model_space.push_back(other("SOLID", {{8, "0"}, {10, "0"}, {20, "0"}}));
    d.model_space.push_back(other("DIMENSION", {{100, "AcDbEntity"}, {100, "AcDbDimension"}, {2, "*D1"}}));
    d.code_page = "ANSI_1252";
    TempDir dir;
    DxfSaveReport report = SaveDxf(d, dir / "other.dxf");
    EXPECT_EQ(report.written_unmodelled, (std::map<std::string, int>{{"MTEXT", 1}}));
    EXPECT_EQ(report.dropped, (std::map<std::string, int>{{"DIMENSION", 1}, {"HATCH", 1}, {"SOLID", 1}}));
    EXPECT_EZDXF_CLEAN(dir / "other.dxf");
    Drawing back;
    LoadDxf(dir / "other.dxf", back);
    ASSERT_EQ(back.model_space.size(), 1u);
    EXPECT_EQ(Describe(back.model_space[0]).substr(Describe(back.model_space[0]).find(':')),
              Describe(d.model_space[0]).substr(Describe(d.model_space[0]).find(':')));
}

// Lineweights, linetype scales, extended data and the applications it names come back from a
// save; what the saved version cannot hold is said on loading.
TEST(DxfRoundTrip, StylingAndExtendedDataSurviveAndLossesAreSaid) {
    const std::string xdata = "1001\nSITE_EDGES\n1002\n{\n1000\n道路\n1040\n4.5\n1070\n3\n1002\n}\n";
    const std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1021\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nAPPID\n  0\nAPPID\n  5\n12\n  2\nACAD\n 70\n0\n"
        "  0\nAPPID\n  5\n13\n  2\nUNUSED_APP\n 70\n0\n  0\nENDTAB\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  5\n20\n100\nAcDbEntity\n  8\n0\n370\n50\n 48\n2.5\n420\n16711680\n440\n33554559\n"
        "100\nAcDbLine\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n" +
        xdata +
        "  0\nLWPOLYLINE\n  5\n21\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n1\n"
        " 10\n0\n 20\n0\n 10\n5\n 20\n0\n" +
        xdata + "  0\nPOLYLINE\n  5\n22\n100\nAcDbEntity\n  8\n0\n370\n13\n100\nAcDb3dPolyline\n 66\n1\n 70\n8\n" +
        xdata +
        "  0\nVERTEX\n  5\n23\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 70\n32\n"
        "  0\nVERTEX\n  5\n24\n  8\n0\n 10\n1\n 20\n0\n 30\n2\n 70\n32\n  0\nSEQEND\n  5\n25\n  8\n0\n"
        "  0\nMTEXT\n  5\n26\n100\nAcDbEntity\n  8\n0\n 48\n0.5\n100\nAcDbMText\n 10\n1\n 20\n2\n 30\n0\n"
        " 40\n2.5\n  1\nnote\n" +
        xdata + "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nGROUP\n  5\n30\n340\n20\n  0\nENDSEC\n  0\nEOF\n";
    Drawing d;
    const DxfLoadReport r = ParseDxf(text, "styled.dxf", d);
    ASSERT_EQ(d.model_space.size(), 4u);
    const auto said = [&](const char* words) {
        return std::any_of(r.warnings.begin(), r.warnings.end(),
                           [&](const std::string& w) { return w.find(words) != std::string::npos; });
    };
    EXPECT_TRUE(said("トゥルーカラー (グループ 420) 1 個と透過度 (グループ 440) 1 個"))
        << ::testing::PrintToString(r.warnings);
    EXPECT_TRUE(said("グループ辞書にないグループ (GROUP オブジェクト) 1 個は読み込みませんでした"));
    const std::vector<std::pair<int, std::string>> expected = {{1001, "SITE_EDGES"}, {1002, "{"}, {1000, "道路"},
                                                               {1040, "4.5"},        {1070, "3"}, {1002, "}"}};
    for (const Entity& e : d.model_space) EXPECT_EQ(e.xdata, expected) << DxfTypeName(e);
    EXPECT_EQ(d.model_space[0].lineweight, 50);
    EXPECT_EQ(d.model_space[0].linetype_scale, 2.5);
    EXPECT_EQ(d.model_space[2].lineweight, 13);
    EXPECT_EQ(d.model_space[3].linetype_scale, 0.5);

    TempDir dir;
    SaveDxf(d, dir / "styled.dxf");
    Drawing back;
    LoadDxf(dir / "styled.dxf", back);
    ASSERT_EQ(back.model_space.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(DxfTypeName(d.model_space[k]));
        EXPECT_EQ(back.model_space[k].xdata, expected);
        EXPECT_EQ(back.model_space[k].lineweight, d.model_space[k].lineweight);
        EXPECT_EQ(back.model_space[k].linetype_scale, d.model_space[k].linetype_scale);
    }
    std::vector<std::string> apps;
    for (const AppId& a : back.app_ids) apps.push_back(a.name);
    EXPECT_EQ(apps, (std::vector<std::string>{"UNUSED_APP", "SITE_EDGES"}));
    EXPECT_EZDXF_CLEAN(dir / "styled.dxf");
}

// Groups are kept with their names, flags and members; a member that is not a model-space entity
// read is said and left out, and one erased before the save is gone from the saved group.
TEST(DxfRoundTrip, GroupsKeepTheirMembersAndTheirHandles) {
    const std::string line = "100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n";
    const std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n20\n" +
        line + "  0\nLINE\n  5\n21\n" + line + "  0\nLINE\n  5\n22\n 67\n1\n" + line +
        "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
        "  0\nDICTIONARY\n  5\nA\n330\n0\n100\nAcDbDictionary\n  3\nACAD_GROUP\n350\nB\n"
        "  0\nDICTIONARY\n  5\nB\n330\nA\n100\nAcDbDictionary\n  3\nWALLS\n350\n30\n  3\n*A1\n350\n31\n"
        "  0\nGROUP\n  5\n30\n330\nB\n100\nAcDbGroup\n300\nouter walls\n 70\n0\n 71\n1\n340\n20\n340\n22\n"
        "  0\nGROUP\n  5\n31\n330\nB\n100\nAcDbGroup\n300\n\n 70\n1\n 71\n0\n340\n21\n"
        "  0\nENDSEC\n  0\nEOF\n";
    Drawing d;
    const DxfLoadReport r = ParseDxf(text, "groups.dxf", d);
    EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(),
                        "グループ (GROUP オブジェクト) の図形 1 "
                        "個はモデル空間に読み込んだ図形ではないため、グループから外しました"),
              r.warnings.end())
        << ::testing::PrintToString(r.warnings);
    const std::vector<Group> expected = {{"WALLS", "outer walls", false, true, {0x20}, 0x30},
                                         {"*A1", "", true, false, {0x21}, 0x31}};
    EXPECT_EQ(d.groups, expected);

    d.model_space.erase(d.model_space.begin() + 1);  // the unnamed group's one member
    TempDir dir;
    const DxfSaveReport saveReport = SaveDxf(d, dir / "groups.dxf");
    EXPECT_EQ(saveReport.warnings,
              std::vector<std::string>{"グループ \"*A1\" は保存しませんでした: 図形がすべて削除されています"});
    const RawFile saved = ReadRaw(ReadAll(dir / "groups.dxf"));
    const auto has = [&](Handle object, int code, const std::string& value) {
        const auto& groups = saved.byHandle.at(object)->groups;
        return std::find(groups.begin(), groups.end(), std::pair{code, value}) != groups.end();
    };
    EXPECT_TRUE(has(0x30, 340, "20"));
    EXPECT_TRUE(has(0x20, 330, "30"));  // the member names its group among its reactors
    EXPECT_FALSE(saved.byHandle.count(0x31));
    Drawing back;
    LoadDxf(dir / "groups.dxf", back);
    EXPECT_EQ(back.groups, std::vector<Group>{expected[0]});
    EXPECT_EZDXF_CLEAN(dir / "groups.dxf");
}

// ---- bad files ----------------------------------------------------------------------------------

const char* kGoodHead = "  0\nSECTION\n  2\nENTITIES\n";

TEST(DxfLoad, BadFilesNameTheFileAndLineAndLeaveTheDrawingAlone) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"number", std::string(kGoodHead) + "  0\nLINE\n  8\n0\n 10\n1,5\n  0\nENDSEC\n  0\nEOF\n", 10,
         "は数値ではありません"},
        {"group code", std::string(kGoodHead) + "  0\nLINE\nABC\n0\n  0\nENDSEC\n  0\nEOF\n", 7, "グループコード"},
        {"truncated", std::string(kGoodHead) + "  0\nLINE\n 10\n1.0\n 20\n", 9, "の値がないまま"},
        {"no ENDSEC", std::string(kGoodHead) + "  0\nLINE\n 10\n1.0\n", 8, "から始まる ENTITIES セクションの途中で"},
        {"no section", "  0\nLINE\n  0\nEOF\n", 1, "SECTION があるべき所に"},
        {"handle", std::string(kGoodHead) + "  0\nLINE\n  5\nXYZ\n  0\nENDSEC\n  0\nEOF\n", 8,
         "はハンドルではありません"},
        {"infinite", std::string(kGoodHead) + "  0\nLINE\n  8\n0\n 10\ninf\n  0\nENDSEC\n  0\nEOF\n", 10,
         "は数値ではありません"},
        {"nan", std::string(kGoodHead) + "  0\nCIRCLE\n 40\nnan\n  0\nENDSEC\n  0\nEOF\n", 8, "は数値ではありません"},
        {"int overflow", std::string(kGoodHead) + "  0\nLINE\n 62\n3e10\n  0\nENDSEC\n  0\nEOF\n", 8,
         "は数値ではありません"},
        {"int nan", std::string(kGoodHead) + "  0\nLINE\n 62\nnan\n  0\nENDSEC\n  0\nEOF\n", 8, "は数値ではありません"},
        {"beyond double", std::string(kGoodHead) + "  0\nLINE\n 39\n1e400\n  0\nENDSEC\n  0\nEOF\n", 8,
         "は数値ではありません"},
        {"beyond double, negative", std::string(kGoodHead) + "  0\nLINE\n 10\n-1e309\n  0\nENDSEC\n  0\nEOF\n", 8,
         "は数値ではありません"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a", 21), 1, "バイナリ"},
        {"extended data nan", std::string(kGoodHead) + "  0\nLINE\n1001\nAPP\n1040\nnan\n  0\nENDSEC\n  0\nEOF\n", 10,
         "は数値ではありません"},
        // Entities kept as read are written back verbatim: their numbers are checked all the same.
        {"raw int nan", std::string(kGoodHead) + "  0\nHATCH\n100\nAcDbHatch\n 71\nnan\n  0\nENDSEC\n  0\nEOF\n", 10,
         "は数値ではありません"},
        {"raw real inf", std::string(kGoodHead) + "  0\nSPLINE\n100\nAcDbSpline\n 40\ninf\n  0\nENDSEC\n  0\nEOF\n", 10,
         "は数値ではありません"},
        {"raw count nan", std::string(kGoodHead) + "  0\nMTEXT\n 8\n0\n 91\n-nan\n  0\nENDSEC\n  0\nEOF\n", 10,
         "は数値ではありません"},
        {"extended data unnamed", std::string(kGoodHead) + "  0\nLINE\n1001\n\n  0\nENDSEC\n  0\nEOF\n", 8,
         "アプリケーション名のない拡張データ"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = dir / "bad.dxf";
        std::ofstream(file, std::ios::binary) << c.text;
        Drawing d = EveryKind();
        std::vector<std::string> before = DescribeAll(d);
        try {
            LoadDxf(file, d);
            ADD_FAILURE() << "loaded";
        } catch (const DxfFileError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            const std::string place = file.string() + ", " + std::to_string(c.line) + " 行目: ";
            EXPECT_NE(std::string(e.what()).find(place), std::string::npos) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(DescribeAll(d), before);
    }
    Drawing d;
    EXPECT_THROW(LoadDxf(dir / "missing.dxf", d), DxfFileError);
}

// A file is read in blocks and its groups forgotten as the loader passes them: the result must be
// that of the whole text in memory, across block ends, a line longer than a block, CR LF line ends,
// thousands of entities and a last line without its line end.
TEST(DxfLoad, FileReadInBlocksGivesTheDrawingOfTheWholeText) {
    std::string text = std::string(kGoodHead);
    // A single value of 3,145,728 characters.
    const std::string longText(3u << 20, 'x');
    text += "  0\nTEXT\n  5\n10\n  1\n" + longText + "\n 10\n1.5\n";
    for (int i = 0; i < 6000; ++i) {
        const std::string n = std::to_string(i);
        // The handles are decimal digits that the loader reads as hexadecimal: 32 becomes 0x32 and
        // 6031 becomes 0x6031. They stay distinct and above the text's 0x10, so no handle is
        // changed as a repeat.
        text += "  0\nLINE\n  5\n" + std::to_string(0x20 + i) + "\n  8\nL" + std::to_string(i % 7) + "\n 10\n" + n +
                ".25\n 20\n-" + n + "\n 11\n" + n + "e-3\n";
    }
    text += "  0\nENDSEC\n  0\nEOF";
    std::string crlf;
    // The file gets CR LF while the text in memory keeps LF, so equal drawings also show that the
    // carriage returns do not end up in values.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    TempDir dir;
    std::ofstream(dir / "big.dxf", std::ios::binary) << crlf;
    Drawing fromMemory, fromFile;
    ParseDxf(text, "mem.dxf", fromMemory);
    LoadDxf(dir / "big.dxf", fromFile);
    ASSERT_EQ(fromFile.model_space.size(), 6001u);
    EXPECT_EQ(std::get<TextGeom>(fromFile.model_space[0].geom).text, longText);
    // The last line was written as 5999e-3. Comparing with a long double constant asks for its
    // full precision, not just that of a double.
    EXPECT_EQ(std::get<LineGeom>(fromFile.model_space[6000].geom).end.x, 5999e-3L);
    EXPECT_EQ(DescribeAll(fromFile), DescribeAll(fromMemory));
}

TEST(DxfLoad, RepeatedHandlesAndUnknownLayersAreMended) {
    std::string text = std::string(kGoodHead) +
                       "  0\nLINE\n  5\n2A\n  8\nWALL\n 10\n0\n 11\n1\n"
                       "  0\nLINE\n  5\n2A\n  8\nWALL\n 10\n0\n 11\n2\n  0\nENDSEC\n  0\nEOF\n";
    Drawing d;
    DxfLoadReport r = ParseDxf(text, "mem.dxf", d);
    ASSERT_EQ(d.model_space.size(), 2u);
    EXPECT_EQ(d.model_space[0].handle, 0x2Au);
    // The first line keeps its handle, and the second gets a fresh one above it. The order in the
    // file decides which of them stays as it was.
    EXPECT_GT(d.model_space[1].handle, 0x2Au);
    // WALL is named twice but added once, beside layer 0, which has to exist even if nothing uses
    // it.
    EXPECT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[0].name, "0");
    EXPECT_EQ(r.warnings.size(), 2u);
}

TEST(DxfLoad, PaperSpaceAndAttributesAreReportedNotLoaded) {
    std::string text = std::string(kGoodHead) +
                       "  0\nLINE\n 67\n1\n 10\n0\n"
                       "  0\nINSERT\n  2\nB\n 66\n1\n  0\nATTRIB\n  1\nv\n  0\nSEQEND\n"
                       "  0\nPOLYLINE\n 70\n64\n  0\nVERTEX\n 10\n1\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
    Drawing d;
    DxfLoadReport r = ParseDxf(text, "mem.dxf", d);
    // The line carries 67=1, which places it in paper space. The SEQEND records only end a
    // sequence and appear in no count.
    EXPECT_EQ(r.skipped, (std::map<std::string, int>{{"ATTRIB", 1}, {"LINE", 1}}));
    ASSERT_EQ(d.model_space.size(), 2u);
    EXPECT_EQ(d.model_space[0].kind, EntityKind::Insert);
    EXPECT_EQ(DxfTypeName(d.model_space[1]), "POLYLINE");  // a polyface mesh, kept raw
    EXPECT_EQ(d.model_space[1].kind, EntityKind::Other);
    EXPECT_EQ(r.kept_unmodelled, (std::map<std::string, int>{{"POLYLINE", 1}}));
}

// ---- atomic save --------------------------------------------------------------------------------

TEST(DxfSave, AFailedSaveLeavesTheOldFileAndNoLeftovers) {
    TempDir dir;
    fs::path file = dir / "plan.dxf";
    SaveDxf(EveryKind(), file);
    std::string good = ReadAll(file);
    SaveDxf(EveryKind(), file);  // replacing works and leaves nothing beside it
    // A single entry shows that no temporary file remains after two saves.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A directory under the target name makes the last step, putting the new file in place,
    // impossible.
    fs::create_directory(dir / "taken.dxf");  // the target cannot be replaced
    try {
        SaveDxf(EveryKind(), dir / "taken.dxf");
        ADD_FAILURE() << "saved over a directory";
    } catch (const DxfFileError& e) {
        EXPECT_NE(std::string(e.what()).find("taken.dxf"), std::string::npos);
    }
    EXPECT_THROW(SaveDxf(EveryKind(), dir / "no" / "such" / "dir.dxf"), DxfFileError);
    // Two entries: the plan and the directory created above. Neither failed save may have left a
    // partial file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    EXPECT_EQ(ReadAll(file), good);
}

// A save killed before its rename leaves its temporary file: the next save of the same file
// removes such files of our naming once they lie untouched, and nothing else. A save stopped by
// SIGTERM removes its own at once.
TEST(DxfSave, TemporariesOfKilledSavesAreRemoved) {
    TempDir dir;
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(dir / name) << "partial";
        if (old) fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    make(".plan.dxf.Ab12Cd", true);   // ours, stale: removed
    make(".plan.dxf.Zz99zz", false);  // ours, but maybe being written right now: kept
    make(".plan.dxf.Ab12Cd7", true);  // not our naming: kept
    make(".other.dxf.Ab12Cd", true);  // another file's: kept
    make("notes.txt", true);
    SaveDxf(EveryKind(), dir / "plan.dxf");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{".other.dxf.Ab12Cd", ".plan.dxf.Ab12Cd7", ".plan.dxf.Zz99zz", "notes.txt",
                                           "plan.dxf"}));

    // A child saves a large drawing and is stopped by SIGTERM while its temporary file exists.
    Drawing big;
    for (int i = 0; i < 400000; ++i) big.model_space.push_back(EveryKind().model_space.front());
    for (int attempt = 0; attempt < 5; ++attempt) {
        const fs::path stopped = dir / "stopped" / "plan.dxf";
        fs::remove_all(stopped.parent_path());
        fs::create_directories(stopped.parent_path());
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                SaveDxf(big, stopped);
            } catch (...) {
            }
            ::_exit(0);
        }
        bool seen = false;
        for (int k = 0; k < 20000 && !seen; ++k) {
            for (const auto& e : fs::directory_iterator(stopped.parent_path()))
                seen = seen || e.path().filename().string().rfind(".plan.dxf.", 0) == 0;
            if (!seen) ::usleep(200);
        }
        if (seen) ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)) continue;  // it finished first
        // The signal may also come after the rename, when the whole new file is there.
        for (const auto& e : fs::directory_iterator(stopped.parent_path()))
            EXPECT_EQ(e.path().filename(), "plan.dxf") << "left behind";
        return;
    }
    GTEST_SKIP() << "the save always finished before the signal";
}

// What is no drawing file is refused at once with a reason: a pipe would block for ever, a
// folder read as an empty file, and a file name ending in a slash cannot be saved to.
TEST(DxfFiles, PipesFoldersAndBinaryBytesGiveClearMessages) {
    TempDir dir;
    const fs::path fifo = dir / "pipe.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Drawing d = EveryKind();
    const Drawing before = d;
    struct Case {
        fs::path file;
        const char* says;
    };
    for (const Case& c : {Case{fifo, "通常のファイルではありません"}, Case{dir.path(), "フォルダです"}}) {
        try {
            LoadDxf(c.file, d);
            ADD_FAILURE() << c.file;
        } catch (const DxfFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(d == before);
    // Bytes of a binary file are quoted escaped, never sent to the terminal as they are.
    try {
        ParseDxf("0\nSECTION\n2\nENTITIES\n\x1b[2J\xff\x01\nLINE\n", "bin.dxf", d);
        ADD_FAILURE() << "binary accepted";
    } catch (const DxfFileError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find('\x1b'), std::string::npos) << what;
        EXPECT_EQ(what.find('\xff'), std::string::npos) << what;
    }
    try {
        SaveDxf(d, (dir.path() / "sub").string() + "/");
        ADD_FAILURE() << "saved to a name ending in a slash";
    } catch (const DxfFileError& e) {
        EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace velsorn::cad
