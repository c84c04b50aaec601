// The solution file: the sealed checksum, the level text a solution carries, reading the
// recorder's temporary recording, and writing and reading solution files (round trip, levels
// that hold markup, altered files, files that are not solutions).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cmousepath.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/solutionchecksum.h"
#include "pindle_full/solutionscan.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CPlaybackEvent;
using pindle::CPlaybackPlayer;
using testsupport::CTempHome;

// Matches the text anywhere in a logged line. Nothing clears the log within these tests, so the
// result is a running total since the fixture was built, and later checks have to count the
// earlier hits too.
int CountLines(const logtest::CRecordedLog& log, const std::string& text)
{
    int count = 0;
    for (const auto& line : log.listener.lines)
        if (line.first.find(text) != std::string::npos)
            ++count;
    return count;
}

// Writes a two-point stroke whose rectangle is taken straight from the two points, so the first
// point has to be the upper left corner, with x0 <= x1 and y0 <= y1. The ASSERT in here leaves
// only this helper: the caller goes on, with a failure recorded.
void WriteStroke(const std::string& file, float x0, float y0, float x1, float y1)
{
    pindle::CMousePath path;
    path.PathPoints = {{x0, y0}, {x1, y1}};
    path.SimplifiedPathPoints = path.PathPoints;
    path.RectMin = {x0, y0};
    path.RectMax = {x1, y1};
    ASSERT_TRUE(vosk::SaveXmlFile(path, file, "MousePath"));
}

// The mix matters: indentation, a tab inside the script, one CRLF, trailing spaces, entities, and
// an escaped closing LevelData tag within the script. The trimmed form is spelled out in the level
// data test, so a change here needs the same change there.
const char* const kLevelXml =
    "<Level>\n"
    "  <Meta name=\"a &amp; b\" >\n"
    "    <Script>\tGame::Reset() ; Say(&quot;&lt;/LevelData&gt;&quot;)  </Script>\n"
    "  </Meta>\r\n"
    "</Level>\n";

// Each test gets its own home folder and log. The home is declared first, so it is built before
// the log and outlives it.
class SolutionFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTempHome::MakeFolder("data");
        CTempHome::MakeFolder("data/levels");
        CTempHome::MakeFolder("data/recordings");
        CTempHome::MakeFolder("data/recordings/temp");
        CTempHome::WriteFile("data/levels/one.xml", kLevelXml);
        WriteStroke("data/recordings/temp/mouse_path_1.xml", 10, 20, 110, 220);
    }
    void TearDown() override
    {
        // These singletons would otherwise carry their contents into the next test. TearDown runs
        // before the fixture's members are destroyed, so the home folder still exists at this
        // point.
        pindle::CSolutionManager::Delete();
        pindle::CPindleLevelList::Delete();
    }

    CTempHome home;
    logtest::CRecordedLog log;
};

