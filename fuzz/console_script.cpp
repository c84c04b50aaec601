// Fuzzes a script file run through ExecuteFile on a console with recording commands and
// bound variables. The input is the script file's contents.

#include <cstddef>
#include <cstdint>

#include "console_fixture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    static fuzzsupport::CMemoryFile script("pindle_fuzz_script");
    script.Write(data, size);

    fuzzsupport::CFuzzConsole fixture;
    FUZZ_CHECK(fixture.console.ExecuteFile(script.Path()).empty());
    return 0;
}
