// The web file cache: new file names, the index's lookups, and reading and saving the index,
// with entries whose files are missing, lie outside the cache folder or repeat an id, and
// indexes that are binary or too large.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pindle_full/cwebfilecache.h"
#include "support/temp_home.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using pindle::CWebFileCache;
using testsupport::CTempHome;

// Collects the text of log lines at warning level or above, so a test can count how many
// complaints one cache operation made.
struct CWarningLines : vosk::ILogListener
{
    std::vector<std::string> lines;
    void OnLogMessage(const std::string& text, int level) override
    {
        if (level >= vosk::LOG_WARNING)
            lines.push_back(text);
    }
};

// Gives each test its own temporary home, the paths the cache should use inside it, and a listener
// for warnings. Caches are created in the test bodies, after SetUp, so what they log while reading
// the index is heard.
class WebFileCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        cacheFolder = home.Root() + "/data/Pindle/cache";
        indexPath = vosk::GetUserDataWritePath("cache/cache_manager.xml");
        // If the write path did not resolve into the temporary home, the tests would work on
        // another index than the cache does; a fatal failure here keeps the test body from
        // running.
        ASSERT_EQ(indexPath, cacheFolder + "/cache_manager.xml");
        vosk::CLog::GetSingleton()->AddListener(&warnings);
    }
    // The log is a singleton that outlives the fixture and was given a raw pointer to a member, so
    // the listener must be removed before the fixture is destroyed.
    void TearDown() override { vosk::CLog::GetSingleton()->RemoveListener(&warnings); }

    // The value stands on its own line, so a lookup matches the bare path only if reading drops
    // the surrounding newlines. Nothing is escaped: ids and values must be free of XML markup.
    static std::string Entry(const std::string& id, const std::string& value)
    {
        return "<Entry id=\"" + id + "\">\n<Value>\n" + value + "\n</Value>\n</Entry>\n";
    }

    // The saved index's entries as "id=value".
    std::vector<std::string> SavedEntries() const
    {
        std::vector<std::string> entries;
        vosk::CXmlNode* root = vosk::XmlReadFile(indexPath);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; hence the separate null check.
        EXPECT_NE(root, nullptr);
        if (!root)
            return entries;
        EXPECT_EQ(root->GetName(), "WebCache");
        for (int i = 0; i < root->GetChildCount(); ++i) {
            vosk::CXmlNode* entry = root->GetChild(static_cast<unsigned int>(i));
            std::string value;
            if (entry->GetChildCount() > 0)
                value = entry->GetChild(0)->GetContent();
            entries.push_back(entry->GetAttributeText(entry->FindAttribute("id")) + "=" + value);
        }
        // The tree is the caller's to free; the entries hold their own copies of the strings by
        // now.
        vosk::CXmlNode::FreeNode(root);
        return entries;
    }

    CTempHome home;
    CWarningLines warnings;
    std::string cacheFolder;
    std::string indexPath;
};

TEST_F(WebFileCache, NewFileNamesStartWithTempYAndCountOnceTheFileExists)
{
    CWebFileCache cache;
    const std::string first = cache.MakeFileName("qz://L1", "png");
    ASSERT_EQ(first.rfind(cacheFolder + "/tempY", 0), 0u) << first;
    // Slash (1), "tempY" (5), 16 further characters and ".png" (4).
    EXPECT_EQ(first.size(), cacheFolder.size() + 1 + 5 + 16 + 4);
    EXPECT_EQ(first.substr(first.size() - 4), ".png");
    for (char c : first.substr(cacheFolder.size() + 1, 21))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << first;
    // Asking again gives the same name as long as no file has it; only a file on disk moves the
    // counter on.
    EXPECT_EQ(cache.MakeFileName("qz://L1", "png"), first);
    EXPECT_NE(cache.MakeFileName("qz://L2", "png"), first);

    CTempHome::WriteFile(first, "level");
    const std::string second = cache.MakeFileName("qz://L1", "png");
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "1.png");
    CTempHome::WriteFile(second, "level");
    EXPECT_EQ(cache.MakeFileName("qz://L1", "png"), first.substr(0, first.size() - 4) + "2.png");
    // Making a name records nothing; an entry needs AddFile.
    EXPECT_TRUE(cache.GetEntries().empty());
}