TEST_F(SolutionFileTest, SealedChecksumOpensOnlyUnaltered)
{
    const std::string sealed = pindle::SealSolutionChecksum("data/levels/one.xml12345");
    EXPECT_EQ(pindle::OpenSolutionChecksum(sealed), "data/levels/one.xml12345");
    // Sealing the same text twice gives different results, so sealed texts can't be compared with
    // each other; they have to be opened first.
    EXPECT_NE(pindle::SealSolutionChecksum("x"), pindle::SealSolutionChecksum("x")) << "a random prefix each time";

    const std::string key = vosk::GetCipherKey(vosk::ECipherKey::Solution);
    // The "another key" case below uses a key of this same length, so there only the key's content
    // differs, not its size.
    ASSERT_EQ(key.size(), 43u);
    // The alterations are made on the decrypted text and encrypted again with the right key.
    // Decryption therefore succeeds, and it is the digest that has to give the change away.
    const std::string plain = vosk::DecryptString(sealed, key);
    std::string alteredDigest = plain;
    // The swap guarantees a different last character whatever the digest ends in: 'A' becomes 'B',
    // anything else becomes 'A'.
    alteredDigest.back() = alteredDigest.back() == 'A' ? 'B' : 'A';
    std::string alteredText = plain;
    alteredText[alteredText.find("one")] = 'X';
    // An empty string is the one sign of failure. A sealed empty text opens to the same result, so
    // a caller can't tell it from an altered one.
    const std::pair<std::string, std::string> cases[] = {
        {"altered digest", vosk::EncryptString(alteredDigest, key)},
        {"altered checksum text", vosk::EncryptString(alteredText, key)},
        {"empty checksum text", pindle::SealSolutionChecksum("")},
        {"another key", vosk::EncryptString(plain, std::string(43, 'k'))},
        {"not a cipher text", "zz"},
        {"nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pindle::OpenSolutionChecksum(c.second), "") << c.first;
    for (const auto& line : log.listener.lines)
        EXPECT_EQ(line.first.find(key), std::string::npos) << "the key is never logged";
}

TEST_F(SolutionFileTest, LevelDataIsTheTrimmedLevelTextOrThePicturesText)
{
    // Each line loses its indentation and line ending, CRLF included, and the lines are joined
    // with nothing between them. White space inside a line stays: the tab after the Script tag and
    // the two spaces before its end.
    EXPECT_EQ(pindle::ReadSolutionLevelData("data/levels/one.xml"),
              "<Level><Meta name=\"a &amp; b\" ><Script>\tGame::Reset() ; Say(&quot;&lt;/LevelData&gt;&quot;)  "
              "</Script></Meta></Level>");
    // The level's ending is matched without regard to case, unlike the ending of a recording,
    // which the player's Open takes literally.
    CTempHome::WriteFile("data/levels/Two.XML", "  <Level>\n\t</Level>  \r\n");
    EXPECT_EQ(pindle::ReadSolutionLevelData("data/levels/Two.XML"), "<Level></Level>");
    // The picture needs four bytes for each pixel. The level text stored in it comes back
    // untrimmed, line breaks and all.
    ASSERT_TRUE(pindle::WriteLevelPng("data/levels/pic.png", "<Level>\n  <A />\n</Level>\n",
                                      std::vector<uint8_t>(pindle::kLevelPngWidth * pindle::kLevelPngHeight * 4, 0)));
    EXPECT_EQ(pindle::ReadSolutionLevelData("data/levels/pic.png"), "<Level>\n  <A />\n</Level>\n");
    // The ending decides, not the content: valid level text under an unknown ending gives the same
    // empty result as a missing file.
    CTempHome::WriteFile("data/levels/three.txt", "<Level />");
    EXPECT_EQ(pindle::ReadSolutionLevelData("data/levels/three.txt"), "");
    EXPECT_EQ(pindle::ReadSolutionLevelData("data/levels/missing.xml"), "");
    EXPECT_EQ(pindle::ReadSolutionLevelData(""), "");
}

TEST_F(SolutionFileTest, TemporaryRecordingIsReadLineByLineAndSortedStably)
{
    // After the level's name, each line is action|time|x|y|file|colour, so "1|12|300|200|" is
    // action 1 at time 12. Of the nine lines after the name six become events: one is skipped, one
    // ends the reading, and the last is never reached.
    CTempHome::WriteFile("data/recordings/temp/current_recording.tmp",
                         "data/levels/one.xml\r\n"
                         "1|12|300|200|\r\n"
                         "2|30|0|0|data/recordings/temp/mouse_path_1.xml|ff0080ff\n"
                         "5|40|0|0|\n"
                         "4|x|5|5|\n"                                           // skipped: no number
                         "2|30|0|0|data/recordings/temp/mouse_path_1.xml\n"     // no colour
                         "2|12|0|0|data/recordings/temp/missing.xml|1\n"        // unreadable stroke
                         "4|7|-3|9|\n"
                         "3|1|0\n"                                              // ends the reading
                         "1|2|3|4|\n");
    CPlaybackPlayer player;
    player.Open("data/recordings/temp/current_recording.tmp");
    // The first line ends in CRLF, and the name must come back without the carriage return.
    EXPECT_EQ(player.GetLevelFileName(), "data/levels/one.xml");
    struct SExpected
    {
        unsigned time;
        int action, x, y;
        bool stroke;
        unsigned r, g, b, a;
    };
    // Sorted by time, with equal times in file order: at 12 the click stands before the stroke, at
    // 30 the coloured stroke before the plain one. The colour is a hexadecimal number with red in
    // its lowest byte: ff0080ff gives r ff, g 80, b 0, a ff, and "1" gives r 1 alone.
    const SExpected expected[] = {
        {7, 4, -3, 9, false, 0, 0, 0, 0},      {12, 1, 300, 200, false, 0, 0, 0, 0},
        {12, 2, 0, 0, true, 1, 0, 0, 0},       {30, 2, 0, 0, true, 0xff, 0x80, 0, 0xff},
        {30, 2, 0, 0, true, 0, 0, 0, 0},       {40, 5, 0, 0, false, 0, 0, 0, 0},
    };
    const auto& events = player.GetEvents();
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const CPlaybackEvent& e = events[i];
        const SExpected& x = expected[i];
        EXPECT_EQ(e.time, x.time) << i;
        EXPECT_EQ(e.action, x.action) << i;
        EXPECT_EQ(e.x, x.x) << i;
        EXPECT_EQ(e.y, x.y) << i;
        EXPECT_EQ(e.stroke != nullptr, x.stroke) << i;
        EXPECT_EQ(e.colour.r, x.r) << i;
        EXPECT_EQ(e.colour.g, x.g) << i;
        EXPECT_EQ(e.colour.b, x.b) << i;
        EXPECT_EQ(e.colour.a, x.a) << i;
    }
    EXPECT_EQ(events[3].stroke->PathPoints.size(), 2u);
    EXPECT_TRUE(events[2].stroke->IsEmpty()) << "an unreadable stroke file is an empty stroke";
    // Only the line with the bad number is reported this way; the short line that ends the reading
    // adds no such message.
    EXPECT_EQ(CountLines(log, "Recording line skipped"), 1);
}

TEST_F(SolutionFileTest, OpenChoosesTheReaderByTheCaseSensitiveEnding)
{
    CTempHome::WriteFile("rec.TMP", "data/levels/one.xml\n1|2|3|4|\n");
    // Without a level name on the first line the event after it isn't read either.
    CTempHome::WriteFile("rec.tmp", "\n1|2|3|4|\n");
    CPlaybackPlayer player;
    player.Open("rec.TMP");
    player.Open("rec.tmp");  // empty first line
    player.Open("missing.tmp");
    EXPECT_EQ(player.GetLevelFileName(), "");
    EXPECT_TRUE(player.GetEvents().empty());
    // A temporary recording that can't be read leaves no trace in the log, whereas a missing .xml
    // solution logs a checksum mismatch.
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST_F(SolutionFileTest, SavedSolutionReadsBackWithEqualEventsAndNoMismatch)
{
    CTempHome::WriteFile("data/recordings/temp/current_recording.tmp",
                         "data/levels/one.xml\n1|12|300|200|\n2|30|0|0|data/recordings/temp/mouse_path_1.xml|ff0080ff\n"
                         "4|30|-5|6|\n");
    CPlaybackPlayer recorded;
    recorded.Open("data/recordings/temp/current_recording.tmp");
    pindle::CLevelStats stats;
    stats.time = 5120;
    stats.drawn_objects = 1;
    stats.clicked_ball = 2;
    // The statistics have to be set before saving, since the saved file is where the reads below
    // find them.
    recorded.SetLevelStats(&stats);
    ASSERT_TRUE(recorded.SaveSolution("solution.xml"));

    const std::string text = testsupport::ReadFile("solution.xml");
    EXPECT_EQ(text.substr(0, text.find('\n')), "<Playback version=\"1.2.0\" >");
    // The first closing tag after the opening one is also the last in the file, so nothing in the
    // level's text, whose script names that very tag, can end the element early.
    EXPECT_EQ(text.find("</LevelData>", text.find("<LevelData>")), text.rfind("</LevelData>"))
        << "the level's own markup is escaped";

    CPlaybackPlayer read;
    read.Open("solution.xml");
    EXPECT_EQ(CountLines(log, "Solution, checksum mismatch"), 0);
    EXPECT_EQ(read.GetLevelFileName(), "data/levels/one.xml");
    EXPECT_EQ(read.GetLevelData(), pindle::ReadSolutionLevelData("data/levels/one.xml"));
    EXPECT_EQ(read.GetChecksumText(), recorded.GetChecksumText());
    ASSERT_NE(read.GetLevelStatsRecord(), nullptr);
    EXPECT_EQ(read.GetLevelStatsRecord()->time, 5120u);
    // Equal sizes are asserted before the loop because it indexes both lists; the stroke check
    // inside is an ASSERT too, as both strokes are dereferenced after it.
    ASSERT_EQ(read.GetEvents().size(), recorded.GetEvents().size());
    for (std::size_t i = 0; i < read.GetEvents().size(); ++i) {
        const CPlaybackEvent& a = recorded.GetEvents()[i];
        const CPlaybackEvent& b = read.GetEvents()[i];
        EXPECT_EQ(b.time, a.time);
        EXPECT_EQ(b.action, a.action);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_TRUE(b.colour == a.colour);
        ASSERT_EQ(b.stroke != nullptr, a.stroke != nullptr);
        if (a.stroke) {
            EXPECT_EQ(b.stroke->PathPoints, a.stroke->PathPoints);
            EXPECT_EQ(b.stroke->RectMax, a.stroke->RectMax);
        }
    }

    // The map's solution scan reads the file's level line and statistics.
    pindle::CSolutionManager manager;
    pindle::ReadSolutionStatistics("solution.xml", manager);
    const auto scanned = manager.GetLevelSolutions("data/levels/one.xml");
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].time, 5120u);
    EXPECT_EQ(scanned[0].clicked_ball, 2);

    // The level the solution carries, with its markup and script, parses as the level file.
    vosk::CXmlNode* level = read.GetLevelXml();
    vosk::CXmlNode* original = vosk::XmlReadFile("data/levels/one.xml");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(original, nullptr);
    // The carried level has lost its line breaks and indentation, so the trees are compared as
    // text written out anew. Both trees belong to the caller and are freed below.
    EXPECT_EQ(vosk::XmlTreeToString(level), vosk::XmlTreeToString(original));
    vosk::CXmlNode::FreeNode(level);
    vosk::CXmlNode::FreeNode(original);
}

