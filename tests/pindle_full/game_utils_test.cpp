// Console-line runner, tag replacement, named game values, play-time text, the level hash and
// the data-path check.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pindle_full/gameutils.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/temp_home.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/anycontainer/anycontainer.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/string/vosk_string.h"

namespace {

// The calls are judged by what they leave behind: console variables for the statements that ran,
// and recorded log lines for what was printed.
TEST(ExecuteConsoleLine, RunsEveryStatementInOrderWithoutEcho)
{
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    logtest::CRecordedLog log;

    pindle::ExecuteConsoleLine("");
    // Two statements write the same variable, so "second" survives only if they ran from left to
    // right. The log check below covers the empty line above as well.
    pindle::ExecuteConsoleLine("utiltest_order = first; utiltest_order = second; utiltest_other = 3");
    EXPECT_EQ(console->GetVariableValue("utiltest_order"), "second");
    EXPECT_EQ(console->GetVariableValue("utiltest_other"), "3");
    EXPECT_TRUE(log.listener.lines.empty()) << "no echo of the line or its answer";

    // A task that is not running: nothing happens but the console's own error line.
    pindle::ExecuteConsoleLine("NoSuchTask::utiltest_order = third");
    // The refused assignment must not fall back to the plain variable of the same name, which
    // would now read "third".
    EXPECT_EQ(console->GetVariableValue("utiltest_order"), "second");
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_NE(log.listener.lines[0].first.find("NoSuchTask"), std::string::npos);

    // These variables sit in the application's shared console, so they are unbound here to keep
    // them out of later tests.
    console->UnbindVariable("utiltest_order");
    console->UnbindVariable("utiltest_other");
}

TEST(ReplaceUidTags, Table)
{
    struct SCase
    {
        const char* text;
        const char* value;
        const char* expected;
    };
    // An opening tag pairs with the first closing tag after it, and whatever lies between is
    // replaced while the tags stay. In "[UID][UID]x[/UID]" the second opening tag therefore counts
    // as content and disappears. An opening tag with no closing tag after it changes nothing, and
    // tags match by case.
    const std::vector<SCase> cases = {
        {"a[UID]x[/UID]b[UID]x[/UID]c", "7", "a[UID]7[/UID]b[UID]7[/UID]c"},
        {"[UID][/UID]", "12", "[UID]12[/UID]"},
        {"run([UID]old[/UID])", "", "run([UID][/UID])"},
        {"[UID]only an opening", "7", "[UID]only an opening"},
        {"only a closing[/UID]", "7", "only a closing[/UID]"},
        {"no tags", "7", "no tags"},
        {"", "7", ""},
        {"[UID]a[/UID][UID]b", "5", "[UID]5[/UID][UID]b"},
        {"[UID][UID]x[/UID]", "9", "[UID]9[/UID]"},
        // A closing tag in front of the first opening tag stays where it is.
        {"[/UID]x[UID]y[/UID]z", "4", "[/UID]x[UID]4[/UID]z"},
        {"[uid]x[/uid]", "7", "[uid]x[/uid]"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(pindle::ReplaceUidTags(c.text, c.value), c.expected) << c.text;
}

TEST(ReplaceUidTags, StrayClosingTagsCannotMakeTheTextGrow)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "[/UID]";
    for (int i = 0; i < 2000; ++i)
        text += "[UID]x[/UID]";
    const std::string replaced = pindle::ReplaceUidTags(text, "12");
    // Each of the 2000 pairs swaps the one character "x" for the two of "12", so the text grows by
    // 2000, from 36000 to 38000 characters. Pairing an opening tag with a stray closing tag in
    // front of it could copy text again and break this sum.
    EXPECT_EQ(replaced.size(), text.size() + 2000);
}

TEST(FormatPlayTime, Table)
{
    // The fields are minutes, seconds and hundredths, cut off and not rounded: 83456 ms is 1 min,
    // 23 s and 456 ms, hence "01:23:45". Minutes never carry into hours and may take more than two
    // digits, as the largest 32-bit value shows.
    const std::vector<std::pair<unsigned int, const char*>> cases = {
        {0u, "00:00:00"},           {83456u, "01:23:45"},      {3600000u, "60:00:00"},
        {999u, "00:00:99"},         {59999u, "00:59:99"},      {6000000u, "100:00:00"},
        {4294967295u, "71582:47:29"},
    };
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(pindle::FormatPlayTime(milliseconds), text) << milliseconds;
}

TEST(GetNamedGameValue, RocketImpactThresholdFollowsTheGameplayOption)
{
    // Read before this test creates the options, so the built-in 5.0 has to come back.
    const vosk::CAnyContainer builtIn = pindle::GetNamedGameValue("rocketImpactThreshold");
    ASSERT_NE(vosk::CAnyContainerPtrCast<float>(builtIn), nullptr);
    EXPECT_EQ(*vosk::CAnyContainerPtrCast<float>(builtIn), 5.0f);

    testsupport::CTempHome home;
    pindle::CGlobalOptions* options = pindle::CGlobalOptions::Create();
    // A value other than the built-in one, so the next read proves that the option is consulted.
    options->gameplay->rocketImpactThreshold = 2.5f;
    const vosk::CAnyContainer set = pindle::GetNamedGameValue("rocketImpactThreshold");
    ASSERT_NE(vosk::CAnyContainerPtrCast<float>(set), nullptr);
    EXPECT_EQ(*vosk::CAnyContainerPtrCast<float>(set), 2.5f);
    // The options object is global; left alive, its 2.5 would reach later tests.
    pindle::CGlobalOptions::Destroy();

    // Unknown names, including one that differs just in case, give an int 0 and not a float, so a
    // caller has to check the type before reading.
    for (const char* other : {"", "RocketImpactThreshold", "ropeFriction"}) {
        const vosk::CAnyContainer zero = pindle::GetNamedGameValue(other);
        ASSERT_NE(vosk::CAnyContainerPtrCast<int>(zero), nullptr) << other;
        EXPECT_EQ(*vosk::CAnyContainerPtrCast<int>(zero), 0);
    }
}

TEST(LevelHash, CurrentHashAndKnownHashes)
{
    pindle::SetCurrentLevelHash("abc");
    EXPECT_EQ(pindle::GetCurrentLevelHash(), "abc");
    pindle::SetCurrentLevelHash("");
    EXPECT_EQ(pindle::GetCurrentLevelHash(), "");

    for (const char* known : pindle::integrity::kKnownLevelHashes) {
        EXPECT_EQ(std::string(known).size(), 32u);
        EXPECT_TRUE(pindle::IsKnownLevelHash(known));
        std::string changed = known;
        // Index 31 is the last of the 32 characters. Choosing 'b' when it is already 'a' makes
        // sure the copy differs.
        changed[31] = changed[31] == 'a' ? 'b' : 'a';
        EXPECT_FALSE(pindle::IsKnownLevelHash(changed));
        // A known hash followed by extra text must fail, so a prefix match is not enough.
        EXPECT_FALSE(pindle::IsKnownLevelHash(std::string(known) + " "));
    }
    EXPECT_FALSE(pindle::IsKnownLevelHash(""));
    // Letters compare with their case.
    for (const char* known : pindle::integrity::kKnownLevelHashes) {
        // A hash that folding leaves unchanged is still the known one, so the check applies only
        // where the case really changes.
        if (vosk::StringToLower(known) != known) {
            EXPECT_FALSE(pindle::IsKnownLevelHash(vosk::StringToLower(known))) << known;
        }
        if (vosk::StringToUpper(known) != known) {
            EXPECT_FALSE(pindle::IsKnownLevelHash(vosk::StringToUpper(known))) << known;
        }
    }
}

// The known hashes are those of the shipped levels, each level's once: loading any shipped
// level stores a known hash.
TEST(LevelHash, TheKnownHashesAreThoseOfTheShippedLevels)
{
    const std::filesystem::path levels = std::filesystem::path(PINDLE_GAME_DIR) / "data/levels";
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(levels)) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string hash = vosk::GetFileChecksum(entry.path().string(), 32);
        EXPECT_TRUE(pindle::IsKnownLevelHash(hash)) << entry.path().filename() << " is not known";
        shipped.insert(hash);
    }
    // Without this, an empty folder and an empty table would compare equal below.
    EXPECT_GE(shipped.size(), 1u);
    const std::set<std::string> known(std::begin(pindle::integrity::kKnownLevelHashes),
                                      std::end(pindle::integrity::kKnownLevelHashes));
    // The loop finds levels missing from the table; this also finds table entries that no level
    // file produces. Editing a level changes its checksum, so the table has to change with it.
    EXPECT_EQ(known, shipped);
}

