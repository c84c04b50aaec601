#pragma once
// The script commands that start and stop recording a solution, bound to one gameplay:
// "RecordingStart" (an optional name, taken as text, becomes the recording's name) installs a
// new pindle::CPlaybackRecorder with the bound interface's SetPlayback; "RecordingStop"
// installs none, which deletes the current playback. Both answer "". The caller owns the
// commands. Main thread only.

namespace vosk {
class CConsoleCommand;
}

namespace pindle {

class IPindleGameplayInterface;

vosk::CConsoleCommand* NewRecordingStartCommand(IPindleGameplayInterface* bound);
vosk::CConsoleCommand* NewRecordingStopCommand(IPindleGameplayInterface* bound);

}  // namespace pindle
