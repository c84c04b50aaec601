#pragma once
// Names of keys: SDL 1.2 key symbols <-> the lower-case names that scripts use.

#include <string>

namespace vosk {

// "unknown key" for codes the table does not name.
std::string GetKeyNameFromCode(unsigned int code);
// Exact, case-sensitive match; tab, " " and "`" are accepted as aliases. 0 when unknown.
int GetKeyCodeFromName(const std::string& name);

}  // namespace vosk
