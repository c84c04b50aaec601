#pragma once
// The script commands that record and replay solutions, bound to one gameplay:
// "DebugOpenRecording" (file, taken as text) and "RecordingPlay" (file) open the file with a
// new pindle::CPlaybackPlayer and install it with the bound interface's SetPlayback.
// "DebugOpenRecording" without a file would ask an open-file dialog, which the game has not:
// it opens nothing, as a cancelled dialog, with one log line; "RecordingPlay" without one
// answers "Error - RecordingPlay( filename ) requires at least one parameter.".
// "RecordingStart" (an optional name, taken as text, becomes the recording's name) installs a
// new pindle::CPlaybackRecorder with the bound interface's SetPlayback; "RecordingStop"
// installs none, which deletes the current playback. Both answer "". The caller owns the
// commands. Main thread only.

namespace vosk {
class CConsoleCommand;
}

namespace pindle {

class IPindleGameplayInterface;

vosk::CConsoleCommand* NewDebugOpenRecordingCommand(IPindleGameplayInterface* bound);
vosk::CConsoleCommand* NewRecordingStartCommand(IPindleGameplayInterface* bound);
vosk::CConsoleCommand* NewRecordingStopCommand(IPindleGameplayInterface* bound);
vosk::CConsoleCommand* NewRecordingPlayCommand(IPindleGameplayInterface* bound);

}  // namespace pindle
