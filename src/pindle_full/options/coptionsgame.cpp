#include "pindle_full/options/coptionsgame.h"

#include <utility>

#include "pindle_full/options/optionkey.h"

namespace pindle {

namespace {

COptionsGame::FDisplayModeSource& DisplayModeSource()
{
    static COptionsGame::FDisplayModeSource source;
    return source;
}

}  // namespace

COptionsGame::COptionsGame()
    : fullscreen(1),
      resolution(1024),
      resolutionY(0),
      soundFxVolume(1.0f),
      musicVolume(1.0f),
      automaticUpdates(true),
      playOffline(false),
      showWelcomeMessage(true),
      registeredUser(false),
      touchpadControlsInUse(false)
{
}

void COptionsGame::Serialize(vosk::CXmlFileSys& fs)
{
    if (fs.IsWriting())
        RefreshFullscreen();
    PINDLE_OPTION(fs, fullscreen);
    PINDLE_OPTION(fs, resolution);
    PINDLE_OPTION(fs, resolutionY);
    PINDLE_OPTION(fs, soundFxVolume);
    PINDLE_OPTION(fs, musicVolume);
    PINDLE_OPTION(fs, automaticUpdates);
    PINDLE_OPTION(fs, playOffline);
    PINDLE_OPTION(fs, showWelcomeMessage);
    PINDLE_OPTION(fs, registeredUser);
    PINDLE_OPTION(fs, touchpadControlsInUse);
}

void COptionsGame::RefreshFullscreen()
{
    const FDisplayModeSource& source = DisplayModeSource();
    int mode = 0;
    if (source && source(mode))
        fullscreen = mode;
}

void COptionsGame::SetDisplayModeSource(FDisplayModeSource source) { DisplayModeSource() = std::move(source); }

}  // namespace pindle
