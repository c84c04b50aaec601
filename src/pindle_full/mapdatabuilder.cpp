#include "pindle_full/mapdatabuilder.h"

#include <algorithm>
#include <string>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/maprecords.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const char* const kMapDataFile = "data/map/map_data.xml";
const char* const kMapDataRoot = "MapData";
const char* const kPlayerListFile = "data/player_level_list.xml";
const char* const kShippedListFile = "data/level_list.xml";
const char* const kListRoot = "LevelList";

void MakeMapDataFolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && !vosk::PathExists(path.substr(0, slash)))
        vosk::CreateFolders(path.substr(0, slash));
}

// The version of the shipped list on disk (0 when it has none or cannot be read).
int ShippedListVersion()
{
    int version = 0;
    if (vosk::CXmlNode* root = vosk::XmlReadFile(kShippedListFile)) {
        root->ReadAttribute("version", version);
        vosk::CXmlNode::FreeNode(root);
    }
    return version;
}

}  // namespace

void UpdateLevelMapData()
{
    CreateLevelThumbnails();

    CLevelMapData map;
    vosk::LoadXmlFile(map, kMapDataFile, kMapDataRoot);

    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    if (list) {
        for (int i = 0; i < list->GetLevelCount(); ++i) {
            const std::string file = list->GetLevelFilename(i);
            if (map.HasLevelFile(file))
                continue;
            CLevelEntry entry;
            entry.LevelFilename = file;
            entry.id = int(map.entries.size());
            map.AddEntry(entry);
        }
        for (const CLevelEntry& entry : map.entries)
            list->AddLevel(entry.LevelFilename);

        MakeMapDataFolderOf(kPlayerListFile);
        const bool progressSaved = list->SaveToFile(kPlayerListFile, kListRoot);
        // The progress as it stands, in the list's own form, for when the player's file
        // could not take it.
        vosk::CXmlNode* progress = vosk::XmlConvertFrom<CPindleLevelList>(*list, kListRoot);
        list->ResetProgress();
        // The list in memory carries the player's version, which may be older than the
        // shipped list's: the shipped list never goes back to it.
        const int listVersion = list->GetVersion();
        list->SetVersion(std::max(listVersion, ShippedListVersion()));
        list->SaveToFile(kShippedListFile, kListRoot);
        list->SetVersion(listVersion);
        if (!progressSaved || !list->LoadFromFile(kPlayerListFile)) {
            list->ResetProgress();
            if (progress)
                vosk::XmlConvertTo<CPindleLevelList>(progress, *list);
        }
        vosk::CXmlNode::FreeNode(progress);
    }

    MakeMapDataFolderOf(kMapDataFile);
    vosk::SaveXmlFile(map, kMapDataFile, kMapDataRoot);
}

}  // namespace pindle
