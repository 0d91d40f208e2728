// velsorn sky-maps on a small city block, the whole command in process: the drawing it
// writes, entity for entity, and the figures on its maps against those velsorn sky lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "cad/dxf_io.h"

namespace velsorn {
namespace {

namespace fs = std::filesystem;

// A small city block of its own, 120 m square: boxes, an L, a U with a set-back tier on it, a
// slab with a tower, an octagon; plans in mm, counter-clockwise.
struct Tier {
    std::vector<std::pair<int, int>> ring;
    int elevation, thickness;
};
const Tier kCity[] = {
    {{{5000, 5000}, {30000, 5000}, {30000, 25000}, {5000, 25000}}, 0, 31000},
    {{{45000, 6000}, {75000, 6000}, {75000, 16000}, {56000, 16000}, {56000, 34000}, {45000, 34000}}, 0, 18000},
    {{{88000, 4000},
      {116000, 4000},
      {116000, 36000},
      {106000, 36000},
      {106000, 18000},
      {98000, 18000},
      {98000, 36000},
      {88000, 36000}},
     0,
     24000},
    {{{91000, 7000}, {113000, 7000}, {113000, 15000}, {91000, 15000}}, 24000, 21000},
    {{{6000, 46000}, {34000, 46000}, {34000, 72000}, {6000, 72000}}, 0, 12000},
    {{{12000, 52000}, {24000, 52000}, {24000, 64000}, {12000, 64000}}, 12000, 40000},
    {{{62000, 44000},
      {71000, 47700},
      {74700, 56700},
      {71000, 65700},
      {62000, 69400},
      {53000, 65700},
      {49300, 56700},
      {53000, 47700}},
     0,
     57000},
    {{{86000, 48000}, {114000, 48000}, {114000, 58000}, {86000, 58000}}, 0, 9000},
    {{{8000, 86000}, {36000, 86000}, {36000, 116000}, {8000, 116000}}, 0, 27000},
    {{{48000, 88000}, {78000, 88000}, {78000, 112000}, {48000, 112000}}, 0, 15000},
    {{{90000, 84000}, {112000, 84000}, {112000, 114000}, {90000, 114000}}, 0, 36000},
};
// The points stand in the streets, one on a raised plane and one in the middle of the block.
constexpr const char* kPoints = "40000,40000,P1\n80000,80000,P2,4\n60000,80000,P3\n82000,42000,P4\n";
constexpr int kPointCount = 4;

bool WriteCity(const std::string& path) {
    std::ofstream f(path);
    f << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
         "70\n1\n0\nLAYER\n2\nBUILDING\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    int handle = 0x100;
    for (const Tier& t : kCity) {
        f << "0\nLWPOLYLINE\n5\n"
          << std::hex << handle++ << std::dec << "\n100\nAcDbEntity\n8\nBUILDING\n"
          << "100\nAcDbPolyline\n90\n"
          << t.ring.size() << "\n70\n1\n38\n"
          << t.elevation << "\n39\n"
          << t.thickness << "\n";
        for (const auto& [x, y] : t.ring) f << "10\n" << x << "\n20\n" << y << "\n";
    }
    f << "0\nENDSEC\n0\nEOF\n";
    return static_cast<bool>(f.flush());
}

class SkyMapsCommand : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velsorn_sky_maps_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        drawing = (dir / "city.dxf").string();
        points = (dir / "points.csv").string();
        ASSERT_TRUE(WriteCity(drawing));
        std::ofstream(points) << kPoints;
    }
    void TearDown() override { fs::remove_all(dir); }

    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        CommandContext c;
        c.out = &out;
        c.err = &err;
        c.paths = AppPaths::ForThisProcess(nullptr);
        // The picture and the book as they would be painted: their sheets kept to be looked at.
        c.export_picture = [this](const cad::Drawing&, const PictureSheet& sheet, const std::string&,
                                  std::vector<std::string>&) -> std::optional<std::string> {
            sheets.push_back(sheet);
            return std::nullopt;
        };
        c.export_sky_book = [this](const cad::Drawing&, const SkyMapBook& book,
                                   const std::string&) -> std::optional<std::string> {
            sheets.push_back(book.sheet);
            return std::nullopt;
        };
        return RunCommand(args, c);
    }
    std::string SkyMaps(const std::string& result, const std::string& method) {
        EXPECT_EQ(Run({"sky-maps", drawing, "-o", result, "--points-file", points, "--at", "0,-60000", "--tables",
                       "--method", method, "--select", "layer=BUILDING"}),
                  0)
            << err.str();
        std::ifstream in(result, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string drawing, points;
    std::ostringstream out, err;
    std::vector<PictureSheet> sheets;
};

// The entities of a drawing file by layer and kind: how many, and a hash of their group pairs in
// file order without handles and owners (those follow whatever else the file holds) and without
// extended data.
struct Group {
    int count = 0;
    std::uint64_t hash = 14695981039346656037ull;
};
std::map<std::string, Group> EntityDigest(const std::string& dxf) {
    std::istringstream in(dxf);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);)
        pairs.emplace_back(code.substr(code.find_first_not_of(' ')), value);
    std::map<std::string, Group> digest;
    bool entities = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first == "2" && i > 0 && pairs[i - 1].second == "SECTION")
            entities = pairs[i].second == "ENTITIES";
        if (pairs[i].first == "0" && pairs[i].second == "ENDSEC") entities = false;
        if (!entities || pairs[i].first != "0") continue;
        std::size_t end = i + 1;
        std::string layer, body;
        for (; end < pairs.size() && pairs[end].first != "0"; ++end) {
            const std::string& code = pairs[end].first;
            if (code == "5" || code == "330" || code == "102") continue;
            // Extended data (the conditions record the sheet reads) is no part of what is drawn.
            if (code.size() == 4 && code >= "1000") continue;
            if (code == "8") layer = pairs[end].second;
            body += code + "=" + pairs[end].second + ";";
        }
        Group& g = digest[layer + " " + pairs[i].second];
        ++g.count;
        for (const char ch : body + "|") g.hash = (g.hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    }
    return digest;
}

