// velsorn sky-maps on a small generated city block, the whole command in process: the drawing it
// writes, entity for entity, and the figures on its maps against those velsorn sky lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "bench/city_block.h"
#include "cad/dxf_io.h"

namespace velsorn {
namespace {

namespace fs = std::filesystem;

// Sixteen buildings (cells of 75 m); the points stand on street crossings, one on a raised plane.
constexpr int kBuildings = 16;
constexpr const char* kPoints = "75000,75000,P1\n150000,150000,P2,4\n225000,75000,P3\n";

class SkyMapsCommand : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velsorn_sky_maps_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        drawing = (dir / "city.dxf").string();
        points = (dir / "points.csv").string();
        ASSERT_TRUE(city_block::WriteDxf(drawing, kBuildings));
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
        return RunCommand(args, c);
    }
    std::string SkyMaps(const std::string& result, const std::string& method) {
        EXPECT_EQ(Run({"sky-maps", drawing, "-o", result, "--points-file", points, "--at", "0,-100000", "--tables",
                       "--method", method, "--select", "layer=BUILDING"}),
                  0)
            << err.str();
        std::ifstream in(result, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string drawing, points;
    std::ostringstream out, err;
};

// The entities of a drawing file by layer and kind: how many, and a hash of their group pairs in
// file order without handles and owners (those follow whatever else the file holds).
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
    ASSERT_EQ(rows.size(), 4u) << out.str();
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
        ASSERT_EQ(shown.size(), 3u);
        for (int r = 1; r <= 3; ++r) {
            ASSERT_GT(rows[r].size(), static_cast<std::size_t>(column));
            EXPECT_EQ(shown[r - 1], rows[r][column]) << "point " << r;
        }
    }
}

}  // namespace
}  // namespace velsorn
