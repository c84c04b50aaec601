#pragma once
// pindle::CLevelMetaData: the level's "MetaData" element: attribute "is_editable" and the
// texts "UID", "Author", "DateCreated", "GameVersion", "LevelName" and "LevelDescription"
// (free text; the XML writer escapes them and the reader decodes them). Reading takes each
// key that is present and leaves the others as they were. Main thread only.

#include <string>

#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

class CLevelMetaData
{
public:
    CLevelMetaData();

    // Every text empty, editable.
    void Clear();
    void Serialize(vosk::CXmlFileSys& fs);

    std::string uid;
    std::string author;
    std::string dateCreated;
    std::string gameVersion;
    std::string levelName;
    std::string levelDescription;
    bool editable = true;
};

}  // namespace pindle
