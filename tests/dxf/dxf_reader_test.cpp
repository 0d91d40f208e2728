// Tests of the DXF reader: the state machine's edge cases on small hand-written files, damaged and
// unusual files, text decoding by version and code page, and the sample drawings.
#include "dxf/dxf_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <utility>

#include "tests/samples_dir.h"

namespace velsorn::dxf {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

std::string Join(const Pairs& pairs, const char* eol = "\n") {
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + eol + value + eol;
    return s;
}

Pairs Section(const std::string& name, const Pairs& body) {
    Pairs p{{0, "SECTION"}, {2, name}};
    p.insert(p.end(), body.begin(), body.end());
    p.push_back({0, "ENDSEC"});
    return p;
}

// Takes the left side by value and appends to that copy, so sections can be chained without
// changing the operands. It sits in this namespace because the operands are standard types, whose
// own namespace would not lead the compiler to it.
Pairs operator+(Pairs a, const Pairs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With no code page given, the variable is left out altogether instead of being written with an
// empty value. That is how the decoding test gets a file that names none.
Pairs Header(const std::string& version, const std::string& codePage = "") {
    Pairs body{{9, "$ACADVER"}, {1, version}};
    if (!codePage.empty()) body = body + Pairs{{9, "$DWGCODEPAGE"}, {3, codePage}};
    return Section("HEADER", body);
}

// The entries must bring their own {0, "LAYER"} pairs. The count in group 70 is 2 whatever the
// entries are, so tests that pass a single layer also show that the reader does not depend on it.
Pairs LayerTable(const Pairs& entries) {
    return Section("TABLES", Pairs{{0, "TABLE"}, {2, "LAYER"}, {70, "2"}} + entries + Pairs{{0, "ENDTAB"}});
}

const Pairs kEof{{0, "EOF"}};

// Each read goes through a real file and fills the members below, which live as long as one test.
// A test that reads several times thus also checks that the results of the read before are gone.
class DxfReaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& content, const std::string& name = "t.dxf") {
        // ctest runs test cases as parallel processes: each one writes its own file.
        std::string path = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_" + name;
        // The temporary stream closes the file at the end of this statement, before the reader
        // opens it. A second write under the same name replaces the content.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    bool read(const std::string& content, const DxfReadHooks& hooks = {}) {
        return ReadDxfFile(write(content), lists, version, error, hooks);
    }
    bool read(const Pairs& pairs, const DxfReadHooks& hooks = {}) { return read(Join(pairs), hooks); }

    // Keeps the order of the list, so the comparisons check where a layer was added as well as its
    // name.
    std::vector<std::string> layerNames() const {
        std::vector<std::string> names;
        for (const TLayer& l : lists.DxfLayers) names.push_back(l.Name);
        return names;
    }

    DxfLists lists;
    std::string version, error;
};

// A layer is made when an entity without a colour of its own has to look one up. The first LINE
// makes WALL and the CIRCLE finds it again. RED and PTS are not made, since their entities need no
// lookup.
TEST_F(DxfReaderTest, WithoutLayerTableLayerZeroAndLayersMadeOnDemand) {
    ASSERT_TRUE(read(Header("AC1015") +
                     Section("ENTITIES",
                             {
                                 {0, "LINE"},
                                 {8, "WALL"},
                                 {10, "0"},
                                 {20, "0"},
                                 {11, "1"},
                                 {21, "0"},
                                 {0, "LINE"},
                                 {8, "RED"},
                                 {62, "1"},  // own colour: no layer needed
                                 {0, "CIRCLE"},
                                 {8, "WALL"},
                                 {40, "2"},  // WALL is made only once
                                 {0, "POINT"},
                                 {8, "PTS"},
                                 {10, "1"},  // points never resolve a colour
                             }) +
                     kEof));
    EXPECT_EQ(layerNames(), (std::vector<std::string>{"0", "WALL"}));
    for (const TLayer& l : lists.DxfLayers) {
        // A layer the file does not define gets colour 7 and a continuous line type, and is
        // visible.
        EXPECT_EQ(l.color, 7);
        EXPECT_EQ(l.ltype, "CONTINUOUS");
        EXPECT_TRUE(l.visible);
    }
    ASSERT_EQ(lists.DxfLines.size(), 2u);
    EXPECT_EQ(lists.DxfLines[0].color, 7);
    EXPECT_EQ(lists.DxfLines[1].color, 1);
    EXPECT_EQ(lists.DxfCircles.at(0).color, 7);
    EXPECT_EQ(version, "AC1015");
    EXPECT_EQ(error, "");
}

