/*
 * Hands its arguments to the base widget and adds no behaviour of its own; event handling is
 * entirely inherited.
 */
#include "pindle_full/ui/cguistopevents.h"

namespace pindle {

CGuiStopEvents::CGuiStopEvents(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, bool relative,
                               const std::string& name, const std::string& spriteFile)
    : vosk::ui::CWidget(parent, rect, relative, name, spriteFile)
{
}

CGuiStopEvents::~CGuiStopEvents() = default;

}  // namespace pindle
