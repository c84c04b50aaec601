#pragma once
// pindle::ILevelBoxInterface: how the level boxes of the world map and the level solutions
// pop-up ask the island view to act: play a level, replay a stored solution (its playback
// file, then its level file), redraw a level's solution flags, recount the stars.

#include <string>

namespace pindle {

class ILevelBoxInterface
{
public:
    virtual ~ILevelBoxInterface() = default;
    virtual void PlayLevel(const std::string& levelFile) = 0;
    virtual void PlayLevelSolution(const std::string& playbackFile, const std::string& levelFile) = 0;
    virtual void UpdateLevelFlags(const std::string& levelFile) = 0;
    virtual void UpdateStars() = 0;
};

}  // namespace pindle