TEST_F(DxfReaderTest, ColourByLayerFromTheLayerTable) {
    ASSERT_TRUE(read(Header("AC1015") +
                     LayerTable({{0, "LAYER"},
                                 {2, "0"},
                                 {70, "0"},
                                 {62, "7"},
                                 {6, "Continuous"},
                                 {0, "LAYER"},
                                 {2, "Site"},
                                 {70, "4"},
                                 {62, "-3"},
                                 {6, "dashed"}}) +
                     Section("ENTITIES", {{0, "LINE"},
                                          {8, "Site"},
                                          {0, "LINE"},
                                          {8, "Site"},
                                          {62, "1"},
                                          {0, "ARC"},
                                          {8, "site"},
                                          {50, "30"},
                                          {51, "90.5"}}) +
                     kEof));
    // The ARC's "site" differs from "Site" in case, so it is not found and is appended as a new
    // layer with colour 7.
    EXPECT_EQ(layerNames(), (std::vector<std::string>{"0", "Site", "site"}));  // names match exactly
    EXPECT_EQ(lists.DxfLayers[1].color, -3);
    EXPECT_EQ(lists.DxfLayers[1].code70, 4);
    // Line type names are turned into capitals, unlike layer names, which keep their case.
    EXPECT_EQ(lists.DxfLayers[1].ltype, "DASHED");
    // The layer's negative colour is passed on to the entity with its sign. The second LINE's own
    // colour takes precedence.
    EXPECT_EQ(lists.DxfLines[0].color, -3);
    EXPECT_EQ(lists.DxfLines[1].color, 1);
    EXPECT_EQ(lists.DxfArcs[0].color, 7);
    EXPECT_EQ(lists.DxfArcs[0].st, 30.0);
    EXPECT_EQ(lists.DxfArcs[0].ed, 90.5);
}

TEST_F(DxfReaderTest, DxfLayerColorFindsFirstOrAppends) {
    lists.DxfLayers.resize(2);
    // With two layers of the same name the first one decides, so "A" gives 3 and not 5.
    lists.DxfLayers[0].Name = lists.DxfLayers[1].Name = "A";
    lists.DxfLayers[0].color = 3;
    lists.DxfLayers[1].color = 5;
    EXPECT_EQ(lists.DxfLayerColor("A"), 3);
    EXPECT_EQ(lists.DxfLayerColor("B"), 7);
    ASSERT_EQ(lists.DxfLayers.size(), 3u);
    EXPECT_EQ(lists.DxfLayers[2].Name, "B");
    // The first call for "B" appended the layer. This one must find it, so the list stays at
    // three.
    EXPECT_EQ(lists.DxfLayerColor("B"), 7);
    EXPECT_EQ(lists.DxfLayers.size(), 3u);
}

TEST_F(DxfReaderTest, TextsEmptyDroppedChunksJoined) {
    ASSERT_TRUE(read(Header("AC1015") +
                     Section("ENTITIES",
                             {
                                 {0, "TEXT"},  {8, "N"},      {10, "1"},     {20, "2"},        {40, "2.5"}, {1, ""},
                                 {0, "MTEXT"}, {8, "N"},      {3, "first "}, {3, "second "},   {1, "last"}, {71, "5"},
                                 {0, "TEXT"},  {8, "N"},      {1, "plain"},  {72, "1"},        {11, "4"},   {21, "5"},
                                 {73, "2"},    {0, "ATTRIB"}, {8, "N"},      {1, "tag value"}, {73, "0"},   {74, "3"},
                             }) +
                     kEof));
    // Four text entities give three records, because the TEXT with an empty string is dropped.
    ASSERT_EQ(lists.DxfTexts.size(), 3u);
    // The group 3 chunks come first in file order and the group 1 text ends the string. The blanks
    // at the chunk ends are kept, or the words would run together.
    EXPECT_EQ(lists.DxfTexts[0].str, "first second last");
    EXPECT_TRUE(lists.DxfTexts[0].mtflag);
    EXPECT_EQ(lists.DxfTexts[0].code71, 5);
    EXPECT_EQ(lists.DxfTexts[1].str, "plain");
    EXPECT_FALSE(lists.DxfTexts[1].mtflag);
    // The file gives no group 41 here, so this is the default of 1.
    EXPECT_EQ(lists.DxfTexts[1].code41, 1.0);
    EXPECT_EQ(lists.DxfTexts[1].pt11.y, 5.0L);
    EXPECT_EQ(lists.DxfTexts[1].code73, 2);
    // The ATTRIB carries 73 = 0 and 74 = 3, and the field for the vertical justification must
    // receive the 3. For the TEXT above it comes from group 73.
    EXPECT_EQ(lists.DxfTexts[2].code73, 3);  // the attribute's vertical justification is group 74
}

