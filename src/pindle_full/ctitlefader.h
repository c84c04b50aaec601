#pragma once
// The screen fader: a picture over the whole screen that fades to black or from black
// between menus, levels, the map and the editor.
//
// pindle::CTitleFader is the fade itself: its visible amount v runs from 1 (nothing covers the
// screen) to 0 (black) in a fade to black, and back in a fade from black, over the fade's
// length. The cover's alpha is (1 - v) * 280, clamped to 255 (opaque for v up to about
// 0.089); its picture is "data/gfx/title_fader_01.png" while v >= 0.5 and
// "data/gfx/title_fader_00.png" below. A fade to black hides the sprite cursor once v drops
// below 0.35 and keeps its black cover at the end; a fade from black shows the cursor again
// once v passes 0.35 and drops its cover at the end.
//
// pindle::CBlackFaderUpdator is the one cooperative job that runs the fade every 8 ms. It ends
// itself 250 ms after the last fade started has run its time, and its end removes any cover
// left, so the screen is uncovered again even after a fade to black. FadeToBlack and
// FadeFromBlack start a fade (making the job when there is none, else moving its end).
// The fade and the job measure on the global time.
// Main thread only.

#include <string>
#include <vector>

#include "vosk/tasks/fakethread.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CTitleFader
{
public:
    enum EMode
    {
        kIdle = 0,
        kToBlack = 1,
        kFromBlack = 2
    };

    CTitleFader() = default;
    CTitleFader(const CTitleFader&) = delete;
    CTitleFader& operator=(const CTitleFader&) = delete;

    // Restarts the fade in the mode over ms and updates it at once.
    void Start(int mode, unsigned int ms);
    void Update();
    // 1 when nothing covers the screen, 0 when it is black.
    float GetVisibleAmount() const;

    int GetMode() const { return mode; }
    int GetCurrentImage() const { return currentImage; }
    vosk::CSprite* GetCover() const { return cover.Get(); }
    const std::vector<std::string>& GetImages() const { return images; }

private:
    int mode = kIdle;
    int currentImage = -1;
    vosk::CSmartPtr<vosk::CSprite> cover;
    vosk::CTimer stopwatch;
    unsigned int duration = 0;
    std::vector<std::string> images;
};

class CBlackFaderUpdator : public vosk::CFakeThread
{
public:
    explicit CBlackFaderUpdator(unsigned int endTime);
    // Updates the fade once more, then deletes it (its cover goes with it).
    ~CBlackFaderUpdator() override;

    void Update() override;

    // The running job, or null.
    static CBlackFaderUpdator* GetExisting();

    unsigned int GetEndTime() const { return endTime; }
    void SetEndTime(unsigned int ms) { endTime = ms; }
    CTitleFader* GetFader() const { return fader; }

private:
    unsigned int endTime;
    CTitleFader* fader;  // owned
};

void FadeToBlack(unsigned int ms);
void FadeFromBlack(unsigned int ms);

// The fade pictures and brushes held for the whole game ("data/gfx/title_fader_00.png" ...
// "_07.png" and "data/gfx/pindle_brush_01.png" ... "_06.png"), preloaded in steps so that the
// game's first frame does not wait for full-screen pictures it does not show: PreloadFadeImages
// takes the picture a fade from black opens with ("_00"), PreloadNextFadeImage the next step
// each call: that picture first when it is not held yet, then "_01" (the other picture a fade
// shows), the brushes, and "_02" to "_07" one a call (false once all are held).
void PreloadFadeImages();
bool PreloadNextFadeImage();
// Gives back what the preloads took: the fader pictures and the brushes.
void UnloadFadeImages();

}  // namespace pindle
