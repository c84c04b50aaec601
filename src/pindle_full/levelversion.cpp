/*
 * Reads a level document's version and decides by text order whether it has the old layout.
 */
#include "pindle_full/levelversion.h"

#include "vosk/utils/xml/xml_node.h"

namespace pindle {

const char* const kLevelVersion = "1.8.0";
const char* const kFirstCurrentLayout = "1.3.0";

std::string GetLevelVersion(const vosk::CXmlNode* root)
{
    // The default goes in first, so it stands when there is no root.
    std::string version = kLevelVersion;
    if (root)
        root->ReadAttribute("version", version);
    return version;
}

bool IsVersionBelow(const std::string& version, const std::string& other) { return version.compare(other) < 0; }

bool IsLegacyLevelVersion(const std::string& version) { return IsVersionBelow(version, kFirstCurrentLayout); }

}  // namespace pindle
