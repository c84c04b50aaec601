#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

// A double quote would end the literal early (the line language has no escape for it);
// line breaks and NUL bytes cannot travel inside one line of a script.
const std::string kUnquotable("\"\r\n\0", 4);

}  // namespace

bool CanQuoteConsoleArgument(const std::string& value)
{
    return value.find_first_of(kUnquotable) == std::string::npos;
}

std::string QuoteConsoleArgument(const std::string& value)
{
    if (!CanQuoteConsoleArgument(value)) {
        CLog::GetSingleton()->Warning()
            << "[WARNING] A text with a double quote or a line break cannot be a console argument; left out."
            << std::endl;
        return std::string();
    }
    return "\"" + value + "\"";
}

}  // namespace vosk
