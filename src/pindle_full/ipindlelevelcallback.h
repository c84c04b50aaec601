#pragma once
// pindle::IPindleLevelCallback: how the world map hands the player's choice back to level
// play: a level to play, or a stored solution of a level to replay. Both take their strings
// by value. Main thread only.

#include <string>

namespace pindle {

class IPindleLevelCallback
{
public:
    virtual ~IPindleLevelCallback() = default;

    virtual void OnLevelSelected(std::string levelFile) = 0;
    virtual void OnSolutionSelected(std::string solutionFile, std::string levelFile) = 0;
};

}  // namespace pindle
