#include "vosk/tasks/consoleguard.h"

#include <utility>

namespace vosk {

namespace {

struct CGuardState
{
    IConsoleGuard* guard = nullptr;
    std::vector<std::string> hops;  // namespaces of the hops under way, innermost last
    unsigned long refusals = 0;
    std::string lastRefusal;
};

CGuardState& State()
{
    static CGuardState state;
    return state;
}

}  // namespace

CConsoleGuardScope::CConsoleGuardScope(IConsoleGuard* guard) : previous(State().guard)
{
    savedHops.swap(State().hops);
    State().guard = guard;
}

CConsoleGuardScope::~CConsoleGuardScope()
{
    State().hops.swap(savedHops);
    State().guard = previous;
}

IConsoleGuard* GetConsoleGuard() { return State().guard; }

namespace console_guard {

std::string PathOf(const std::string& name)
{
    const std::vector<std::string>& hops = State().hops;
    return hops.empty() ? name : hops.back() + "::" + name;
}

bool Check(IConsoleGuard::EAction action, const std::string& path, const CConsoleParams* params, std::string& answer)
{
    CGuardState& state = State();
    if (!state.guard)
        return true;
    answer.clear();
    if (state.guard->Allow(action, path, params, answer))
        return true;
    ++state.refusals;
    state.lastRefusal = answer;
    return false;
}

unsigned long RefusalCount() { return State().refusals; }

const std::string& LastRefusal() { return State().lastRefusal; }

CHop::CHop(const std::string& space) { State().hops.push_back(space); }

CHop::~CHop() { State().hops.pop_back(); }

}  // namespace console_guard

}  // namespace vosk