TEST_F(WebFileCache, LookupsAndAddingKeepTheFirstPath)
{
    CWebFileCache cache;
    const std::string file = cache.MakeFileName("qz://L1", "png");
    cache.AddFile("qz://L1", file);
    cache.AddFile("qz://L1", cacheFolder + "/other.png");
    EXPECT_EQ(cache.GetFile("qz://L1"), file);
    EXPECT_EQ(cache.GetFile("qz://L9"), "");
    EXPECT_FALSE(cache.HasFile("qz://L1"));  // recorded before its download arrived

    CTempHome::WriteFile(file, "level");
    EXPECT_TRUE(cache.HasFile("qz://L1"));
    // HasFile looks at the disk on each call, while GetFile still returns the recorded path after
    // the file is gone.
    std::remove(file.c_str());
    EXPECT_FALSE(cache.HasFile("qz://L1"));
    EXPECT_EQ(cache.GetFile("qz://L1"), file);
    EXPECT_FALSE(cache.HasFile("qz://L9"));
}

TEST_F(WebFileCache, ReadingKeepsOnlyExistingFilesInTheCacheFolderOncePerId)
{
    const std::string kept = cacheFolder + "/tempYkept.png";
    const std::string second = cacheFolder + "/tempYsecond.png";
    const std::string outside = home.Root() + "/work/outside.png";
    for (const std::string& path : {kept, second, outside})
        CTempHome::WriteFile(path, "level");
    // Only the first L1 can stay: L2 has no file, L3 lies outside, L4 begins with the cache folder
    // but climbs to data/outside.png, the second L1 repeats an id, and Other is not an Entry.
    CTempHome::WriteFile(indexPath, "<WebCache>\n" + Entry("qz://L1", kept) + Entry("qz://L2", cacheFolder + "/gone.png") +
                                        Entry("qz://L3", outside) + Entry("qz://L4", cacheFolder + "/../../outside.png") +
                                        Entry("qz://L1", second) + "<Other>\n<Value>\n" + second +
                                        "\n</Value>\n</Other>\n</WebCache>\n");
    {
        CWebFileCache cache;
        EXPECT_EQ(cache.GetFile("qz://L1"), kept);
        EXPECT_EQ(cache.GetEntries().size(), 1u);
        // All the dropped entries together give a single warning.
        EXPECT_EQ(warnings.lines.size(), 1u);
        EXPECT_TRUE(cache.Save());
        EXPECT_EQ(SavedEntries(), std::vector<std::string>{"qz://L1=" + kept});
    }
    // Files are never deleted, whatever the index held.
    for (const std::string& path : {kept, second, outside})
        EXPECT_TRUE(std::ifstream(path).good()) << path;
}

TEST_F(WebFileCache, EmptyIndexSavesABareRoot)
{
    {
        CWebFileCache cache;  // no index file yet: nothing read, nothing logged
        EXPECT_TRUE(cache.GetEntries().empty());
    }
    EXPECT_TRUE(warnings.lines.empty());
    // SavedEntries also expects a readable file with a WebCache root, so a missing index would
    // fail here rather than pass as empty.
    EXPECT_TRUE(SavedEntries().empty());  // written by the destructor
}

TEST_F(WebFileCache, BinaryOrHugeIndexStartsEmptyWithOneLine)
{
    const std::string file = cacheFolder + "/tempYkept.png";
    CTempHome::WriteFile(file, "level");
    // The padding alone fills the limit, so the tags push the size past it. The entry is valid and
    // its file exists, leaving size as the reason it is not read.
    const std::string huge = "<WebCache>\n" + std::string(CWebFileCache::kMaxIndexBytes, ' ') +
                             Entry("qz://L1", file) + "</WebCache>\n";
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    const std::string binary("\0\x01\xff\xfe<<>\0\x80garbage", 16);
    for (const std::string& content : {huge, binary}) {
        warnings.lines.clear();
        CTempHome::WriteFile(indexPath, content);
        {
            CWebFileCache cache;
            EXPECT_TRUE(cache.GetEntries().empty());
            // A refused index does not disable the cache: the destructor at the end of this scope
            // replaces it with a readable one holding the new entry.
            cache.AddFile("qz://L5", file);
        }
        EXPECT_EQ(warnings.lines.size(), 1u) << content.size();
        EXPECT_EQ(SavedEntries(), std::vector<std::string>{"qz://L5=" + file});
        EXPECT_TRUE(std::ifstream(file).good());
    }
}

}  // namespace
