// Hostile level files, made by hand: each loads or is refused with its one clear line, a
// refused one leaves the level that was loaded before, no body ends up with a number that is
// not finite, and nothing outside the working folder's "data/" is read or written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/levellimits.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "platform/png/png_codec.h"
#include "scene_test_support.h"
#include "support/hostile_level_texts.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CPhysicsTask;

using hostilelevels::BareBodies;
using hostilelevels::Body;
using hostilelevels::Circle;
using hostilelevels::CircleBodies;
using hostilelevels::AttributesAtLimit;
using hostilelevels::Drawing;
using hostilelevels::ElementsAtLimit;
using hostilelevels::Gfx;
using hostilelevels::HugePolygon;
using hostilelevels::Level;
using hostilelevels::BlankLines;
using hostilelevels::Blanks;
using hostilelevels::IndentedLines;
using hostilelevels::LongCdata;
using hostilelevels::LongComment;
using hostilelevels::LongName;
using hostilelevels::LongRope;
using hostilelevels::LongText;
using hostilelevels::ManyAttributes;
using hostilelevels::ManyBodies;
using hostilelevels::ManyElements;
using hostilelevels::OldPolygon;
using hostilelevels::Padded;
using hostilelevels::PointsAtLimit;
using hostilelevels::Rope;
using hostilelevels::Shape;
using hostilelevels::TextAtLimit;

std::string FarCoordinates()
{
    const std::string box = Shape(2, "<Vertices><Vertex x=\"-1e30\" y=\"-1\"/><Vertex x=\"1e30\" y=\"-1\"/>"
                                     "<Vertex x=\"1e30\" y=\"1\"/><Vertex x=\"-1e30\" y=\"1\"/></Vertices>");
    return Level("<WallPins><WallPin><Position x=\"1e30\" y=\"-1e30\"/><Radius>1e30</Radius></WallPin></WallPins>",
                 Body("1e30", "1e30", Circle(1.0f)) + Body("0", "0", box) + Body("2", "2", Circle(1e30f)));
}

std::string DeepXml(int depth)
{
    std::string text = "<Level version=\"1.8.0\">";
    for (int i = 0; i < depth; ++i)
        text += "<World>";
    for (int i = 0; i < depth; ++i)
        text += "</World>";
    return text + "</Level>\n";
}

// Picture names that leave "data/" (a picture lies next to the working folder's "data/").
std::string EscapingNames()
{
    const std::string outside = std::filesystem::absolute("outside.png").string();
    return Level("<Background><BackgroundFile>" + outside + "</BackgroundFile></Background>"
                 "<WallPins><WallPin gfx_file=\"data/../outside.png\"><Position x=\"1\" y=\"1\"/>"
                 "<Radius>0.25</Radius></WallPin></WallPins>"
                 "<Collectables><Collectable gfx_file=\"../outside.png\"><Position x=\"2\" y=\"2\"/>"
                 "<Radius>1</Radius></Collectable></Collectables>",
                 Body("4", "0", Circle(1.0f), Gfx("thing", "data/gfx/../../outside.png")));
}

// A level file of the small level whose "PindleLevel" chunk claims the length.
std::vector<uint8_t> LevelPngClaiming(uint32_t claim)
{
    const std::string text = Level("", "");
    EXPECT_TRUE(pindle::WriteLevelPng("claim.png", text, std::vector<uint8_t>(256 * 192 * 4, 128)));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(platform::png::LoadFile("claim.png", bytes), 0u);
    size_t at = 8;
    while (at + 8 <= bytes.size() && std::string(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8) != "tEXt")
        at += 12 + ((size_t(bytes[at]) << 24) | (size_t(bytes[at + 1]) << 16) | (size_t(bytes[at + 2]) << 8) | bytes[at + 3]);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(claim >> (24 - 8 * i));
    return bytes;
}

std::set<std::string> FolderEntries()
{
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        entries.insert(entry.path().filename().string());
    return entries;
}

class HostileLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("data");
        std::filesystem::copy(scenetest::GameFolder() / "data/gfx", "data/gfx",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy_file("data/gfx/the_ball.png", "outside.png");
        task.reset(new CPhysicsTask);
    }

    void TearDown() override
    {
        task.reset();
        pindle::StopAllSlowDrawers();
        pindle::CGlobalOptions::Destroy();
    }

    std::string Saved()
    {
        vosk::CXmlNode* root = task->SaveLevelToXml();
        const std::string text = scenetest::XmlText(root);
        vosk::CXmlNode::FreeNode(root);
        return text;
    }

    std::vector<std::string> Problems() const
    {
        std::vector<std::string> lines;
        for (const auto& line : log.listener.lines)
            if (line.second >= vosk::LOG_WARNING)
                lines.push_back(line.first);
        return lines;
    }

    scenetest::CGameFiles files;  // first: the working folder
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    std::unique_ptr<CPhysicsTask> task;
};

// Each case is a test of its own, so that the heavy ones (100,000 bodies, a million
// vertices) run side by side under ctest.
enum EReader
{
    kLevelFile,  // the level loader (LoadLevel)
    kLevelPng,   // the level PNG reader (LoadLevelFromPng), the tree then loaded
};

// What a level read made before it ended, at most: a read that stops at a limit stops early.
struct Made
{
    size_t elements, attributes, textBytes;
};
const Made kAny{SIZE_MAX, SIZE_MAX, SIZE_MAX};
const Made kNothing{0, 0, 0};
// The level element alone, with its version (the reading stopped at the first element in it):
// its name and the attribute's name and value are 17 bytes of text.
const Made kLevelOnly{1, 1, 17};
// The same with text up to the limit.
const Made kLevelOnlyAndText{1, 1, pindle::kMaxLevelTextBytes};

struct HostileCase
{
    const char* name;  // the test's name
    const char* what;
    EReader reader;
    std::function<std::string()> bytes;
    bool loads;
    std::vector<std::string> lines;  // the problem lines, each a part of one line
    size_t bodies;                   // bodies with a bridge after a load (the ball included); 0: any
    Made most;                       // what reading the file as a level file made, at most
};

// Elements of no meaning with 16 attributes each (the most the common start tag has).
std::string ManyAttributeLists(int count)
{
    std::string notes;
    for (int i = 0; i < count; ++i) {
        notes += "<Note";
        for (char c = 'a'; c < 'a' + 16; ++c)
            notes += std::string(" ") + c + "=\"1\"";
        notes += "/>\n";
    }
    return Level("<Notes>" + notes + "</Notes>", "");
}

