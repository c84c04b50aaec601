#pragma once
// pindle::CStarManager: the stars the player has won, held by the level list. One flag per
// star key, the key being the level's file name in lower case, "_s" and the star's number
// ("data/levels/a.xml_s2"), so file names that differ only in case share their stars. A star
// counts as won when its key is stored with the flag true.
//
// The star count is the won stars plus the bonus stars: one per completed level whose stored
// solutions meet all three challenges (CountBonusStars). Bonus stars are counted, never
// stored: 0 stands for "not counted yet", and the first GetStarCount(true) or
// UpdateBonusStars after the start counts them. A later count that rises above a count that
// was not 0 opens the new-star pop-up ("Game::OpenPopUp(popup_newstarbox)" through the
// global console); the first count and a rise from 0 open nothing.
//
// XML (inside the level list's "StarManager" element): one "StarData" element per key, in
// key order (byte order), with the attributes "id" (the key) and "value" (the flag, 1 or 0).
// Reading empties the map first; a missing "id" reads as "", a missing "value" as false, and
// of a repeated key the first value stays. The last shown star count then becomes the count
// without a recount. Main thread only.

#include <map>
#include <string>

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CStarManager
{
public:
    typedef std::map<std::string, bool> CStarMap;

    static std::string GetStarKey(const std::string& levelFile, int star);

    bool HasStar(const std::string& levelFile, int star) const;
    // Stores true under the star's key.
    void SetStar(const std::string& levelFile, int star);
    // Forgets every star; the counts keep their values.
    void ClearStars() { stars.clear(); }
    const CStarMap& GetStars() const { return stars; }

    // Won stars plus bonus stars; with `recount` set and no bonus stars counted yet, they are
    // counted first (UpdateBonusStars, which may open the pop-up).
    int GetStarCount(bool recount);
    // Counts the bonus stars again; true when the pop-up for a further bonus star was opened.
    bool UpdateBonusStars();
    int GetBonusStars() const { return bonusStars; }

    // The count the level map showed last; the map compares it with the current count.
    int GetLastShownStarCount() const { return lastShownStarCount; }
    void SetLastShownStarCount(int count) { lastShownStarCount = count; }

    void Serialize(vosk::CXmlFileSys& fs);

private:
    CStarMap stars;
    int lastShownStarCount = 0;
    int bonusStars = 0;
};

// The completed entries of the level list whose level has all three solution challenges.
int CountBonusStars();
// True when the solution manager holds an Elegant, an Old School and an Awesome solution of
// the level (each asked for).
bool HasAllSolutionChallenges(const std::string& levelFile);

}  // namespace pindle
