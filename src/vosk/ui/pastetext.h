#pragma once
// Pasting as typing: the clipboard's text reaches a keyboard listener (the UI task) one
// key at a time, so the focused text field takes it as if the player typed it. Only the
// printable characters 32 to 126 are kept; each goes as SetUnicode (character), OnKeyDown
// and OnKeyUp with the key code of its lower-case name (a blank is 32, a character
// without a key name 0). At most kMaxPastedCharacters are typed; a longer text, or one
// the clipboard cut, is cut with one warning line. Main thread only.

#include <string>

namespace vosk {

class IKeyboardListener;

namespace ui {

constexpr int kMaxPastedCharacters = 4096;

// Types the printable characters of the text; wasCut says the text is already a part.
// Answers the number of characters typed.
int TypeText(IKeyboardListener& listener, const std::string& text, bool wasCut = false);
// Types the text of the clipboard of the window system SDL draws on; a text there that could
// not be read is the warning line "[WARNING] Clipboard: <reason>".
int PasteClipboardText(IKeyboardListener& listener);

}  // namespace ui
}  // namespace vosk
