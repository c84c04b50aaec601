/*
 * Moves the physics task's pointer lists to and from child elements of the current XML node: one
 * template handles each direction, and a thin Serialize per list picks between them. A record
 * whose list pointer is unset does nothing either way.
 */
#include "pindle_full/clevellistrecords.h"

#include <string>

#include "pindle_full/cforceobject.h"
#include "pindle_full/cwallpin.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

// Destroys the list's objects, then reads one new object from every child of that name;
// prepare readies a new object before it reads itself.
template <class T, class TPrepare>
void ReadList(vosk::CXmlFileSys& fs, std::vector<T*>& list, const std::string& name, TPrepare prepare)
{
    for (T* object : list)
        delete object;
    list.clear();
    // The old objects are already gone here, so a read without a current node leaves the list
    // empty.
    if (!fs.current)
        return;
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != name)
            continue;
        T* object = new T;
        // The order matters: a wall pin has its physics task before its own data is read, and
        // joins the list only once it is complete.
        prepare(*object);
        vosk::XmlConvertTo(child, *object);
        list.push_back(object);
    }
}

template <class T>
void WriteList(vosk::CXmlFileSys& fs, const std::vector<T*>& list, const std::string& name)
{
    for (T* object : list) {
        VOSK_XML_KEY(fs);
        fs.WriteValue(*object, name);
    }
}

}  // namespace

void CWallPinsRecord::Serialize(vosk::CXmlFileSys& fs)
{
    if (!pins)
        return;
    if (fs.IsWriting())
        WriteList(fs, *pins, "WallPin");
    else
        ReadList(fs, *pins, "WallPin", [this](CWallPin& pin) { pin.SetTask(task); });
}

void CForceObjectsRecord::Serialize(vosk::CXmlFileSys& fs)
{
    if (!forces)
        return;
    if (fs.IsWriting())
        WriteList(fs, *forces, "ForceObject");
    else
        ReadList(fs, *forces, "ForceObject", [](CForceObject&) {});
}

}  // namespace pindle
