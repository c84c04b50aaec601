/*
 * Turns text into simulated key presses on a keyboard listener. Clipboard text goes through the
 * same filter and limit as text passed in directly.
 */
#include "vosk/ui/pastetext.h"

#include <algorithm>
#include <cctype>

#include "platform/clipboard.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/input/keynames.h"
#include "vosk/tasks/log.h"

namespace vosk {
namespace ui {

int TypeText(IKeyboardListener& listener, const std::string& text, bool wasCut)
{
    std::string kept;
    kept.reserve(std::min<std::size_t>(text.size(), kMaxPastedCharacters));
    bool cut = wasCut;
    for (const char c : text) {
        if (c < 32 || c > 126)
            continue;
        // Tested before the append, so exactly 4096 printable characters pass uncut and the 4097th
        // sets the flag.
        if (int(kept.size()) == kMaxPastedCharacters) {
            cut = true;
            break;
        }
        kept += c;
    }
    if (cut)
        CLog::GetSingleton()->Warning() << "[WARNING] PasteText: the pasted text was cut to its first "
                                        << int(kept.size()) << " characters" << std::endl;
    for (const char c : kept) {
        const int key =
            GetKeyCodeFromName(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
        // The character must be set before the key goes down, because the UI task reads it while
        // handling the press. For "A" the listener gets the character "A" with the key code of
        // "a".
        listener.SetUnicode(c);
        listener.OnKeyDown(key);
        listener.OnKeyUp(key);
    }
    return int(kept.size());
}

int PasteClipboardText(IKeyboardListener& listener)
{
    bool cut = false;
    std::string error;
    const std::string text = platform::GetClipboard()->GetText(error, &cut);
    // An error only adds a warning; whatever text came back is still typed.
    if (!error.empty())
        CLog::GetSingleton()->Warning() << "[WARNING] Clipboard: " << error << std::endl;
    return TypeText(listener, text, cut);
}

}  // namespace ui
}  // namespace vosk