// A level file carrying the text.
std::function<std::string()> PngOf(const std::string& text)
{
    return [text] {
        EXPECT_TRUE(pindle::WriteLevelPng("text.png", text, std::vector<uint8_t>(256 * 192 * 4, 128)));
        std::ifstream in("text.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove("text.png");
        return bytes;
    };
}

std::function<std::string()> PngClaiming(uint32_t claim)
{
    return [claim] {
        const std::vector<uint8_t> bytes = LevelPngClaiming(claim);
        return std::string(bytes.begin(), bytes.end());
    };
}

// Pins that hold nothing, past the limit of pins.
std::string ManyPins(int count)
{
    std::string pins;
    for (int i = 0; i < count; ++i)
        pins += "<UserPin><Position x=\"1\" y=\"1\"/></UserPin>\n";
    return Level("<UserPins>" + pins + "</UserPins>", "");
}

const HostileCase kHostileCases[] = {
    // What the world cannot hold is refused as it is read, with the limit named: a file larger
    // than any level is not read at all, a smaller one stops at its first element too many.
    {"ManyBodies", "100,000 bodies", kLevelFile, [] { return ManyBodies(100000); }, false,
     {"is larger than 17825792 bytes, more than any level; nothing was read"}, 0, kNothing},
    {"ManyBareBodies", "100,000 bodies in a small file", kLevelFile, [] { return BareBodies(100000); }, false,
     {"has more than 512 bodies, the most the world holds; nothing was read"}, 0, {600, 20, 3000}},
    {"HugePolygon", "a polygon of 1,000,000 vertices", kLevelFile, [] { return HugePolygon(1000000); }, false,
     {"is larger than 17825792 bytes"}, 0, kNothing},
    {"HugeBarePolygon", "a polygon of 1,000,000 vertices in a small file", kLevelFile,
     [] { return HugePolygon(1000000, true); }, false,
     {"has a polygon Shape of more than 8 vertices, the most a polygon holds; nothing was read"}, 0, {50, 20, 600}},
    {"HugeOldPolygon", "an old level's polygon of 1,000,000 vertices", kLevelFile, [] { return OldPolygon(1000000); },
     false, {"is larger than 17825792 bytes"}, 0, kNothing},
    {"HugeBareOldPolygon", "an old level's polygon of 1,000,000 vertices in a small file", kLevelFile,
     [] { return OldPolygon(1000000, true); }, false,
     {"has a polygon of more than 1024 vertices, the most an old level's polygon may have; nothing was read"}, 0,
     {1100, 20, 6500}},
    {"HundredMegabytes", "a file of 100 MB", kLevelFile, [] { return Padded(100u * 1024u * 1024u); }, false,
     {"is larger than 17825792 bytes"}, 0, kNothing},
    {"SeventeenMegabytes", "a level text just over 16 MiB", kLevelFile, [] { return Padded(17u * 1024u * 1024u); },
     false, {"is too long; nothing was read"}, 0, kNothing},
    {"ManyPins", "513 user pins", kLevelFile, [] { return ManyPins(513); }, false,
     {"has more than 512 pins, the most a level may have; nothing was read"}, 0, {1100, 1100, 14000}},
    // Files under every other limit that cost seconds to read in full: each read stops at its
    // first element, attribute list or text too many.
    {"ManyElements", "249,000 elements of no meaning", kLevelFile, [] { return ManyElements(249000); }, false,
     {"has more than 65536 elements, the most a level file may have; nothing was read"}, 0,
     {pindle::kMaxLevelElements, 20, 330000}},
    {"MillionAttributes", "one element of 1,000,000 attributes", kLevelFile, [] { return ManyAttributes(1000000); },
     false, {"has more than 65536 attributes, the most a level file may have; nothing was read"}, 0, kLevelOnly},
    {"ManyAttributeLists", "5,000 elements of 16 attributes", kLevelFile, [] { return ManyAttributeLists(5000); },
     false, {"has more than 65536 attributes"}, 0, {4200, pindle::kMaxLevelAttributes, 152000}},
    {"MillionPoints", "a drawing of 1,000,000 points", kLevelFile, [] { return Drawing(1000000); }, false,
     {"has more than 4194304 bytes of text, the most a level file may have; nothing was read"}, 0, {10, 11, 200}},
    {"LongText", "a text of 16,000,000 bytes", kLevelFile, [] { return LongText(16000000); }, false,
     {"has more than 4194304 bytes of text"}, 0, {2, 1, 21}},
    // Text the level does not keep counts all the same: a section or comment of 16 MB stops
    // the reading at the limit, before the bulk of it is counted (a section's line feeds
    // count as they are passed), and so do 16 MB of blank lines, of blanks between two tags,
    // of one element's name, or of a text's indentation.
    {"LongCdata", "16,000,000 bytes in one CDATA section", kLevelFile, [] { return LongCdata(16000000); }, false,
     {"has more than 4194304 bytes of text"}, 0, kLevelOnlyAndText},
    {"LongComment", "a comment of 16,000,000 bytes", kLevelFile, [] { return LongComment(16000000); }, false,
     {"has more than 4194304 bytes of text"}, 0, kLevelOnly},
    {"BlankLines", "16,000,000 blank lines", kLevelFile, [] { return BlankLines(16000000); }, false,
     {"has more than 4194304 bytes of text"}, 0, kLevelOnlyAndText},
    {"Blanks", "16,000,000 blanks between two tags", kLevelFile, [] { return Blanks(16000000); }, false,
     {"has more than 4194304 bytes of text"}, 0, kLevelOnly},
    {"LongName", "an element name of 16,000,000 bytes", kLevelFile, [] { return LongName(16000000); }, false,
     {"has more than 4194304 bytes of text"}, 0, kLevelOnly},
    {"IndentedLines", "16,000,000 bytes of indented lines", kLevelFile, [] { return IndentedLines(16000000); },
     false, {"has more than 4194304 bytes of text"}, 0, {2, 1, pindle::kMaxLevelTextBytes}},
    // At each of those limits the file loads; one more is refused, the reading having made no
    // more than the limit.
    {"ElementsAtTheLimit", "elements up to the limit", kLevelFile, [] { return ElementsAtLimit(); }, true,
     {"ignored 1 unknown level element(s), the first \"Notes\""}, 1, kAny},
    {"ElementsPastTheLimit", "one element more", kLevelFile,
     [] { return ElementsAtLimit(1); }, false,
     {"has more than 65536 elements"}, 0, {pindle::kMaxLevelElements, 20, 330000}},
    {"AttributesAtTheLimit", "attributes up to the limit", kLevelFile, [] { return AttributesAtLimit(); }, true,
     {"ignored 1 unknown level element(s), the first \"Note\""}, 1, kAny},
    {"AttributesPastTheLimit", "one attribute more", kLevelFile,
     [] { return AttributesAtLimit(1); }, false,
     {"has more than 65536 attributes"}, 0, {20, pindle::kMaxLevelAttributes, 710000}},
    {"PointsAtTheLimit", "a drawing of 65,536 points", kLevelFile, [] { return PointsAtLimit(); },
     true, {}, 1, kAny},
    {"PointsPastTheLimit", "a drawing of 65,537 points", kLevelFile,
     [] { return PointsAtLimit(1); }, false,
     {"has more than 65536 points in its drawings and ropes, the most a level may have; nothing was read"}, 0,
     {10, 11, 200}},
    {"TextAtTheLimit", "text up to the limit", kLevelFile, [] { return TextAtLimit(); }, true,
     {"ignored 1 unknown level element(s), the first \"Note\""}, 1, kAny},
    {"TextPastTheLimit", "one byte of text more", kLevelFile,
     [] { return TextAtLimit(1); }, false, {"has more than 4194304 bytes of text"},
     0, {20, 20, pindle::kMaxLevelTextBytes}},
    {"FarCoordinates", "coordinates of 1e30", kLevelFile, FarCoordinates, true,
     {"a Body whose mass is not finite was left out"}, 3, kAny},
    // Refused once the whole tree is read: the rope's segments are counted from its points.
    {"LongRope", "a rope of 10,000 segments", kLevelFile, [] { return LongRope(10000); }, false,
     {"has a rope of more than 512 segments, the most a rope may have; nothing was read"}, 0, kAny},
    {"ShapesAndRopeSegments", "511 bodies and the ball, and a rope of 8 segments", kLevelFile,
     [] { return Level("", CircleBodies(511), Rope(1)); }, false,
     {"needs 520 shapes, more than the 512 the world holds; nothing was read"}, 0, kAny},
    // Just inside the limits: built.
    {"BodiesAtTheLimit", "511 bodies and the ball", kLevelFile, [] { return ManyBodies(511); }, true, {}, 512, kAny},
    {"PinsAtTheLimit", "512 user pins", kLevelFile, [] { return ManyPins(512); }, true, {}, 1, kAny},
    {"RopeAtTheLimit", "a rope of 480 segments (8 apiece)", kLevelFile, [] { return LongRope(60); }, true, {}, 0,
     kAny},
    {"DeepXml", "XML nested 60,000 deep", kLevelFile, [] { return DeepXml(60000); }, true,
     {"couldn't find any reference to the ball"}, 0, kAny},
    {"PngClaiming2GB", "a level PNG whose text chunk claims 2 GB", kLevelPng, PngClaiming(0x7fffffffu), false,
     {"corrupt or truncated PNG data: a chunk claims 2147483647 bytes, more than the file holds"}, 0, kAny},
    {"PngClaiming4GB", "a level PNG whose text chunk claims 4 GB", kLevelPng, PngClaiming(0xffffffffu), false,
     {"corrupt or truncated PNG data: a chunk claims 4294967295 bytes, more than the file holds"}, 0, kAny},
    {"PngManyBodies", "a level PNG of 100,000 bodies in a small text", kLevelPng, PngOf(BareBodies(100000)), false,
     {"has more than 512 bodies, the most the world holds; nothing was read"}, 0, {600, 20, 3000}},
    {"NamesLeavingData", "picture names that leave data/", kLevelFile, EscapingNames, true,
     {"refused", "refused", "refused", "refused"}, 2, kAny},
};

class HostileLevelCase : public HostileLevelTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostileLevelCase, LoadsOrIsRefusedWithItsLine)
{
    const HostileCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const std::string previous = Level("", Body("-3", "0", Circle(0.5f)));
    std::ofstream("previous.xml") << previous;
    ASSERT_TRUE(task->LoadLevel("previous.xml"));
    const std::string before = Saved();
    {
        const std::string bytes = c.bytes();
        std::ofstream("hostile.level", std::ios::binary) << bytes;
    }
    const std::set<std::string> entries = FolderEntries();
    // Where the reading stopped, as the level loader reads the file.
    const pindle::SLevelFile read = pindle::ReadLevelFile("hostile.level", "HostileLevelCase");
    vosk::CXmlNode::FreeNode(read.root);
    EXPECT_LE(read.made.elements, c.most.elements);
    EXPECT_LE(read.made.attributes, c.most.attributes);
    EXPECT_LE(read.made.textBytes, c.most.textBytes);
    log.listener.lines.clear();

