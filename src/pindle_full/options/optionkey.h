#pragma once
// One key of an option record: a child element of the record's element, named like the field.
// Writing goes through the engine's converters (bools as 1 or 0, floats with six significant
// digits, 2-D vectors as the attributes "x" and "y"). Reading is stricter than the engine's
// converters, because option files are edited by hand: a value is taken only when the whole
// text (blanks around it aside) reads as the field's type. "12abc", "-5" for an unsigned
// field, a number out of range, "nan" or "inf", "true" for a bool: the field keeps its value.
// A missing key or attribute keeps the field too. Nothing is logged. Main thread only.
//
//   void COptionsThing::Serialize(vosk::CXmlFileSys& fs) { PINDLE_OPTION(fs, ropeFriction); }

#include <string>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

// Each is true when the text read completely as the type; `value` is changed only then.
bool ParseOptionText(const std::string& text, bool& value);
bool ParseOptionText(const std::string& text, int& value);
bool ParseOptionText(const std::string& text, unsigned int& value);
bool ParseOptionText(const std::string& text, float& value);
bool ParseOptionText(const std::string& text, std::string& value);

// Reads the node's text (or, for a vector, its "x" and "y" attributes) into the field.
template <class T>
void ReadOptionNode(const vosk::CXmlNode& node, T& value)
{
    ParseOptionText(node.GetContent(), value);
}
void ReadOptionNode(const vosk::CXmlNode& node, vosk::math::CVector2<float>& value);

template <class T>
void OptionKey(vosk::CXmlFileSys& fs, const std::string& key, T& field)
{
    if (fs.IsReading()) {
        if (const vosk::CXmlNode* node = fs.FindChild(key))
            ReadOptionNode(*node, field);
    } else if (fs.IsWriting()) {
        fs.WriteValue(field, key);
    }
}

}  // namespace pindle

// The key is the field's own name.
#define PINDLE_OPTION(fs, field) (VOSK_XML_KEY(fs), ::pindle::OptionKey((fs), #field, (field)))
