#pragma once
// Numbers of level records that must be finite: a child element read only where it gives a
// finite value (per coordinate for points); anything else keeps the field as it was.
// Written as usual.

#include <cmath>
#include <string>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

inline void KeepFinite(float& field, float read)
{
    if (std::isfinite(read))
        field = read;
}

inline void KeepFinite(vosk::math::CVector2<float>& field, const vosk::math::CVector2<float>& read)
{
    KeepFinite(field.x, read.x);
    KeepFinite(field.y, read.y);
}

// The child element `key` holding the field (a float or a float point).
template <class T>
void SerializeFinite(vosk::CXmlFileSys& fs, const char* key, T& field)
{
    if (fs.IsWriting()) {
        VOSK_XML_ELEMENT(fs, key, field);
        return;
    }
    T read = field;
    VOSK_XML_ELEMENT(fs, key, read);
    KeepFinite(field, read);
}

// The record of a round thing placed in the world with a picture: attribute "gfx_file" (the
// picture's file), then the finite "Position" and "Radius".
inline void SerializePictureRecord(vosk::CXmlFileSys& fs, std::string& file, vosk::math::CVector2<float>& position,
                                   float& radius)
{
    VOSK_XML_ATTRIBUTE(fs, "gfx_file", file);
    SerializeFinite(fs, "Position", position);
    SerializeFinite(fs, "Radius", radius);
}

}  // namespace pindle
