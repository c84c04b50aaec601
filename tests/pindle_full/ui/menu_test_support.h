#pragma once
// Helpers of the menu window and edge button tests: the game's menu pictures copied into the
// private working folder, the star count of the level list set by hand, and the names of the
// button getters for tables.

#include <filesystem>
#include <string>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/scene_test_support.h"

namespace menutest {

// Every picture of the menus and edge buttons, and the font of their labels.
inline void CopyMenuFiles()
{
    const std::filesystem::path game = scenetest::GameFolder();
    for (const char* folder : {"data/gfx/ui", "data/gfx/editor"}) {
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(game / folder)) {
            const std::string name = entry.path().filename().string();
            for (const char* prefix :
                 {"mainmenu_text_button_", "pause_", "openmenu_", "editor_play_background", "editor_stop_button"})
                if (name.rfind(prefix, 0) == 0)
                    scenetest::CGameFiles::Copy(std::string(folder) + "/" + name);
        }
    }
    scenetest::CGameFiles::Copy("data/gfx/font_mirrel_green.ogf");
    scenetest::CGameFiles::Copy("data/gfx/font_mirrel_green.png");
}

// The level list's won stars: count distinct stars of one level.
inline void SetStarCount(int count)
{
    pindle::CStarManager& stars = pindle::CPindleLevelList::GetSingleton()->GetStarManager();
    stars.ClearStars();
    for (int i = 0; i < count; ++i)
        stars.SetStar("data/levels/a.xml", i);
}

}  // namespace menutest
