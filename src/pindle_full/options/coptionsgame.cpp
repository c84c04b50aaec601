/*
 * Sets the starting values of the game settings, moves them to and from XML, and brings the
 * display mode in line with the window before writing.
 */
#include "pindle_full/options/coptionsgame.h"

#include "pindle_full/options/optionkey.h"
#include "vosk/gfx/globald3d.h"

namespace pindle {

COptionsGame::COptionsGame()
    : fullscreen(2),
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
    // Skipped when reading, since the window's mode must not take the place of the one the file
    // supplies.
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
    // Without a graphics record `fullscreen` keeps its value, for example the built-in 2.
    if (vosk::impl::CGlobalD3D* graphics = vosk::impl::CGlobalD3D::GetExisting())
        fullscreen = graphics->GetDeviceInfo()->fullscreenMode;
}

}  // namespace pindle
