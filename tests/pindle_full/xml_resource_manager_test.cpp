// The level map's document and drawing caches: one entry per lower-cased name, the user's
// copy over the shipped one, what a save writes (only flagged entries, once), and a document
// that cannot be written staying flagged for the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/utils/ccolorcollection.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using pindle::CPindleDrawingResourceManager;
using pindle::CXmlResourceManager;
using testsupport::CTempHome;

class XmlResourceManagerTest : public ::testing::Test
{
protected:
    XmlResourceManagerTest()
    {
        // The home member is built before this body runs, so UserPath can be used here. Both
        // folders must exist before the tests put files in them.
        std::filesystem::create_directories("data/map");
        std::filesystem::create_directories(UserPath("data/map"));
    }
    // The user's copy keeps the full shipped name below the home folder, so "data/map/islands.xml"
    // becomes "<root>/data/Pindle/data/map/islands.xml".
    std::string UserPath(const std::string& name) const { return home.Root() + "/data/Pindle/" + name; }

    CTempHome home;
    logtest::CRecordedLog log;
};

TEST_F(XmlResourceManagerTest, OneEntryPerLowerCasedNameAndTheUsersCopyWins)
{
    CTempHome::WriteFile("data/map/map_colors.xml", "<ColorScheme><CurrentColor>1</CurrentColor><Color r=\"1\" /><Color r=\"2\" /></ColorScheme>");
    CTempHome::WriteFile("data/map/islands.xml", "<Shipped />");
    CTempHome::WriteFile(UserPath("data/map/islands.xml"), "<Users />");
    {
        CXmlResourceManager manager;
        EXPECT_EQ(manager.GetResource("data/map/map_colors.xml", false), nullptr) << "no load without create";
        CXmlResourceManager::CXmlResource* upper = manager.GetResource("DATA/MAP/Map_Colors.XML", true);
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(upper->name, "data/map/map_colors.xml");
        ASSERT_FALSE(upper->document.IsNull()) << "read under the lower-case name";
        EXPECT_EQ(manager.GetResource("data/map/map_colors.xml", false), upper);
        EXPECT_FALSE(upper->changed);

        // The file changes on disk after the first read, so an answer of "ColorScheme" proves that
        // it came from the cache.
        CTempHome::WriteFile("data/map/map_colors.xml", "<Changed />");
        EXPECT_EQ(manager.GetResource("data/map/map_colors.xml", true)->document->GetName(), "ColorScheme")
            << "read once per manager";
        EXPECT_EQ(manager.GetResource("data/map/islands.xml", true)->document->GetName(), "Users");
        // A file that does not exist still gets an entry, with a null document, so callers must
        // check the document as well as the pointer.
        CXmlResourceManager::CXmlResource* none = manager.GetResource("data/map/none.xml", true);
        ASSERT_NE(none, nullptr);
        EXPECT_TRUE(none->document.IsNull());

        pindle::CColorCollection colors;
        manager.ReadResourceInto(colors, "data/map/map_colors.xml", "ColorScheme");
        EXPECT_EQ(colors.GetCurrentIndex(), 1);
        // Skipping leaves the target as it was, which the unchanged index 1 shows.
        manager.ReadResourceInto(colors, "data/map/none.xml", "ColorScheme");  // skipped
        EXPECT_EQ(colors.GetCurrentIndex(), 1);
    }
    // Checked after the block because the manager also saves when it is destroyed.
    EXPECT_FALSE(std::filesystem::exists(UserPath("data/map/map_colors.xml"))) << "nothing flagged, nothing written";
    EXPECT_FALSE(std::filesystem::exists(UserPath("data/map/none.xml")));
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST_F(XmlResourceManagerTest, AFlaggedDrawingIsWrittenOnceUnderTheLowerCaseName)
{
    const std::string file = UserPath("data/map/island01_drawing.xml");
    CPindleDrawingResourceManager manager;
    CPindleDrawingResourceManager::CDrawingResource* drawing = manager.GetDrawing("data/map/Island01_drawing.xml", true);
    ASSERT_NE(drawing, nullptr);
    ASSERT_FALSE(drawing->drawing.IsNull());
    EXPECT_TRUE(drawing->drawing->IsEmpty()) << "no file: an empty collection";
    EXPECT_EQ(manager.GetDrawing("data/map/island01_drawing.XML", false), drawing);

    // The entry exists but is not flagged, so this save must pass over it.
    manager.SaveModified();
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(drawing->drawing->AddDrawing(new pindle::CPindleDrawingData({{10, 20}, {30, 40}}, 1, 2, 3, 255, {5, 6})));
    // Saving goes by this flag, which the code that edits the drawing sets.
    drawing->changed = true;
    manager.SaveModified();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(drawing->changed);
    const std::string text = logtest::ReadFile(file);
    // With a start position of 0, rfind matches nowhere but at the very beginning of the text.
    EXPECT_EQ(text.rfind("<DrawingData", 0), 0u) << text;
    EXPECT_NE(text.find("<DrawData"), std::string::npos) << text;

    // Removing the file makes a repeated write visible, since it would bring the file back.
    std::filesystem::remove(file);
    manager.SaveModified();
    EXPECT_FALSE(std::filesystem::exists(file)) << "a second save writes nothing";

    // A new manager reads the user's copy back into a collection of one stroke.
    CPindleDrawingResourceManager reader;
    CPindleDrawingResourceManager::CDrawingResource* back = nullptr;
    // The file has to be back before the reader's first request, as that is when it is loaded.
    CTempHome::WriteFile(file, text);
    back = reader.GetDrawing("data/map/island01_drawing.xml", true);
    ASSERT_EQ(back->drawing->drawings.size(), 1u);
    EXPECT_EQ(back->drawing->drawings[0]->Points.size(), 2u);
    manager.Clear();
    EXPECT_EQ(manager.GetDrawing("data/map/island01_drawing.xml", false), nullptr);
    // The drawing manager keeps documents and drawings in separate caches, and the document entry
    // outlives Clear.
    EXPECT_NE(manager.GetResource("data/map/island01_drawing.xml", false), nullptr) << "Clear drops the drawings only";
}

TEST_F(XmlResourceManagerTest, AnUnwritableDocumentWarnsAndStaysChanged)
{
    CTempHome::WriteFile("data/map/sea_drawing.xml", "<DrawingData />");
    std::filesystem::path folder = UserPath("data/map");
    {
        CXmlResourceManager manager;
        CXmlResourceManager::CXmlResource* sea = manager.GetResource("data/map/sea_drawing.xml", true);
        ASSERT_FALSE(sea->document.IsNull());
        sea->changed = true;
        // Comes after the document was loaded from the shipped file, so the folder gets in the way
        // of the save and not of the read.
        std::filesystem::create_directories(folder / "sea_drawing.xml");  // nothing can replace a folder
        manager.SaveModified();
        EXPECT_TRUE(sea->changed) << "kept for the next save";
        EXPECT_EQ(log.listener.lines.size(), 1u);
        // The flag is still set, so clearing the way here lets the save on destruction succeed.
        std::filesystem::remove(folder / "sea_drawing.xml");
    }  // the destructor's save gets through
    // A plain existence check would also accept a folder of that name, so the file type is tested.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "sea_drawing.xml"));
}

}  // namespace
