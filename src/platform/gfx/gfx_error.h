#pragma once
// The text of the graphics device's last failure, so that a caller that logs can say why.
// Failing operations set it and return their result code; successful ones leave it.
// Main thread only.

#include <string>

#include "platform/gfx/gfx_types.h"

namespace platform {
namespace gfx {

const std::string& LastErrorText();
void ClearLastError();

// Sets the last error text and returns the given result, for `return Fail(...)`.
EResult Fail(EResult r, const std::string& text);

}  // namespace gfx
}  // namespace platform
