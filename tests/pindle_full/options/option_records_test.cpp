// The three option records: defaults, every key read by name and written back in file order,
// and values that do not read.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/utils/xml_test_support.h"

namespace {

using pindle::COptionsDebug;
using pindle::COptionsGame;
using pindle::COptionsGameplay;

// A written key as text: the element's content, or "x=..,y=.." for a vector key.
std::string KeyText(const vosk::CXmlNode& node)
{
    // FindAttribute gives an index, negative when there is none. An x attribute alone decides that
    // the key is a vector, so ordinary keys must not carry one.
    if (node.FindAttribute("x") >= 0)
        return "x=" + xmltest::AttributeText(node, "x") + ",y=" + xmltest::AttributeText(node, "y");
    return node.GetContent();
}

// The keys a record writes, in file order.
template <class T>
std::vector<std::pair<std::string, std::string>> WrittenKeys(const T& record, const std::string& root)
{
    xmltest::CTree tree(vosk::XmlConvertFrom(record, root));
    // A list of pairs and not a map, so that the order of the keys and a key written twice stay
    // visible to the callers. The strings are copies and do not depend on the tree after the
    // return.
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        const vosk::CXmlNode* child = tree->GetChild(static_cast<unsigned int>(i));
        keys.emplace_back(child->GetName(), KeyText(*child));
    }
    return keys;
}

// Reads on top of what the record already holds: keys missing from the text keep their value, so
// calls on one record add up. Text that does not parse fails here, but the caller goes on with the
// record unchanged.
template <class T>
void ReadText(T& record, const std::string& xml)
{
    xmltest::CTree tree = xmltest::ParseText(xml);
    ASSERT_TRUE(tree);
    vosk::XmlConvertTo(tree.get(), record);
}

// One row of the tables below. A blank at the start of fileValue is a marker: it tells ElementXml
// to place the text as attributes inside the tag and not as content.
struct SKeyCase
{
    const char* key;
    const char* fileValue;  // element content, or the attributes of a vector key
    const char* written;    // as KeyText gives it back
};

// Every key in file order with a value other than its default.
const std::vector<SKeyCase> kDebugKeys = {
    {"runningDebug", "1", "1"},
    {"physicsShowWireframeCollisions", "1", "1"},
    {"physicsCollisionsRotateBalls", "1", "1"},
    {"physicsShowCollisions", "1", "1"},
    {"showScriptedLinesInLog", "1", "1"},
    {"physicsPrintOutImpactInfo", "1", "1"},
    {"runAutomatedTests", "1", "1"},
    {"saveDrawnDrawings", "1", "1"},
    {"logSkippingFrames", "1", "1"},
    {"automaticRecording", "1", "1"},
    {"mapEditing", "1", "1"},
    {"mapEditingRedrawConnections", "1", "1"},
    {"mapCreateIslandPng", "1", "1"},
};

// The fullscreen row holds only while no graphics record exists, because writing this record
// otherwise takes the window's mode over the value just read.
const std::vector<SKeyCase> kGameKeys = {
    {"fullscreen", "0", "0"},
    {"resolution", "1280", "1280"},
    {"resolutionY", "960", "960"},
    {"soundFxVolume", "0.25", "0.25"},
    {"musicVolume", "0.5", "0.5"},
    {"automaticUpdates", "0", "0"},
    {"playOffline", "1", "1"},
    {"showWelcomeMessage", "0", "0"},
    {"registeredUser", "1", "1"},
    {"touchpadControlsInUse", "1", "1"},
};

