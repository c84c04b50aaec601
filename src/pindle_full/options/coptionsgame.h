#pragma once
// The game options: screen, sound and online behaviour, kept in the XML root "GameOptions"
// with one child element per field, in field order. Read and written by the global options
// (cglobaloptions.h); fields are read and set directly by their users.
//
// `fullscreen` follows the window: RefreshFullscreen takes the window's present display mode
// from the graphics layer's record (vosk::impl::CGlobalD3D) when that exists, and Serialize
// does so before every write.

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class COptionsGame
{
public:
    COptionsGame();

    // Reads or writes every key by the context's mode; writing runs RefreshFullscreen first.
    void Serialize(vosk::CXmlFileSys& fs);

    // `fullscreen` takes the window's present display mode (0, 1 or 2) when the graphics
    // layer's record exists.
    void RefreshFullscreen();

    int fullscreen;             // 0 windowed, 1 full screen, 2 desktop-sized window
    int resolution;             // window width in pixels
    int resolutionY;            // window height; 0: derived from the width when applied
    float soundFxVolume;
    float musicVolume;
    bool automaticUpdates;
    bool playOffline;           // no automatic login to the online service
    bool showWelcomeMessage;    // cleared in memory once the welcome screen was shown
    bool registeredUser;
    bool touchpadControlsInUse;
};

}  // namespace pindle
