#pragma once
// pindle::CSlideShow ("popup_slideshow", id 5): a pop-up without a widget that shows a row of
// pictures, each for its time, and runs a console line after the last one has gone. The
// credits are such a show ("data/gfx/credits.xml").
//
// Show file (root "SlideShow" when written; the root's name is not tested when read):
//   <CommandAtEnd>line run after the last slide</CommandAtEnd>
//   <Slide filename="data/gfx/..." wait_time="3000"/>   any number, in showing order
// A "Slide" without wait_time stays 3000 ms. Making a show first writes a sample of the
// format, with one slide, to "temp/slideshow.xml" (silently skipped when that cannot be
// written).
//
// Each handler step (Update): an empty show ends (done, no command). Otherwise the first
// slide leaves once the slide timer shows strictly more than its wait_time; the timer then
// restarts, and when no slide is left the command at end runs (pindle::ExecuteConsoleLine)
// and the show is done. The slide on screen is loaded when it first comes up (through the
// sprite factory, drawn without the camera), so the next picture appears in the step that
// takes the previous one away; at most one slide changes per step. The slide timer runs from
// the show's creation. RequestClose (Escape, through the handler) ends the show without the
// command.
//
// The show file and every slide's file name must pass pindle::IsSafeDataPath; a refused
// name, and a file that does not read, give an empty show (one warning line). The show never
// slides: all its positions are (0, 0). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
class CXmlFileSys;
}  // namespace vosk

namespace pindle {

class CSlideShow : public IPopUpWindow
{
public:
    static const std::uint32_t kDefaultWaitTime = 3000;

    struct CSlide
    {
        std::string filename;
        std::uint32_t wait_time = kDefaultWaitTime;
        vosk::CSmartPtr<vosk::CSprite> sprite;
    };

    explicit CSlideShow(const std::string& fileName);
    ~CSlideShow() override;

    void Update() override;
    bool IsMoving() const override { return false; }
    bool IsCloseRequested() const override { return done; }
    void RequestClose() override { done = true; }

    // Reads the show from the node (read mode) or writes it into the node (write mode).
    void Serialize(vosk::CXmlFileSys& fs);

    const std::vector<std::unique_ptr<CSlide>>& GetSlides() const { return slides; }
    const std::string& GetCommandAtEnd() const { return commandAtEnd; }
    bool IsDone() const { return done; }

private:
    bool Load(const std::string& fileName);
    void ShowFirstSlide();

    bool done;
    std::vector<std::unique_ptr<CSlide>> slides;
    vosk::CTimer slideTimer;
    std::string commandAtEnd;
};

// The creator of the pop-up table (id 5): the first argument is the show file.
IPopUpWindow* MakeSlideShow(const std::vector<std::string>& args);

}  // namespace pindle