// A field added to the record needs a row here at its place in the file, or CheckEveryKey stops at
// the size check. The value must differ from the default and must be spelled as the writer prints
// it, since the comparison is between texts.
const std::vector<SKeyCase> kGameplayKeys = {
    {"screenWidth", "800", "800"},
    {"screenHeight", "600", "600"},
    {"userPinMaxWidths", " x=\"2\" y=\"1.5\"", "x=2,y=1.5"},
    {"userPinsCanBeAttachedToTheBall", "1", "1"},
    {"userPinsCanBeAttachedToBackground", "1", "1"},
    {"userPinInGameRadius", "0.4", "0.4"},
    {"userPinsAttachToMultipleBodies", "0", "0"},
    {"showUserPinsAtSinglePointWallpins", "0", "0"},
    {"wallPinInGameRadius", "0.3", "0.3"},
    {"useTheRightMouseButton", "0", "0"},
    {"touchpadDoubleClickTime", "600", "600"},
    {"mouseOnlyMenu", "1", "1"},
    {"mouseOnlyMenuExecute", "Game::OpenPopUp(popup_options)", "Game::OpenPopUp(popup_options)"},
    {"drawingAnimationDuration", "0", "0"},
    {"physicsLineBoxThickness", "0.05", "0.05"},
    {"physicsDefaultDensity", "2.5", "2.5"},
    {"physicsDefaultRestitution", "0.2", "0.2"},
    {"physicsWorldWidth", "60", "60"},
    {"physicsWorldHeight", "40", "40"},
    {"physicsDoHollowObjectsIfSomethingIsInside", "1", "1"},
    {"physicsDoHollowObjectsInEditor", "1", "1"},
    {"editorSelectionBuffer", "0.5", "0.5"},
    {"editorZoomCamera", "0", "0"},
    {"editorZoomInTime", "1000", "1000"},
    {"editorZoomOutTime", "900", "900"},
    {"editorUndoHistorySize", "20", "20"},
    {"forcePinBuffer", "0.7", "0.7"},
    {"normalPinBuffer", "0.6", "0.6"},
    {"resetBallIfShapeLifting", "1", "1"},
    {"showMapAfterLevelFinish", "0", "0"},
    {"showFloatingMovingBoat", "0", "0"},
    {"showStarCounter", "0", "0"},
    {"showOnlySinglePointWallpins", "0", "0"},
    {"useOnlyLineMethod", "1", "1"},
    {"highDetailPixelPlot", "4", "4"},
    {"highDetailPixelChange", "0.25", "0.25"},
    {"lowDetailPixelPlot", "10", "10"},
    {"lowDetailPixelChange", "5", "5"},
    {"pindleBallRadius", "0.8", "0.8"},
    {"pindleBallRestitution", "0.4", "0.4"},
    {"gameResetThingsIfLevelFinished", "1", "1"},
    {"ropeInUse", "0", "0"},
    {"ropeExtents", " x=\"0.5\" y=\"0.125\"", "x=0.5,y=0.125"},
    {"ropeFriction", "0.5", "0.5"},
    {"ropeDensity", "0.75", "0.75"},
    {"ropeOverlap", "0.1", "0.1"},
    {"ropeUserPinExtraRadius", "0.45", "0.45"},
    {"ropeOnePinRopesInUse", "1", "1"},
    {"ropeAllowRopeFixing", "0", "0"},
    {"rocketImpactThreshold", "7.5", "7.5"},
    {"ballClickForceInUse", "0", "0"},
    {"ballClickForceLinear", "250", "250"},
    {"ballClickForceAngular", "3.25", "3.25"},
    {"ballClickTimeout", "3000", "3000"},
    {"customCursorsInUse", "0", "0"},
    {"waitBeforeLoadingNextLevel", "1500", "1500"},
    {"editorMouseWheelRotationStep", "0.1", "0.1"},
    {"playSoundEffects", "0", "0"},
    {"mapCanWeDrawOnZoomOut", "1", "1"},
    {"mainMenuStopMotion", "1", "1"},
};

// Builds a file with a single key. The ropeExtents row becomes an element with x and y attributes
// that closes itself, while screenWidth becomes an opening tag, 800 and a closing tag.
std::string ElementXml(const std::string& root, const SKeyCase& key)
{
    const std::string value = key.fileValue;
    if (!value.empty() && value[0] == ' ')
        return "<" + root + "><" + key.key + value + "/></" + root + ">";
    return "<" + root + "><" + key.key + ">" + value + "</" + key.key + "></" + root + ">";
}

