/*
 * Maps uniform draws onto letters and digits and strings them together.
 */
#include "pindle_full/randomstring.h"

#include "vosk/utils/random/random.h"

namespace pindle {

char RandomAlphanumeric()
{
    const int drawn = vosk::Random(0, 61);
    // Draws 0-9 give digits, 10-35 give A-Z, 36-61 give a-z.
    if (drawn < 10)
        return static_cast<char>('0' + drawn);
    if (drawn < 36)
        return static_cast<char>('A' + drawn - 10);
    return static_cast<char>('a' + drawn - 36);
}

std::string GetRandomString(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += RandomAlphanumeric();
    return text;
}

}  // namespace pindle