// The word POINT also appears as a layer name here, to show that a point is recognised by its
// entity type and not by a group 8 value.
TEST_F(DxfReaderTest, PointsOnlyFromPointEntities) {
    ASSERT_TRUE(
        read(Header("AC1015") + LayerTable({{0, "LAYER"}, {2, "POINT"}, {62, "2"}}) +
             Section("BLOCKS", {{0, "BLOCK"},
                                {8, "0"},
                                {2, "B"},
                                {10, "0"},
                                {0, "POINT"},
                                {8, "POINT"},
                                {10, "7"},
                                {20, "8"},
                                {0, "ENDBLK"}}) +
             Section("ENTITIES", {{0, "LINE"}, {8, "POINT"}, {0, "POINT"}, {8, "P"}, {10, "1"}, {20, "2"}, {30, "3"}}) +
             kEof));
    // The point inside the block goes into the same list as the one in the drawing, in file order.
    // The LINE on layer POINT adds none.
    ASSERT_EQ(lists.DxfPoints.size(), 2u);
    EXPECT_EQ(lists.DxfPoints[0].layer, "POINT");
    EXPECT_EQ(lists.DxfPoints[1].layer, "P");
    EXPECT_EQ(lists.DxfPoints[1].pt, (TAcadPoint{1, 2, 3}));
    // The LINE has no colour of its own and takes 2 from the layer table.
    EXPECT_EQ(lists.DxfLines[0].color, 2);
}

TEST_F(DxfReaderTest, BlockContentsAndInserts) {
    ASSERT_TRUE(read(Header("AC1015") +
                     Section("BLOCKS",
                             {
                                 {0, "BLOCK"},
                                 {8, "0"},
                                 {2, "DOOR"},
                                 {10, "1"},
                                 {20, "2"},
                                 {30, "0"},
                                 {0, "LINE"},
                                 {8, "0"},
                                 {10, "0"},
                                 {11, "1"},
                                 {0, "INSERT"},
                                 {2, "OTHER"},
                                 {8, "0"},
                                 {0, "3DFACE"},
                                 {8, "0"},
                                 {10, "0"},
                                 {0, "LWPOLYLINE"},
                                 {8, "0"},
                                 {90, "2"},
                                 {10, "0"},
                                 {20, "0"},
                                 {10, "1"},
                                 {20, "1"},
                                 {0, "ENDBLK"},
                                 // A block named like a section must not open that section.
                                 {0, "BLOCK"},
                                 {8, "0"},
                                 {2, "ENTITIES"},
                                 {0, "INSERT"},
                                 {2, "DOOR"},
                                 {8, "0"},
                                 {0, "ENDBLK"},
                                 {0, "BLOCK"},
                                 {2, "EMPTY"},
                                 {0, "ENDBLK"},
                             }) +
                     Section("ENTITIES",
                             {
                                 {0, "INSERT"}, {2, "DOOR"},   {8, "A"}, {10, "5"}, {20, "6"}, {50, "45"},
                                 {0, "INSERT"}, {2, "DOOR"},   {8, "A"}, {41, "2"}, {42, "3"}, {43, "4"},
                                 {66, "1"},     {0, "3DFACE"}, {8, "F"}, {10, "0"}, {11, "1"}, {12, "1"},
                                 {22, "1"},     {0, "3DFACE"}, {8, "F"}, {13, "0"}, {23, "1"}, {33, "2"},
                             }) +
                     kEof));
    // A block without contents is still listed, so the count is three.
    ASSERT_EQ(lists.DxfBlocks.size(), 3u);
    EXPECT_EQ(lists.DxfBlocks[0].name, "DOOR");
    EXPECT_EQ(lists.DxfBlocks[0].base, (TAcadPoint{1, 2, 0}));
    ASSERT_EQ(lists.DxfBlockLines.size(), 1u);
    // Entities of a block go into lists of their own and carry the block's name, which is the link
    // back to their definition.
    EXPECT_EQ(lists.DxfBlockLines[0].bname, "DOOR");
    ASSERT_EQ(lists.DxfBlockPolylines.size(), 1u);
    EXPECT_EQ(lists.DxfBlockPolylines[0].bname, "DOOR");
    EXPECT_EQ(lists.DxfBlockVertices.size(), 2u);
    EXPECT_TRUE(lists.DxfLines.empty());
    // The two vertices of the block's LWPOLYLINE must not turn up among those of the drawing.
    EXPECT_TRUE(lists.DxfVertices.empty());

    ASSERT_EQ(lists.DxfInserts.size(), 2u);  // none of the block definitions' references
    EXPECT_EQ(lists.DxfInserts[0].name, "DOOR");
    EXPECT_EQ(lists.DxfInserts[0].base, (TAcadPoint{5, 6, 0}));
    // Scale factors missing from the file default to 1. A default of 0 would collapse the inserted
    // block to a point.
    EXPECT_EQ(lists.DxfInserts[0].scale, (TAcadPoint{1, 1, 1}));
    EXPECT_EQ(lists.DxfInserts[0].rotate, 45.0);
    EXPECT_EQ(lists.DxfInserts[1].scale, (TAcadPoint{2, 3, 4}));
    EXPECT_EQ(lists.DxfInserts[1].code66, 1);
    // The 3DFACE inside DOOR is not listed, so both faces here come from the ENTITIES section.
    ASSERT_EQ(lists.DxfFaces.size(), 2u);
    // The count follows the highest corner given, not how many were given. Groups 10 to 12 make 3,
    // while the second face has corner 13 alone and still gets 4.
    EXPECT_EQ(lists.DxfFaces[0].count, 3);
    EXPECT_EQ(lists.DxfFaces[1].count, 4);
    // Groups 13, 23 and 33 are x, y and z of the fourth corner.
    EXPECT_EQ(lists.DxfFaces[1].pt[3], (TAcadPoint{0, 1, 2}));
}

