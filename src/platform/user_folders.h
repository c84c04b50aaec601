#pragma once
// The per-user folders the engine writes into, taken from the environment the way desktop
// Linux defines them: application data is $XDG_DATA_HOME or ~/.local/share, documents are
// $XDG_DOCUMENTS_DIR or ~/Documents, the temporary folder is $TMPDIR or /tmp.
// Relative values of the variables are ignored (they would depend on the working folder).
// Paths come back with "/" separators; nothing is created here. Reads only the environment
// and the password database; keeps no state.

#include <string>

namespace platform {

enum class EUserFolder
{
    ApplicationData,
    Documents,
};

// The folder without a trailing "/"; empty when no home folder is known and the variable is unset.
std::string GetUserFolder(EUserFolder folder);

// The user's home folder ($HOME, else the password database); empty when neither gives one.
std::string GetHomeFolder();

// The temporary folder, always ending in "/".
std::string GetTempFolder();

}  // namespace platform
