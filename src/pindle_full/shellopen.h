#pragma once
// Opening a web page or a file with the desktop's chosen program: "xdg-open" is started
// directly with the target as its one argument (never through a shell) and not waited for.
// Accepted targets: an address beginning with "http://" or "https://" without control bytes,
// or an existing local file or folder (handed over as its full path). Refused with one log
// line: anything else, and local files that would run rather than open (executable files,
// ".desktop" launchers). Main thread only.

#include <string>

namespace pindle {

// True when the opener was started.
bool OpenWithShell(const std::string& target);

}  // namespace pindle