    bool loaded = false;
    if (c.reader == kLevelFile) {
        loaded = task->LoadLevel("hostile.level");
    } else {
        vosk::CXmlNode* tree = pindle::LoadLevelFromPng("hostile.level");
        if (tree)
            task->LoadLevelFromXml(tree);
        loaded = tree != nullptr;
        vosk::CXmlNode::FreeNode(tree);
    }
    EXPECT_EQ(c.loads, loaded);
    const std::vector<std::string> lines = Problems();
    std::string all;
    for (const std::string& line : lines)
        all += line;
    EXPECT_EQ(c.lines.size(), lines.size()) << all;
    for (size_t i = 0; i < lines.size() && i < c.lines.size(); ++i)
        EXPECT_NE(std::string::npos, lines[i].find(c.lines[i])) << lines[i];
    if (!loaded) {
        EXPECT_EQ(before, Saved()) << "the previous level stays";
    } else if (c.bodies > 0) {
        EXPECT_EQ(c.bodies, leveltest::Bodies(*task).size());
    }

    task->Update(0.017f);
    for (b2Body* b = task->GetWorld()->GetBodyList(); b; b = b->GetNext()) {
        ASSERT_TRUE(std::isfinite(b->GetCenterPosition().x) && std::isfinite(b->GetCenterPosition().y));
        ASSERT_TRUE(std::isfinite(b->GetLinearVelocity().x) && std::isfinite(b->GetLinearVelocity().y));
        ASSERT_TRUE(std::isfinite(b->GetMass()) && std::isfinite(b->GetRotation()));
    }
    EXPECT_EQ(entries, FolderEntries()) << "nothing written beside data/";
    task->ClearLevel();
}

INSTANTIATE_TEST_SUITE_P(Each, HostileLevelCase, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
