/*
 * Maps a type name to a new listener by exact, case-sensitive comparison; an unmatched name is
 * logged and gives null, so the result must be tested before use.
 */
#include "pindle_full/icollisionlistener.h"

#include "pindle_full/ccannoncollision.h"
#include "pindle_full/cscriptedcollisions.h"
#include "vosk/tasks/log.h"

namespace pindle {

ICollisionListener* ICollisionListener::CreateNew(const std::string& type)
{
    if (type == "scripted")
        return new CScriptedCollisions;
    if (type == "cannon")
        return new CCannonCollision;
    vosk::CLog::GetSingleton()->Error()
        << "[ERROR] ICollisionListener::CreateNew() - couldn't create a new ICollisionListener of type: " << type
        << std::endl;
    return nullptr;
}

}  // namespace pindle
