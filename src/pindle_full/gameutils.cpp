/*
 * Helpers for running console lines, rewriting and cleaning text, and checking level hashes and
 * data paths. They work on their arguments alone, except that the current level's hash is kept
 * between SetCurrentLevelHash and its getter. ShowLevelRefusedMessage joins several of them: it
 * shortens the file name, quotes the text and runs the pop-up as a console line.
 */
#include "pindle_full/gameutils.h"

#include <cstdio>

#include "pindle_full/integrityconstants.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"

namespace pindle {

namespace {

std::string& CurrentLevelHash()
{
    static std::string hash;
    return hash;
}

}  // namespace

void ExecuteConsoleLine(const std::string& line)
{
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line, false);
}

std::string ReplaceUidTags(const std::string& text, const std::string& value)
{
    static const std::string open = "[UID]";
    static const std::string close = "[/UID]";
    std::string result;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type opened = text.find(open, from);
        if (opened == std::string::npos)
            break;
        // The closing tag is looked for behind the opening one, so a stray "[/UID]" in front
        // can never make the text repeat itself.
        const std::string::size_type closed = text.find(close, opened + open.size());
        if (closed == std::string::npos)
            break;
        // With the value "7", "a[UID]old[/UID]b" becomes "a[UID]7[/UID]b". The search goes on
        // behind the closing tag, so tags inside the value are never expanded.
        result.append(text, from, opened + open.size() - from);
        result += value;
        result += close;
        from = closed + close.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

vosk::CAnyContainer GetNamedGameValue(const std::string& name)
{
    if (name == "rocketImpactThreshold") {
        const CGlobalOptions* options = CGlobalOptions::GetSingleton();
        // Without options the default comes from a freshly made COptionsGameplay.
        return vosk::CAnyContainer(options ? options->gameplay->rocketImpactThreshold
                                           : COptionsGameplay().rocketImpactThreshold);
    }
    return vosk::CAnyContainer(0);
}

std::string FormatPlayTime(unsigned int milliseconds)
{
    char text[32];
    // 83456 ms gives "01:23:45": minutes, seconds and hundredths, cut off and not rounded. Minutes
    // may take more than two digits.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", milliseconds / 60000u, (milliseconds % 60000u) / 1000u,
                  (milliseconds % 1000u) / 10u);
    return text;
}

void SetCurrentLevelHash(const std::string& hash) { CurrentLevelHash() = hash; }

std::string GetCurrentLevelHash() { return CurrentLevelHash(); }

bool IsKnownLevelHash(const std::string& hash)
{
    for (const char* known : integrity::kKnownLevelHashes) {
        if (hash == known)
            return true;
    }
    return false;
}

bool IsSafeDataPath(const std::string& path)
{
    static const std::string root = "data/";
    // "data/" alone is refused too, since it names no file.
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\')
            return false;
    }
    std::string::size_type start = 0;
    // Only a whole part equal to ".." is refused: "data/../x" fails, "data/a..b" passes. After a
    // trailing slash the last part is empty, which is why start may equal the size.
    while (start <= path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string LoggableName(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 names stay readable.
        if (byte < 0x20 || byte == 0x7f)
            c = '?';
    }
    return out;
}

std::string MessageFileName(const std::string& fileName)
{
    const std::string::size_type slash = fileName.find_last_of("/\\");
    std::string name;
    for (const char c : slash == std::string::npos ? fileName : fileName.substr(slash + 1)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f && c != '"')
            name += c;
    }
    // 37 bytes and three dots make 40, the longest name returned.
    if (name.size() > 40)
        name = name.substr(0, 37) + "...";
    return name;
}

void ShowLevelRefusedMessage(const std::string& fileName, const std::string& why)
{
    const std::string name = MessageFileName(fileName);
    const std::string text = "Cannot open " + name + ": " + (why.empty() ? "it gives no level" : why) + ".";
    const std::string quoted = vosk::QuoteConsoleArgument(text);
    // If quoting gives nothing back, no pop-up is opened, as the line would lack an argument.
    if (quoted.empty())
        return;
    ExecuteConsoleLine("Game::OpenPopUp(\"popup_messagebox\", " + quoted +
                       ", \"Game::ClosePopUp()\", \"Level not opened\", \"\")");
}

}  // namespace pindle