// Each key alone in a file changes its own field, which is written back with the same text,
// and no other; the record writes exactly the table's keys in the table's order.
template <class T>
void CheckEveryKey(const std::string& root, const std::vector<SKeyCase>& table)
{
    // What a fresh record writes is the yardstick for every later comparison. The sizes must agree
    // before the loops, because one index walks both lists.
    const auto defaults = WrittenKeys(T(), root);
    ASSERT_EQ(defaults.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(defaults[i].first, table[i].key) << "file position " << i;

    // Runs the whole table once per key, so every field is compared against every other key. This
    // finds a key that is read into its neighbour's field, which a single file with all keys
    // changed could hide.
    for (std::size_t changed = 0; changed < table.size(); ++changed) {
        // Failures inside the loop name only positions or other keys; the trace adds which key was
        // being changed.
        SCOPED_TRACE(table[changed].key);
        // A new record each time, as ReadText would otherwise pile this change on top of the
        // earlier ones.
        T record;
        ReadText(record, ElementXml(root, table[changed]));
        const auto written = WrittenKeys(record, root);
        ASSERT_EQ(written.size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (i == changed) {
                EXPECT_EQ(written[i].second, table[i].written);
                // Guards the table itself: if a row held the default, a reader that ignored the
                // key would still pass the check above.
                EXPECT_NE(written[i].second, defaults[i].second) << "the case must change the field";
            } else {
                EXPECT_EQ(written[i].second, defaults[i].second) << "other key " << table[i].key;
            }
        }
    }
}

// A fatal check inside one call returns only from that call, so the other two records are still
// tested.
TEST(OptionRecords, EveryKeyIsReadByNameAndWrittenBackInFileOrder)
{
    CheckEveryKey<COptionsDebug>("DebugOptions", kDebugKeys);
    CheckEveryKey<COptionsGame>("GameOptions", kGameKeys);
    CheckEveryKey<COptionsGameplay>("GameplayOptions", kGameplayKeys);
}

// A float such as 0.035 is not exact in binary: with nine digits it would print as 0.0350000001.
// Six digits give back the short text, and likewise 4.95 and not 4.94999981.
TEST(OptionRecords, DefaultsAreWrittenWithSixSignificantDigits)
{
    // Order does not matter here, so the pairs go into a map for lookup by name.
    std::map<std::string, std::string> gameplay;
    for (const auto& key : WrittenKeys(COptionsGameplay(), "GameplayOptions"))
        gameplay.insert(key);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"physicsLineBoxThickness", "0.035"}, {"editorUndoHistorySize", "50"},
        {"ballClickForceLinear", "500"},      {"ballClickForceAngular", "4.95"},
        {"physicsDefaultDensity", "1"},       {"editorSelectionBuffer", "0.85"},
        {"userPinInGameRadius", "0.35"},      {"editorMouseWheelRotationStep", "0.05"},
        {"useTheRightMouseButton", "1"},      {"waitBeforeLoadingNextLevel", "0"},
        {"ropeExtents", "x=1,y=0.2"},         {"userPinMaxWidths", "x=1,y=1"},
        {"mouseOnlyMenuExecute", "Game::EscPressed()"},
    };
    // Looking up a key that was not written inserts an empty text, so a missing key shows up as a
    // plain mismatch.
    for (const auto& [key, text] : expected)
        EXPECT_EQ(gameplay[key], text) << key;
}

// The floats are compared exactly. That works because field and expectation are the same literal
// rounded to float, with no arithmetic in between.
TEST(OptionRecords, BuiltInDefaults)
{
    const COptionsGameplay gameplay;
    EXPECT_EQ(gameplay.physicsDefaultRestitution, 0.15f);
    EXPECT_EQ(gameplay.physicsLineBoxThickness, 0.035f);
    EXPECT_EQ(gameplay.ropeExtents.x, 1.0f);
    EXPECT_EQ(gameplay.ropeExtents.y, 0.2f);
    EXPECT_EQ(gameplay.userPinMaxWidths.x, 1.0f);
    EXPECT_EQ(gameplay.userPinMaxWidths.y, 1.0f);
    EXPECT_EQ(gameplay.mouseOnlyMenuExecute, "Game::EscPressed()");
    EXPECT_EQ(gameplay.touchpadDoubleClickTime, 750u);
    EXPECT_EQ(gameplay.drawingAnimationDuration, 2000u);
    EXPECT_EQ(gameplay.ballClickForceAngular, 4.95f);
    EXPECT_EQ(gameplay.screenWidth, 1024);
    EXPECT_TRUE(gameplay.showOnlySinglePointWallpins);

    const COptionsGame game;
    EXPECT_EQ(game.fullscreen, 2);  // the desktop-size window, as the options box sets it
    EXPECT_EQ(game.resolution, 1024);
    EXPECT_EQ(game.resolutionY, 0);
    EXPECT_TRUE(game.automaticUpdates);
    EXPECT_TRUE(game.showWelcomeMessage);
    EXPECT_FALSE(game.touchpadControlsInUse);

    // Every debug switch is off: the written file holds thirteen zeros.
    for (const auto& key : WrittenKeys(COptionsDebug(), "DebugOptions"))
        EXPECT_EQ(key.second, "0") << key.first;
}

