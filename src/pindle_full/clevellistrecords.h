#pragma once
// The level XML's wall-pin list ("WallPins", one "WallPin" per pin) and force-object list
// ("ForceObjects", one "ForceObject" each): records made for one read or write around the
// physics task's lists. Reading destroys what the list held, then appends one new object per
// child of that name in document order (children of other names are skipped); every wall pin
// read gets the record's physics task. Writing appends one child per object in list order.
// Main thread only.

#include <vector>

#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

class CForceObject;
class CPhysicsTask;
class CWallPin;

struct CWallPinsRecord
{
    std::vector<CWallPin*>* pins = nullptr;  // the objects are owned by the list
    CPhysicsTask* task = nullptr;

    void Serialize(vosk::CXmlFileSys& fs);
};

struct CForceObjectsRecord
{
    std::vector<CForceObject*>* forces = nullptr;  // the objects are owned by the list
    CPhysicsTask* task = nullptr;                  // not passed on

    void Serialize(vosk::CXmlFileSys& fs);
};

}  // namespace pindle