TEST_F(DxfReaderTest, PolylinesOfBothKindsShareOneList) {
    ASSERT_TRUE(
        read(Header("AC1009") +
             Section("ENTITIES",
                     {
                         {0, "LWPOLYLINE"}, {8, "B"},        {90, "3"},     {70, "1"},   {38, "2.5"}, {39, "3"},
                         {10, "0"},         {20, "0"},       {10, "10"},    {20, "0"},   {42, "0.5"}, {10, "10"},
                         {20, "5"},         {0, "POLYLINE"}, {8, "B"},      {66, "1"},   {10, "99"},  {20, "99"},
                         {30, "4"},         {70, "1"},       {0, "VERTEX"}, {8, "B"},    {10, "1"},   {20, "2"},
                         {30, "4"},         {70, "0"},       {0, "VERTEX"}, {8, "B"},    {10, "3"},   {20, "4"},
                         {42, "-1"},        {0, "SEQEND"},   {8, "B"},      {0, "LINE"}, {8, "B"},
                     }) +
             kEof));
    ASSERT_EQ(lists.DxfPolylines.size(), 2u);
    // Polylines of both kinds are numbered from 0 in file order, and each vertex carries the
    // number of its polyline. An LWPOLYLINE and a POLYLINE must therefore draw from the same
    // counter.
    EXPECT_EQ(lists.DxfPolylines[0].ihand, 0);
    EXPECT_EQ(lists.DxfPolylines[0].code70, 1);
    // The elevation from group 38 stays with the polyline. The vertices of the LWPOLYLINE below
    // keep z = 0.
    EXPECT_EQ(lists.DxfPolylines[0].Koudo, 2.5);
    EXPECT_EQ(lists.DxfPolylines[0].atsumi, 3.0);
    EXPECT_EQ(lists.DxfPolylines[0].color, 7);
    EXPECT_EQ(lists.DxfPolylines[1].ihand, 1);
    EXPECT_EQ(lists.DxfPolylines[1].color, 7);
    struct V {
        int ihand;
        TAcadPoint p;
        double bulge;
    };
    // In an LWPOLYLINE each group 10 starts a new vertex and a later group 42 belongs to the
    // vertex before it, so 0.5 goes to (10,0). The point (99,99) of the POLYLINE record itself is
    // not a vertex.
    const std::vector<V> expected{
        {0, {0, 0, 0}, 0}, {0, {10, 0, 0}, 0.5}, {0, {10, 5, 0}, 0}, {1, {1, 2, 4}, 0}, {1, {3, 4, 0}, -1}};
    ASSERT_EQ(lists.DxfVertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lists.DxfVertices[i].ihand, expected[i].ihand) << i;
        EXPECT_EQ(lists.DxfVertices[i].code10, expected[i].p) << i;
        EXPECT_EQ(lists.DxfVertices[i].code42, expected[i].bulge) << i;
    }
    // The LINE after SEQEND must be read as an ordinary entity again, not as part of the polyline.
    EXPECT_EQ(lists.DxfLines.size(), 1u);
}

TEST_F(DxfReaderTest, RecordsTakeTheirGroups) {
    ASSERT_TRUE(read(
        Header("AC1015") +
        Section("TABLES", {{0, "TABLE"},
                           {2, "VIEW"},
                           {0, "VIEW"},
                           {2, "V1"},
                           {10, "3"},
                           {20, "4"},
                           {40, "10"},
                           {41, "20"},
                           {70, "1"},
                           {0, "ENDTAB"}}) +
        Section(
            "ENTITIES",
            {
                {0, "LINE"},   {8, "L"},  {6, "hidden"}, {62, "3"}, {10, "1"},    {20, "2"},  {30, "3"},
                {11, "4"},     {21, "5"}, {31, "6"},     {39, "2"}, {210, "0"},   {220, "1"}, {230, "0"},
                {0, "CIRCLE"}, {8, "L"},  {10, "1"},     {20, "1"}, {40, "0.25"}, {67, "1"},  {0, "ELLIPSE"},
                {8, "L"},      {10, "1"}, {11, "2"},     {21, "0"}, {40, "0.5"},  {41, "0"},  {42, "6.283185307179586"},
            }) +
        kEof));
    ASSERT_EQ(lists.DxfViews.size(), 1u);
    EXPECT_EQ(lists.DxfViews[0].name, "V1");
    // The view gives no group 30, so z stays 0. Group 40 is its height and 41 its width.
    EXPECT_EQ(lists.DxfViews[0].center, (TAcadPoint{3, 4, 0}));
    EXPECT_EQ(lists.DxfViews[0].height, 10.0);
    EXPECT_EQ(lists.DxfViews[0].width, 20.0);
    EXPECT_EQ(lists.DxfViews[0].code70, 1);
    const TAcadLineBlk& line = lists.DxfLines.at(0);
    EXPECT_EQ(line.ltype, "HIDDEN");
    EXPECT_EQ(line.color, 3);
    EXPECT_EQ(line.st, (TAcadPoint{1, 2, 3}));
    EXPECT_EQ(line.ed, (TAcadPoint{4, 5, 6}));
    EXPECT_EQ(line.atsumi, 2.0);
    // Groups 210, 220 and 230 are x, y and z of one vector. The CIRCLE below gives none and gets
    // the default (0,0,1).
    EXPECT_EQ(line.code210, (TAcadPoint{0, 1, 0}));
    EXPECT_EQ(lists.DxfCircles.at(0).hankei, 0.25);
    EXPECT_EQ(lists.DxfCircles.at(0).code67, 1);
    EXPECT_EQ(lists.DxfCircles.at(0).code210, (TAcadPoint{0, 0, 1}));
    const TEllipseBlk& ellipse = lists.DxfEllipses.at(0);
    // Group 31 is missing, so z is 0.
    EXPECT_EQ(ellipse.endpoint, (TAcadPoint{2, 0, 0}));
    EXPECT_EQ(ellipse.henpei, 0.5);
    EXPECT_EQ(ellipse.owari, 6.283185307179586);
}

