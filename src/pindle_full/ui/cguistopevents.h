#pragma once
// pindle::CGuiStopEvents: a plain widget that covers the screen (or a part of it) and takes
// the mouse events that reach it, so that widgets lying behind it get none. The pop-up layer
// puts one over the whole 1024 x 768 screen, named "stop_events", without a sprite, before
// its first box; menus and pages use it the same way. Main thread only.

#include <string>

#include "vosk/ui/widget.h"

namespace pindle {

class CGuiStopEvents : public vosk::ui::CWidget
{
public:
    CGuiStopEvents(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, bool relative, const std::string& name,
                   const std::string& spriteFile);
    ~CGuiStopEvents() override;
};

}  // namespace pindle