// The drawing as the command wrote it before its maps shared one measurement per point and drew
// without the intermediate copies: every entity the same, to the last digit.
TEST_F(SkyMapsCommand, DrawsTheSameEntitiesAsItAlwaysHas) {
    struct Expected {
        const char* group;
        int count;
        std::uint64_t hash;
    };
    const Expected expected[] = {
#include "sky_maps_command_golden.inc"
    };
    const std::map<std::string, Group> digest = EntityDigest(SkyMaps((dir / "maps.dxf").string(), "fit"));
    std::ostringstream actual;
    for (const auto& [group, g] : digest)
        actual << "{\"" << group << "\", " << g.count << ", 0x" << std::hex << g.hash << std::dec << "ull},\n";
    ASSERT_EQ(digest.size(), std::size(expected)) << actual.str();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.group);
        const auto it = digest.find(e.group);
        ASSERT_NE(it, digest.end()) << actual.str();
        EXPECT_EQ(it->second.count, e.count);
        EXPECT_EQ(it->second.hash, e.hash);
    }
}

// --paper and --dpi size the PNG or SVG picture as for the other commands; the PDF book, which
// takes its paper page by page, refuses them rather than ignoring them.
TEST_F(SkyMapsCommand, PaperAndResolutionSizeThePictureAndAreRefusedForTheBook) {
    const std::vector<std::string> base = {"sky-maps",      drawing,         "-o",   (dir / "m.dxf").string(),
                                           "--points-file", points,          "--at", "0,-60000",
                                           "--select",      "layer=BUILDING"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = base;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    ASSERT_EQ(Run(with({"--picture", (dir / "m.png").string(), "--paper", "A4", "--dpi", "100"})), 0) << err.str();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].paper, "A4");
    EXPECT_EQ(sheets[0].dpi, 100);
    // The picture's sheet states the maps' conditions, not a shadow diagram's.
    const auto labelled = [&](const std::string& label) {
        return std::any_of(sheets[0].conditions.begin(), sheets[0].conditions.end(),
                           [&](const auto& row) { return row.first == label; });
    };
    EXPECT_TRUE(labelled("測定面の高さ"));
    EXPECT_FALSE(labelled("季節"));
    EXPECT_FALSE(labelled("計算条件"));
    EXPECT_EQ(Run(with({"--picture", (dir / "m.png").string(), "--dpi", "5000"})), 2);
    EXPECT_NE(err.str().find("600 dpi"), std::string::npos) << err.str();
    EXPECT_EQ(Run(with({"--picture", (dir / "m.pdf").string(), "--paper", "A4"})), 2);
    EXPECT_NE(err.str().find("PDF book"), std::string::npos) << err.str();
    EXPECT_EQ(sheets.size(), 1u) << "nothing painted for a refused run";
}

// The factor written under each map is the one velsorn sky lists for that point and method.
TEST_F(SkyMapsCommand, MapFiguresAreTheListedOnes) {
    ASSERT_EQ(Run({"sky", drawing, "--points-file", points, "--select", "layer=BUILDING"}), 0) << err.str();
    std::vector<std::vector<std::string>> rows;
    std::istringstream list(out.str());
    for (std::string line; std::getline(list, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), kPointCount + 1u) << out.str();
    for (const auto& [method, column] : {std::pair{"plan", 5}, {"fit", 6}}) {
        SCOPED_TRACE(method);
        const std::string file = (dir / (std::string(method) + ".dxf")).string();
        SkyMaps(file, method);
        cad::Drawing d;
        cad::LoadDxf(file, d);
        std::vector<std::string> shown;
        const std::string prefix = "天空率 = ";
        for (const cad::Entity& e : d.model_space)
            if (const auto* t = std::get_if<cad::TextGeom>(&e.geom); t && t->text.rfind(prefix, 0) == 0)
                shown.push_back(t->text.substr(prefix.size(), t->text.find('%') - prefix.size()));
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(kPointCount));
        for (int r = 1; r <= kPointCount; ++r) {
            ASSERT_GT(rows[r].size(), static_cast<std::size_t>(column));
            EXPECT_EQ(shown[r - 1], rows[r][column]) << "point " << r;
        }
    }
}

}  // namespace
}  // namespace velsorn