TEST_F(DxfReaderTest, CoordinatesKeepExtendedPrecision) {
    ASSERT_TRUE(read(Header("AC1015") + Section("ENTITIES", {{0, "LINE"}, {10, "0.1"}, {39, "0.1"}}) + kEof));
    EXPECT_EQ(lists.DxfLines[0].st.x, 0.1L);
    // Guards against a detour through double: 0.1 rounded to double and widened again is not the
    // long double nearest to 0.1, where long double is the wider type.
    EXPECT_NE(lists.DxfLines[0].st.x, static_cast<long double>(0.1));
    // The thickness, by contrast, equals the double 0.1, so it does not keep the extra digits of
    // the coordinates.
    EXPECT_EQ(lists.DxfLines[0].atsumi, 0.1);
}

// Text decoding by version: older files use their code page (Shift-JIS when they name none),
// AC1021 and later are UTF-8.
TEST_F(DxfReaderTest, TextDecodingByVersionAndCodePage) {
    const std::string kenSjis = "\x8C\x9A\x95\xA8";  // 建物 in Shift-JIS
    const std::string kenUtf8 = "\xE5\xBB\xBA\xE7\x89\xA9";
    struct Case {
        std::string version, codePage, layer, text, expectLayer, expectText;
    };
    // An unknown page name is treated like a missing one, as Shift-JIS. From AC1021 on the named
    // page is ignored, "\U+5EFA" stays as written, and a bad byte becomes U+FFFD. In AC1015 the
    // same kind of escape is decoded.
    const std::vector<Case> cases{
        {"AC1018", "", kenSjis, kenSjis, kenUtf8, kenUtf8},
        {"AC1018", "ANSI_932", kenSjis, kenSjis, kenUtf8, kenUtf8},
        {"AC1015", "ANSI_1252", "Caf\xE9", "\\U+5EFA\\U+7269 x", "Caf\xC3\xA9", kenUtf8 + " x"},
        {"AC1009", "ansi_1251", "\xC4\xEE\xEC", "a", "\xD0\x94\xD0\xBE\xD0\xBC", "a"},
        {"AC1015", "NO_SUCH_PAGE", kenSjis, "a", kenUtf8, "a"},
        {"AC1021", "ANSI_932", kenUtf8, kenUtf8, kenUtf8, kenUtf8},
        {"AC1024", "ANSI_1252", kenUtf8, "\\U+5EFA", kenUtf8, "\\U+5EFA"},
        {"AC1032", "", "bad\xFF", kenUtf8, "bad\xEF\xBF\xBD", kenUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version + " " + c.codePage);
        ASSERT_TRUE(
            read(Header(c.version, c.codePage) + Section("ENTITIES", {{0, "TEXT"}, {8, c.layer}, {1, c.text}}) + kEof));
        EXPECT_EQ(version, c.version);
        // All cases read into the same lists, so a count of one also shows that each read starts
        // by emptying them.
        ASSERT_EQ(lists.DxfTexts.size(), 1u);
        EXPECT_EQ(lists.DxfTexts[0].layer, c.expectLayer);
        EXPECT_EQ(lists.DxfTexts[0].str, c.expectText);
        // The text has no colour, so its layer was made during the read and stands last. The name
        // in the layer list must be decoded the same way as the one in the text record.
        EXPECT_EQ(lists.DxfLayers.back().Name, c.expectLayer);
    }
}

