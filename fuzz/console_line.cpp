// Fuzzes one console line on a console with recording commands and bound variables.
// Besides surviving any bytes, a text that the quoting helper accepts must reach a command
// as exactly one text parameter, unchanged, and run nothing else.

#include <cstddef>
#include <cstdint>

#include "console_fixture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string line = fuzzsupport::Text(data, size);

    {
        fuzzsupport::CFuzzConsole fixture;
        fixture.console.Execute(line, false);
        fixture.console.Execute(line, true);
    }

    if (vosk::CanQuoteConsoleArgument(line)) {
        const std::string quoted = vosk::QuoteConsoleArgument(line);
        for (const std::string& call : {"f(" + quoted + ")", "Game::f(" + quoted + ")", "f(" + quoted + "); "}) {
            fuzzsupport::CFuzzConsole fixture;
            fixture.console.Execute(call, false);
            FUZZ_CHECK(fixture.journal == "f(S:" + line + ");");
        }
    }
    return 0;
}
