#pragma once
// Helpers of the cursor, fader and background tests: a private working folder holding copies
// of chosen files of the game's data set, and a platform cursor that records what reaches it.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/temp_home.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/utils/xml/xml.h"

namespace scenetest {

// The game's working folder in the source tree.
inline std::filesystem::path GameFolder() { return std::filesystem::path(PINDLE_TEST_DATA_DIR) / "../../game"; }

// The whole game folder copied into the working folder, without the log a run there left
// (tests that start the game read their own log afterwards).
inline void CopyGameFolderHere()
{
    std::filesystem::copy(GameFolder(), ".", std::filesystem::copy_options::recursive);
    std::filesystem::remove("log.txt");
}

// A fresh working folder (and home) with copies of the named game files ("data/gfx/x.png").
class CGameFiles
{
public:
    explicit CGameFiles(std::initializer_list<const char*> files = {})
    {
        for (const char* file : files)
            Copy(file);
    }

    static void Copy(const std::string& file)
    {
        const std::filesystem::path target(file);
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(GameFolder() / file, target, std::filesystem::copy_options::overwrite_existing);
    }

    static void Remove(const std::string& file) { std::filesystem::remove(file); }

private:
    testsupport::CTempHome home;
};

// Counts the platform cursor's show and hide requests while it is the bridge's hardware.
class CCountingHardware : public vosk::IMouseHardware
{
public:
    // The base's destructor takes it off the bridge again.
    CCountingHardware() { vosk::CEventBridge::GetSingleton()->SetMouseHardware(this); }

    void ShowCursor() override { ++shows; }
    void HideCursor() override { ++hides; }
    void SetCursor(int) override {}
    void GrabInput(bool) override {}

    int shows = 0;
    int hides = 0;
};

// The tree of an XML text (the caller frees it), or null.
inline vosk::CXmlNode* ParseXml(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

inline std::string XmlText(const vosk::CXmlNode* node)
{
    std::string text;
    vosk::CXmlStreamHandler writer;
    writer.SetOneLine(true);
    writer.WriteNodeTree(node, text);
    return text;
}

}  // namespace scenetest