TEST_F(DxfReaderTest, MultiByteCharacterSplitAcrossChunks) {
    // 250-byte chunks may cut a Shift-JIS character in two; the text is decoded after joining.
    ASSERT_TRUE(read(Header("AC1015", "ANSI_932") +
                     Section("ENTITIES", {{0, "MTEXT"},
                                          {3, "a\x8C"},
                                          {1,
                                           "\x9A"
                                           "b"}}) +
                     kEof));
    // 8C and 9A together are one character. Decoding the chunks one by one would find a lead byte
    // without its trail in the first and give replacement characters.
    EXPECT_EQ(lists.DxfTexts.at(0).str,
              "a\xE5\xBB\xBA"
              "b");
}

TEST_F(DxfReaderTest, BadNumberStopsWithBothLineNumbers) {
    std::vector<std::pair<std::string, std::string>> shown;
    DxfReadHooks hooks;
    hooks.message = [&](std::string_view caption, std::string_view text) {
        // The views are copied into strings because the test looks at them after the callback has
        // returned.
        shown.emplace_back(std::string(caption), std::string(text));
    };
    // Pairs: 1 SECTION, 2 ENTITIES, 3 LINE, 4 layer, 5 the bad x: lines 9 and 10.
    EXPECT_FALSE(
        read(Pairs{{0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {8, "A"}, {10, "abc"}, {0, "LINE"}, {0, "ENDSEC"}} +
                 kEof,
             hooks));
    // The error text holds the line and content of the code, then of the value, without blanks.
    // The message shown to the user has the same parts with blanks around the separators.
    EXPECT_EQ(error, "9:10/10:abc");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "DxfReport");
    EXPECT_EQ(shown[0].second, "9 : 10 / 10 : abc");
    EXPECT_EQ(lists.DxfCircles.size(), 1u);  // what was read stays
    EXPECT_TRUE(lists.DxfLines.empty());
    // The read stops inside the CIRCLE, so its layer A is not added.
    EXPECT_EQ(layerNames(), (std::vector<std::string>{"0"}));
}

TEST_F(DxfReaderTest, FailuresTable) {
    struct Case {
        std::string name, content, error;
    };
    const std::string head = Join(Pairs{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "A"}});  // 8 lines
    const std::vector<Case> cases{
        {"code is no number", head + "x\n1\n", "9:x/10:1"},
        {"real under an integer group", head + "62\n1.5\n", "9:62/10:1.5"},
        {"number with junk", head + "10\n1.5m\n", "9:10/10:1.5m"},
        {"not finite", head + "10\nnan\n", "9:10/10:nan"},
        {"bad layer colour", Join(LayerTable({{0, "LAYER"}, {2, "A"}, {62, "red"}})), "15:62/16:red"},
        {"ends inside a pair", head + "0\n", "9:0/10:"},
        {"ends inside a pair, CR LF", "0\r\nSECTION\r\n2\r\nENTITIES\r\n 10\r\n", "5: 10/6:"},
        {"binary file", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "1:AutoCAD Binary DXF/2:\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read(c.content));
        // Just the start of the error is compared, so the expected text may be shorter than what
        // the reader quotes.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        // Even after a failed read the caller finds at least one layer.
        EXPECT_FALSE(lists.DxfLayers.empty());
    }
}