TEST_F(SolutionFileTest, AlteredOrUnreadableSolutionsLogTheMismatch)
{
    CTempHome::WriteFile("data/recordings/temp/current_recording.tmp", "data/levels/one.xml\n1|12|300|200|\n5|40|0|0|\n");
    CPlaybackPlayer recorded;
    recorded.Open("data/recordings/temp/current_recording.tmp");
    ASSERT_TRUE(recorded.SaveSolution("solution.xml"));
    std::string text = testsupport::ReadFile("solution.xml");
    const std::size_t at = text.find("time=\"40\"");
    ASSERT_NE(at, std::string::npos);
    // The nine characters of time="40" are replaced by as many, so the file stays well formed and
    // only the event's time disagrees with the sealed checksum.
    text.replace(at, 9, "time=\"41\"");
    CTempHome::WriteFile("changed.xml", text);

    CPlaybackPlayer changed;
    changed.Open("changed.xml");
    EXPECT_EQ(CountLines(log, "Solution, checksum mismatch"), 1);
    EXPECT_EQ(changed.GetEvents().size(), 2u) << "a mismatch still plays";

    CTempHome::WriteFile("garbage.xml", "this is no solution\n");
    for (const char* file : {"garbage.xml", "missing.xml"}) {
        CPlaybackPlayer player;
        player.Open(file);
        EXPECT_TRUE(player.GetEvents().empty()) << file;
        EXPECT_EQ(player.GetLevelFileName(), "") << file;
        EXPECT_EQ(player.GetLevelXml(), nullptr) << file;
    }
    // A running total: one mismatch from the changed file, one from the garbage and one from the
    // missing file.
    EXPECT_EQ(CountLines(log, "Solution, checksum mismatch"), 3);
}

}  // namespace
