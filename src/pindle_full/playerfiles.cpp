/*
 * Loads a player's XML file by reading it into memory up to the byte cap, then parsing it under a
 * watcher that counts elements and sets the attribute and text caps. Passing a cap gives a null
 * tree, a log line and an entry in a process-wide set of refused paths. The save check consults
 * that set, so it can protect only a file that was read earlier in the run.
 */
#include "pindle_full/playerfiles.h"

#include <set>
#include <string_view>

#include "pindle_full/gameutils.h"
#include "pindle_full/savenotices.h"
#include "platform/file_system.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_parser.h"

namespace pindle {

namespace {

std::set<std::string>& RefusedFiles()
{
    static std::set<std::string> refused;
    return refused;
}

// Holds the tree to the caps; notes what it passed, in words.
class CPlayerFileLimits final : public vosk::CXmlElementWatcher
{
public:
    // The count rises before the test, so element 65536 is still admitted and element 65537 is
    // turned away.
    bool Admit(const vosk::CXmlNode*, std::string_view) override
    {
        if (++elements <= kMaxPlayerFileElements)
            return true;
        excess = "more than " + std::to_string(kMaxPlayerFileElements) + " elements";
        return false;
    }
    vosk::CXmlTreeLimits GetTreeLimits() const override
    {
        vosk::CXmlTreeLimits limits;
        limits.attributes = kMaxPlayerFileAttributes;
        limits.textBytes = kMaxPlayerFileBytes;
        return limits;
    }
    void OnTreeLimit(vosk::EXmlTreeLimit limit) override
    {
        if (limit == vosk::EXmlTreeLimit::kAttributes)
            excess = "more than " + std::to_string(kMaxPlayerFileAttributes) + " attributes";
        else
            excess = "more than " + std::to_string(kMaxPlayerFileBytes) + " bytes of text";
    }
    // Empty as long as no cap was passed; ReadPlayerFile takes text here as the sign of a refusal.
    std::string excess;

private:
    std::size_t elements = 0;
};

}  // namespace

vosk::CXmlNode* ReadPlayerFile(const std::string& path, const char* who, const char* what, bool* refused)
{
    if (refused)
        *refused = false;
    std::string contents;
    bool tooLarge = false;
    // A FIFO or a device is refused rather than waited on, as a file that is not there.
    platform::ReadRegularFileUpTo(path, kMaxPlayerFileBytes, contents, tooLarge);
    std::string excess;
    vosk::CXmlNode* root = nullptr;
    if (tooLarge) {
        excess = "is larger than " + std::to_string(kMaxPlayerFileBytes) + " bytes";
    } else {
        CPlayerFileLimits limits;
        vosk::CXmlHandler handler;
        handler.SetWatcher(&limits);
        vosk::CXmlParser parser;
        parser.ParseLines(contents, handler);
        root = handler.GetRootNode();
        if (!limits.excess.empty()) {
            excess = "has " + limits.excess;
            // A stopped parse may leave a partial tree. It is freed here, since a caller given it
            // could take it for the player's whole progress and later save it over the file.
            vosk::CXmlNode::FreeNode(root);
            root = nullptr;
        }
    }
    if (excess.empty())
        return root;
    if (refused)
        *refused = true;
    vosk::CLog::GetSingleton()->Warning() << who << " - \"" << LoggableName(path) << "\" " << excess
                                          << ", more than any player's file; nothing was read, and the file is "
                                             "kept as it is"
                                          << std::endl;
    // Each refused read logs, but only the first insertion of a path tells the player.
    if (RefusedFiles().insert(path).second)
        TellPlayerFileRefused(what);
    return nullptr;
}

// Paths are compared as exact text, so a save must spell the path as the read did. An entry stays
// until ForgetRefusedPlayerFiles, even if a later read succeeds.
bool IsPlayerFileRefused(const std::string& path) { return RefusedFiles().count(path) != 0; }

bool MaySaveOverPlayerFile(const std::string& path, const char* who)
{
    if (!IsPlayerFileRefused(path))
        return true;
    vosk::CLog::GetSingleton()->Warning() << who << " - not saved: \"" << LoggableName(path)
                                          << "\" was too large to read, and is kept as it is" << std::endl;
    return false;
}

void ForgetRefusedPlayerFiles() { RefusedFiles().clear(); }

}  // namespace pindle
