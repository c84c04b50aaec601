// Fuzzes one console line under a console guard that refuses "quit" (in any case) and every
// assignment and lets all else go. Besides surviving any bytes: no command runs that the
// guard was not asked about first, "quit" never runs, no variable changes, and a refusal's
// answer never reaches a command (a refused argument refuses the call it feeds).

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "console_fixture.h"
#include "fuzz_support.h"
#include "vosk/tasks/consoleguard.h"

namespace {

const char kRefused[] = "\x01refused\x02";

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The command name of a path: what follows the last "::".
std::string NameOf(const std::string& path)
{
    const std::string::size_type hop = path.rfind("::");
    return Lower(hop == std::string::npos ? path : path.substr(hop + 2));
}

class CQuitGuard : public vosk::IConsoleGuard
{
public:
    bool Allow(EAction action, const std::string& path, const vosk::CConsoleParams*, std::string& answer) override
    {
        if (action == kAssignment || NameOf(path) == "quit") {
            answer = kRefused;
            return false;
        }
        if (action == kCommand)
            ++asked[NameOf(path)];
        return true;
    }

    std::map<std::string, int> asked;
};

// Counts its runs before the recording command of the same name does its work.
class CCountingCommand : public vosk::CConsoleCommand
{
public:
    CCountingCommand(vosk::CConsoleCommand* inner, int& runs) : inner(inner), runs(runs) {}
    std::string Execute(vosk::CConsoleParams* params) override
    {
        ++runs;
        return inner->Execute(params);
    }
    std::string Execute() override
    {
        ++runs;
        return inner->Execute();
    }

private:
    vosk::CConsoleCommand* inner;
    int& runs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string line = fuzzsupport::Text(data, size);

    fuzzsupport::CFuzzConsole fixture;
    std::map<std::string, int> runs;
    std::map<std::string, std::unique_ptr<CCountingCommand>> counting;
    for (auto& command : fixture.commands) {
        counting[command.first].reset(new CCountingCommand(command.second.get(), runs[command.first]));
        fixture.console.AddCommand(command.first, counting[command.first].get());
    }

    CQuitGuard guard;
    {
        vosk::CConsoleGuardScope scope(&guard);
        fixture.console.Execute(line, false);
    }

    FUZZ_CHECK(runs["quit"] == 0);
    for (const auto& run : runs)
        FUZZ_CHECK(run.second <= guard.asked[run.first]);
    FUZZ_CHECK(fixture.level == 3);
    FUZZ_CHECK(fixture.gravity == 9.81f);
    FUZZ_CHECK(fixture.sound);
    FUZZ_CHECK(fixture.lives == 5u);
    FUZZ_CHECK(fixture.console.GetVariableValue("x") == "7");
    FUZZ_CHECK(vosk::GetConsoleGuard() == nullptr);
    if (line.find(kRefused) == std::string::npos)
        FUZZ_CHECK(fixture.journal.find(kRefused) == std::string::npos);
    return 0;
}