TEST(IsSafeDataPath, Table)
{
    // A path must begin with exactly "data/" and name something after it. A ".." component, a
    // backslash or a control character refuses it, while "..hidden.xml" passes because the dots
    // are just part of a name, and bytes above 0x7f pass too. The explicit length 24 keeps the
    // embedded null and the ".png" after it; without it the string would end at 19 characters and
    // equal the accepted first row.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"data/levels/box.xml", true},
        {"data/gfx/a b.png", true},
        {"data/x", true},
        {"data/levels/..hidden.xml", true},
        {"data/levels/caf\xc3\xa9.xml", true},
        {"", false},
        {"data", false},
        {"data/", false},
        {"Data/levels/box.xml", false},
        {"levels/box.xml", false},
        {"/data/levels/box.xml", false},
        {"/etc/passwd", false},
        {"./data/levels/box.xml", false},
        {"data/../autoexec.txt", false},
        {"data/levels/..", false},
        {"data/levels/../../..", false},
        {"data\\levels\\box.xml", false},
        {"data/levels\\..\\..\\x", false},
        {"data/levels/box.xml\n", false},
        {std::string("data/levels/box.xml\0.png", 24), false},
        {"data/levels/\x7f", false},
        {"data/levels/\tx", false},
    };
    for (const auto& [path, safe] : cases)
        EXPECT_EQ(pindle::IsSafeDataPath(path), safe) << "\"" << path << "\"";
}

}  // namespace