// The bad texts cover trailing letters, numbers out of range, a fraction or nothing for an
// integer, values that are not finite, and switches other than a single 0 or 1. The edge cases are
// chosen to do harm if let through: as a 32-bit unsigned number -5 would wrap to 4294967291 and
// 4294967296 to 0, while 1e999 overflows to infinity.
TEST(OptionRecords, ValuesThatDoNotReadKeepTheField)
{
    struct SBad
    {
        const char* key;
        const char* text;
    };
    // Each would have changed the field under a lenient reader.
    const std::vector<SBad> bad = {
        {"screenWidth", "12abc"},
        {"screenWidth", "99999999999"},
        {"screenWidth", "1.5"},
        {"screenWidth", ""},
        {"touchpadDoubleClickTime", "-5"},
        {"touchpadDoubleClickTime", "4294967296"},
        {"ropeFriction", "nan"},
        {"ropeFriction", "inf"},
        {"ropeFriction", "1e999"},
        {"ropeFriction", "0.5x"},
        {"ropeFriction", "zero"},
        {"ropeInUse", "true"},
        {"ropeInUse", "2"},
        {"ropeInUse", "00"},
    };
    // The whole written record is compared and not just the named field, so a bad text that
    // spilled into another key would be noticed too.
    const auto defaults = WrittenKeys(COptionsGameplay(), "GameplayOptions");
    for (const SBad& entry : bad) {
        COptionsGameplay record;
        ReadText(record, std::string("<GameplayOptions><") + entry.key + ">" + entry.text + "</" + entry.key +
                             "></GameplayOptions>");
        EXPECT_EQ(WrittenKeys(record, "GameplayOptions"), defaults) << entry.key << " = \"" << entry.text << "\"";
    }

    // A vector keeps the coordinate that does not read and takes the one that does.
    COptionsGameplay record;
    // The coordinates are judged one by one: x keeps its default of 1 because "wide" is no number,
    // while y moves from 0.2 to 0.5.
    ReadText(record, "<GameplayOptions><ropeExtents x=\"wide\" y=\"0.5\"/></GameplayOptions>");
    EXPECT_EQ(record.ropeExtents.x, 1.0f);
    EXPECT_EQ(record.ropeExtents.y, 0.5f);

    // Blanks around a number are fine.
    ReadText(record, "<GameplayOptions><screenWidth> 800 </screenWidth></GameplayOptions>");
    EXPECT_EQ(record.screenWidth, 800);
}

// Only direct children of the root are matched by name. The ropeDensity of 9 sits one level
// deeper, inside an unknown key, and so stays at its default of 0.5, while ropeFriction beside it
// is taken although the root's name is foreign.
TEST(OptionRecords, UnknownKeysAndForeignRootsAreIgnoredKeyByKey)
{
    COptionsGameplay record;
    ReadText(record,
             "<SomethingElse><noSuchKey>3</noSuchKey><ropeFriction>0.5</ropeFriction>"
             "<nested><ropeDensity>9</ropeDensity></nested></SomethingElse>");
    EXPECT_EQ(record.ropeFriction, 0.5f);
    EXPECT_EQ(record.ropeDensity, 0.5f);
}

TEST(OptionRecords, WritingTheGameRecordTakesTheWindowsDisplayMode)
{
    // The graphics record is shared by the whole process, so one left by an earlier test has to go
    // before the case without it can be shown.
    vosk::impl::CGlobalD3D::Delete();
    COptionsGame game;
    game.fullscreen = 1;
    // No graphics record: the field is written as it is.
    EXPECT_EQ(WrittenKeys(game, "GameOptions").front().second, "1");

    // The window in desktop-sized mode: 2, whatever the record held.
    vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->fullscreenMode = 2;
    // The front entry is fullscreen, the first key in the file order that kGameKeys lays down.
    EXPECT_EQ(WrittenKeys(game, "GameOptions").front().second, "2");
    // Writing changes the record itself and not only the text, even though WrittenKeys takes it by
    // const reference. Code that writes the options must expect the old value of 1 to be gone.
    EXPECT_EQ(game.fullscreen, 2);

    vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->fullscreenMode = 0;
    // Takes over the window's mode directly, with nothing written.
    game.RefreshFullscreen();
    EXPECT_EQ(game.fullscreen, 0);
    // Left in place, the graphics record would override fullscreen in any later write of a game
    // record in this process, including the fullscreen row of kGameKeys when the tests run in
    // another order.
    vosk::impl::CGlobalD3D::Delete();
}

}  // namespace
