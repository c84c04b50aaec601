#include "vosk/gfx/mouseable.h"

#include "vosk/input/mouse.h"

namespace vosk {

// Only an existing hub can list the object: none is created for it at shutdown.
IMouseable::~IMouseable()
{
    if (CMouse* hub = CMouse::GetExisting())
        hub->ForgetMouseable(this);
}

}  // namespace vosk
