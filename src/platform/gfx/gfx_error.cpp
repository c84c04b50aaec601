/*
 * Keeps one failure text for the whole process, which Fail overwrites and callers read back, and
 * maps result codes to fixed names.
 */
#include "platform/gfx/gfx_error.h"

namespace platform {
namespace gfx {

namespace {
std::string& ErrorText()
{
    // Constructed on first use, so a call made during static initialisation still finds a valid
    // string.
    static std::string text;
    return text;
}
}  // namespace

const char* ResultName(EResult r)
{
    switch (r) {
    case EResult::Ok: return "ok";
    case EResult::InvalidCall: return "invalid call";
    case EResult::DeviceLost: return "device lost";
    case EResult::DeviceNotReset: return "device not reset";
    case EResult::OutOfMemory: return "out of memory";
    case EResult::NotAvailable: return "not available";
    case EResult::InvalidData: return "invalid data";
    case EResult::TooLarge: return "too large";
    }
    return "unknown result";
}

// The reference tracks later failures; copy the text to keep it past the next Fail.
const std::string& LastErrorText() { return ErrorText(); }

void ClearLastError() { ErrorText().clear(); }

EResult Fail(EResult r, const std::string& text)
{
    ErrorText() = text;
    return r;
}

}  // namespace gfx
}  // namespace platform
