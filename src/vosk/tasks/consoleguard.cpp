/*
 * Keeps the current guard, the namespace hops and the refusal record in one shared state. Scopes
 * swap the guard, hops prefix the paths, and Check records each refusal. A count that grew while a
 * line ran means something inside it was refused.
 */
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

CGuardState& ConsoleGuardState()
{
    static CGuardState state;
    return state;
}

}  // namespace

CConsoleGuardScope::CConsoleGuardScope(IConsoleGuard* guard) : previous(ConsoleGuardState().guard)
{
    // savedHops starts empty, so the swap both stores the outer hops and clears the current ones.
    savedHops.swap(ConsoleGuardState().hops);
    ConsoleGuardState().guard = guard;
}

CConsoleGuardScope::~CConsoleGuardScope()
{
    // Scopes must end in reverse order of creation, or an outdated guard comes back.
    ConsoleGuardState().hops.swap(savedHops);
    ConsoleGuardState().guard = previous;
}

IConsoleGuard* GetConsoleGuard() { return ConsoleGuardState().guard; }

namespace console_guard {

std::string PathOf(const std::string& name)
{
    const std::vector<std::string>& hops = ConsoleGuardState().hops;
    return hops.empty() ? name : hops.back() + "::" + name;
}

bool Check(IConsoleGuard::EAction action, const std::string& path, const CConsoleParams* params, std::string& answer)
{
    CGuardState& state = ConsoleGuardState();
    if (!state.guard)
        return true;
    answer.clear();
    if (state.guard->Allow(action, path, params, answer))
        return true;
    // The count, not the text, signals a refusal, since two refusals may give equal or empty
    // answers.
    ++state.refusals;
    state.lastRefusal = answer;
    return false;
}

unsigned long RefusalCount() { return ConsoleGuardState().refusals; }

const std::string& LastRefusal() { return ConsoleGuardState().lastRefusal; }

CHop::CHop(const std::string& space) { ConsoleGuardState().hops.push_back(space); }

CHop::~CHop() { ConsoleGuardState().hops.pop_back(); }

}  // namespace console_guard

}  // namespace vosk
