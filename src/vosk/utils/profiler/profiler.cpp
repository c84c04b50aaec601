/*
 * Keeps the profile sink and the current location as process-wide state and lets scope objects
 * report to that sink. A scope's constructor starts its stopwatch and calls BeginScope; its
 * destructor sends the elapsed time to whichever sink is installed at that moment.
 */
#include "vosk/utils/profiler/profiler.h"

namespace vosk {

namespace {

IProfileHandler* profileHandler = nullptr;

struct CLocation
{
    std::string file;
    int line = 0;
    std::string function;
};

CLocation& Location()
{
    static CLocation location;
    return location;
}

}  // namespace

void SetProfileHandler(IProfileHandler* handler)
{
    profileHandler = handler;
}

IProfileHandler* GetProfileHandler()
{
    return profileHandler;
}

const std::string& GetProfileFile()
{
    return Location().file;
}

int GetProfileLine()
{
    return Location().line;
}

const std::string& GetProfileFunction()
{
    return Location().function;
}

CProfileScope::CProfileScope() : scopeId(0)
{
    Begin(std::string());
}

CProfileScope::CProfileScope(const std::string& function) : scopeId(0)
{
    // The name stays set after the scope ends, so a later scope made without a name reports it
    // again.
    Location().function = function;
    Begin(std::string());
}

CProfileScope::CProfileScope(const std::string& function, const std::string& extra) : scopeId(0)
{
    Location().function = function;
    Begin(extra);
}

CProfileScope::~CProfileScope()
{
    if (profileHandler)
        profileHandler->EndScope(scopeId, static_cast<int>(timer.GetTime()));
}

void CProfileScope::Begin(const std::string& extra)
{
    timer.Restart();
    if (profileHandler) {
        const CLocation& where = Location();
        scopeId = profileHandler->BeginScope(where.file, where.line, where.function, extra);
    }
}

}  // namespace vosk
