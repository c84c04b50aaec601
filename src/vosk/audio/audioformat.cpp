/*
 * Translates between SDL sample format codes and their names by searching one table in both
 * directions.
 */
#include "vosk/audio/audioformat.h"

#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

struct SFormatName
{
    const char* name;
    std::uint16_t code;
};

const SFormatName kFormats[] = {
    {"U8", 0x0008},     {"S8", 0x8008},     {"U16LSB", 0x0010},
    {"S16LSB", 0x8010}, {"U16MSB", 0x1010}, {"S16MSB", 0x9010},
};

// The same code as "S16LSB" in the table.
const std::uint16_t kDefaultFormat = 0x8010;

const SFormatName* FindName(const std::string& name)
{
    // Only the name asked for is upper-cased, so table names must be written in upper case;
    // "s16lsb" then finds "S16LSB".
    const std::string upper = StringToUpper(name);
    for (const SFormatName& format : kFormats)
        if (upper == format.name)
            return &format;
    return nullptr;
}

}  // namespace

std::string AudioFormatToName(std::uint16_t format)
{
    for (const SFormatName& known : kFormats)
        if (known.code == format)
            return known.name;
    return std::string();
}

std::uint16_t AudioFormatFromName(const std::string& name)
{
    // An unknown name is not reported; callers that care ask IsAudioFormatName first.
    const SFormatName* found = FindName(name);
    return found ? found->code : kDefaultFormat;
}

bool IsAudioFormatName(const std::string& name) { return FindName(name) != nullptr; }

}  // namespace vosk
