#pragma once
// Versions of the level document. A version is compared as text, character by character
// (plain string order, not by number): "1.10.0" is below "1.3.0" and "2.0" above "1.8.0".
// Levels are written as "1.8.0"; a document without a version counts as "1.8.0"; a document
// below "1.3.0" is in the old layout.

#include <string>

namespace vosk {
class CXmlNode;
}

namespace pindle {

extern const char* const kLevelVersion;       // "1.8.0", written into every level
extern const char* const kFirstCurrentLayout;  // "1.3.0"

// The root's "version" text, kLevelVersion when there is none (or no root).
std::string GetLevelVersion(const vosk::CXmlNode* root);
// True when version comes before other in text order.
bool IsVersionBelow(const std::string& version, const std::string& other);
// True for the old layout (below "1.3.0").
bool IsLegacyLevelVersion(const std::string& version);

}  // namespace pindle
