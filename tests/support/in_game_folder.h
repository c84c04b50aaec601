#pragma once
// Test helper: while an instance lives, the working folder is the program's own, game/ of
// the source tree (PINDLE_GAME_DIR), where its data files are found by the paths the game
// uses; the previous working folder is put back when it goes.

#include <filesystem>

namespace testsupport {

class CInGameFolder
{
public:
    CInGameFolder() : before(std::filesystem::current_path()) { std::filesystem::current_path(PINDLE_GAME_DIR); }
    ~CInGameFolder() { std::filesystem::current_path(before); }
    CInGameFolder(const CInGameFolder&) = delete;
    CInGameFolder& operator=(const CInGameFolder&) = delete;

private:
    std::filesystem::path before;
};

}  // namespace testsupport
