/*
 * Stores the last pin passed to Attach and empties that pin's joint list when destroyed.
 */
#include "pindle_full/cjointwallpin.h"

#include "pindle_full/cwallpin.h"

namespace pindle {

CJointWallPin::~CJointWallPin()
{
    if (pin)
        pin->GetJoints().clear();
}

CWallPin* CJointWallPin::Attach(CPhysicsTask*, void*, void*, CWallPin* newPin)
{
    attached = true;
    pin = newPin;
    return pin;
}

}  // namespace pindle
