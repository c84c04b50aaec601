/*
 * Binds a level's descriptive texts and its editable flag to XML through one Serialize for both
 * directions. Call Clear before reading into a used object, or texts missing from the new element
 * keep the previous level's values.
 */
#include "pindle_full/utils/clevelmetadata.h"

namespace pindle {

CLevelMetaData::CLevelMetaData() { Clear(); }

void CLevelMetaData::Clear()
{
    uid.clear();
    author.clear();
    dateCreated.clear();
    gameVersion.clear();
    levelName.clear();
    levelDescription.clear();
    editable = true;
}

void CLevelMetaData::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "is_editable", editable);
    VOSK_XML_ELEMENT(fs, "UID", uid);
    VOSK_XML_ELEMENT(fs, "Author", author);
    VOSK_XML_ELEMENT(fs, "DateCreated", dateCreated);
    VOSK_XML_ELEMENT(fs, "GameVersion", gameVersion);
    VOSK_XML_ELEMENT(fs, "LevelName", levelName);
    VOSK_XML_ELEMENT(fs, "LevelDescription", levelDescription);
}

}  // namespace pindle