TEST_F(DxfReaderTest, ToleratesLineEndsBomBlanksAndLongLines) {
    const std::string longText(3 << 20, 'x');  // longer than one read block
    const Pairs pairs = Header("AC1015") + Section("ENTITIES", {{0, "TEXT"}, {1, longText}, {0, "LINE"}, {10, "2"}});
    struct Case {
        std::string name, content;
    };
    std::string blanks = Join(pairs);
    // Moving on by 3 lands on the "0" of the new text, still ahead of its final line end. That
    // line end can then open the next match. The new text does not match itself, so the loop ends.
    // The very first code has no line end before it and stays without blanks.
    for (std::size_t at = 0; (at = blanks.find("\n0\n", at)) != std::string::npos; at += 3)
        blanks.replace(at, 3, "\n  0  \n");
    // The EOF marker may be missing if nothing but blank lines follows the last pair. Once the
    // marker has been read, what comes after it is not parsed, so junk there is no error.
    const std::vector<Case> cases{
        {"LF", Join(pairs) + "0\nEOF\n"},
        {"CR LF", Join(pairs, "\r\n") + "0\r\nEOF\r\n"},
        {"BOM", "\xEF\xBB\xBF" + Join(pairs) + "0\nEOF"},
        {"blanks around codes", blanks},
        {"no EOF, trailing blank lines", Join(pairs) + "\n\n  \n"},
        {"no final line end", Join(pairs) + "0\nEOF"},
        {"garbage after EOF", Join(pairs) + "0\nEOF\n\x1a\x1a junk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(read(c.content)) << error;
        EXPECT_EQ(version, "AC1015");
        ASSERT_EQ(lists.DxfTexts.size(), 1u);
        // Comparing the lengths keeps a failure from printing two texts of 3 MiB.
        EXPECT_EQ(lists.DxfTexts[0].str.size(), longText.size());
        ASSERT_EQ(lists.DxfLines.size(), 1u);
        EXPECT_EQ(lists.DxfLines[0].st.x, 2.0L);
    }
}

TEST_F(DxfReaderTest, DenserFileThanTheReservationAssumes) {
    // Lists are reserved from the file size; entities packed tighter than that must all still arrive.
    std::string content = "0\nSECTION\n2\nENTITIES\n";
    const int count = 40000;
    // Each entity takes at most 16 bytes here: 2 for the code 0, 5 for LINE, 3 for the code 10 and
    // up to 6 for the number with its line end.
    for (int i = 0; i < count; ++i) content += "0\nLINE\n10\n" + std::to_string(i) + "\n";
    ASSERT_TRUE(read(content + "0\nENDSEC\n0\nEOF\n"));
    ASSERT_EQ(lists.DxfLines.size(), static_cast<std::size_t>(count));
    // The x value equals the index, so a record lost, doubled or moved before one of these places
    // would show.
    for (int i : {0, 4095, 4096, count / 2, count - 1}) EXPECT_EQ(lists.DxfLines[i].st.x, i);
}

TEST_F(DxfReaderTest, LongBadLineIsQuotedShort) {
    EXPECT_FALSE(read("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n" + std::string(100000, '9') + "z\n"));
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(error.substr(0, 8), "7:10/8:9");
}

TEST_F(DxfReaderTest, MissingFileGivesLayerZeroAndNoError) {
    // Leftovers of an earlier read are put in on purpose: they must be gone even though there is
    // no file to read.
    lists.DxfLines.emplace_back();
    version = "old";
    // A missing file counts as success with an empty drawing that has layer "0". This differs from
    // a path that exists but cannot be read, which the next test covers.
    EXPECT_TRUE(ReadDxfFile(::testing::TempDir() + "/no/such.dxf", lists, version, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(version, "");
    EXPECT_TRUE(lists.DxfLines.empty());
    EXPECT_EQ(layerNames(), (std::vector<std::string>{"0"}));
}

TEST_F(DxfReaderTest, UnreadableFileIsBusy) {
    // The owner window decides only whether the message is shown. The result and the error are the
    // same in both rounds.
    for (bool owner : {false, true}) {
        std::vector<std::string> shown;
        DxfReadHooks hooks;
        hooks.hasOwnerWindow = owner;
        hooks.message = [&](std::string_view caption, std::string_view text) {
            shown.push_back(std::string(caption) + "|" + std::string(text));
        };
        // A directory exists but does not deliver any content, so it stands in for a file that
        // cannot be read.
        EXPECT_FALSE(ReadDxfFile(::testing::TempDir(), lists, version, error, hooks));  // a directory
        EXPECT_EQ(error, "busy");
        EXPECT_EQ(shown,
                  owner ? std::vector<std::string>{"DxfRead|DXFファイルは使用中です．"} : std::vector<std::string>{});
        EXPECT_EQ(layerNames(), (std::vector<std::string>{"0"}));
    }
}

TEST_F(DxfReaderTest, FileGrowingWhileReadIsBusy) {
    // Another program appends while the reader is part-way through: the progress callback stands in
    // for the moment the writer gets its turn.
    Pairs entities;
    for (int i = 0; i < 3000; ++i) entities = entities + Pairs{{0, "LINE"}, {8, "A"}, {10, std::to_string(i)}};
    const std::string path = write(Join(Header("AC1015") + Section("ENTITIES", entities) + kEof), "growing.dxf");
    bool appended = false;
    DxfReadHooks hooks;
    hooks.progress = [&](int position, int) {
        // Appends once, at step 10 of 50, when the reader has begun but is not yet at the end.
        // Without the flag, a repeated call at this position would append again.
        if (position == 10 && !appended) {
            // The stream is closed at the end of the statement, so the new bytes are in the file
            // before the callback returns to the reader.
            std::ofstream(path, std::ios::app) << "0\nLINE\n";
            appended = true;
        }
    };
    EXPECT_FALSE(ReadDxfFile(path, lists, version, error, hooks));
    // Without this check a reader that skipped step 10 would leave the file unchanged, and the
    // cause of the failure would be hard to see.
    EXPECT_TRUE(appended);
    EXPECT_EQ(error, "busy");
    // As with a bad number, the entities read so far stay in the lists despite the failure.
    EXPECT_FALSE(lists.DxfLines.empty());
}

TEST_F(DxfReaderTest, ProgressRunsFromZeroToAtMostFiftyAndBack) {
    Pairs entities;
    // The file has to be large enough for the reader to report many separate steps.
    for (int i = 0; i < 2000; ++i) entities = entities + Pairs{{0, "POINT"}, {10, "1"}};
    std::vector<int> positions;
    DxfReadHooks hooks;
    hooks.progress = [&](int position, int maximum) {
        EXPECT_EQ(maximum, 50);
        positions.push_back(position);
    };
    ASSERT_TRUE(read(Section("ENTITIES", entities) + kEof, hooks));
    ASSERT_GE(positions.size(), 3u);
    EXPECT_EQ(positions.front(), 0);
    // The last call sets the bar back to 0, so the highest position is the last but one.
    EXPECT_EQ(positions.back(), 0);
    // Between the two zeros the positions run 1, 2, 3 and so on, so each equals its index: no step
    // is skipped, repeated or taken back.
    for (std::size_t i = 1; i + 1 < positions.size(); ++i) EXPECT_EQ(positions[i], static_cast<int>(i));
    EXPECT_LE(positions[positions.size() - 2], 50);
    EXPECT_GE(positions[positions.size() - 2], 40);  // the bar fills up on the way
}

// Every sample drawing reads without an error and lists what its inventory says, per layer and kind.
TEST(DxfSamples, ReadWithTheInventoryCounts) {
    const std::string dir = SamplesDir().string();
    ASSERT_FALSE(dir.empty()) << "sample drawings not found";
    std::ifstream in(dir + "/CONTENTS.json");
    ASSERT_TRUE(in);
    std::stringstream json;
    json << in.rdbuf();
    const std::string text = json.str();

    // The inventory is flat enough for two patterns: a file's block, then its "layer/KIND": n entries.
    const std::regex fileRe(
        "\"([^\"]+\\.dxf)\"\\s*:\\s*\\{\\s*\"version\"\\s*:\\s*\"([^\"]+)\"\\s*,\\s*\"entities\"\\s*:\\s*\\{([^}]*)"
        "\\}");
    // The layer part is greedy and the kind cannot contain a slash, so the last slash separates
    // them: "A/B/LINE": 3 gives layer "A/B" and kind LINE. The pattern for files above takes the
    // entries up to the first closing brace, so a brace in a layer name would cut them short.
    const std::regex countRe("\"([^\"]+)/([A-Z0-9_]+)\"\\s*:\\s*(\\d+)");
    int files = 0;
    // The default-constructed iterator marks the end for this loop and for the inner one. The text
    // and the pattern must outlive the iterators, which refer to them and do not copy them.
    for (std::sregex_iterator f(text.begin(), text.end(), fileRe), end; f != end; ++f, ++files) {
        const std::string name = (*f)[1], expectedVersion = (*f)[2], body = (*f)[3];
        SCOPED_TRACE(name);
        DxfLists lists;
        std::string version, error;
        ASSERT_TRUE(ReadDxfFile(std::string(dir) + "/" + name, lists, version, error)) << error;
        EXPECT_EQ(version, expectedVersion);

        std::map<std::string, int> expected, found;
        for (std::sregex_iterator c(body.begin(), body.end(), countRe); c != end; ++c) {
            std::string kind = (*c)[2];
            // The reader keeps both kinds of polyline in one list, and MTEXT and ATTRIB with TEXT.
            // The kinds are merged here and their counts added, so 2 LWPOLYLINE and 3 POLYLINE on
            // a layer expect 5.
            if (kind == "LWPOLYLINE" || kind == "POLYLINE") kind = "POLYLINE";
            if (kind == "MTEXT" || kind == "ATTRIB") kind = "TEXT";
            static const std::vector<std::string> listed{"LINE",   "CIRCLE", "ARC",     "POLYLINE", "TEXT",
                                                         "INSERT", "3DFACE", "ELLIPSE", "POINT"};
            // Kinds for which the reader has no list compared here are left out, since they could
            // not be found below.
            if (std::find(listed.begin(), listed.end(), kind) != listed.end())
                expected[(*c)[1].str() + "/" + kind] += std::stoi((*c)[3]);
        }
        // Works for each of the lists because their records all have a layer field.
        auto count = [&](const auto& list, const std::string& kind) {
            for (const auto& e : list) ++found[e.layer + "/" + kind];
        };
        count(lists.DxfLines, "LINE");
        count(lists.DxfCircles, "CIRCLE");
        count(lists.DxfArcs, "ARC");
        count(lists.DxfPolylines, "POLYLINE");
        count(lists.DxfTexts, "TEXT");
        count(lists.DxfInserts, "INSERT");
        count(lists.DxfFaces, "3DFACE");
        count(lists.DxfEllipses, "ELLIPSE");
        count(lists.DxfPoints, "POINT");
        // The maps are compared whole, so an entity on the wrong layer fails twice over: one count
        // is too low and another too high or unexpected.
        EXPECT_EQ(found, expected);

        // Every polyline has vertices, all pointing back at it.
        std::map<int, int> vertices;
        for (const TLwpEle& v : lists.DxfVertices) ++vertices[v.ihand];
        // Looking up a number without vertices yields 0, which fails the check for at least two.
        for (const TLwpBlk& p : lists.DxfPolylines) EXPECT_GE(vertices[p.ihand], 2) << p.ihand;
    }
    // Without this count the test would pass without checking anything if the pattern no longer
    // matched the inventory.
    EXPECT_EQ(files, 5);
}

}  // namespace
}  // namespace velsorn::dxf
