/*
 * Keeps the won stars as flags in a map and adds a cached bonus count to give the total.
 * GetStarCount can trigger the first bonus count through UpdateBonusStars, which relies on
 * CountBonusStars to walk the level list and check each completed level's solutions. Serialize
 * reads or writes the flags, depending on the mode of the file object.
 */
#include "pindle_full/cstarmanager.h"

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {
const char* const kStarElement = "StarData";
}

std::string CStarManager::GetStarKey(const std::string& levelFile, int star)
{
    return vosk::StringToLower(levelFile) + "_s" + std::to_string(star);
}

bool CStarManager::HasStar(const std::string& levelFile, int star) const
{
    const auto found = stars.find(GetStarKey(levelFile, star));
    return found != stars.end() && found->second;
}

void CStarManager::SetStar(const std::string& levelFile, int star) { stars[GetStarKey(levelFile, star)] = true; }

int CStarManager::GetStarCount(bool recount)
{
    int count = 0;
    for (const auto& entry : stars)
        count += entry.second ? 1 : 0;
    // While no bonus star is earned the cache stays 0, so each call with recount walks the level
    // list again.
    if (bonusStars == 0 && recount)
        UpdateBonusStars();
    return count + bonusStars;
}

bool CStarManager::UpdateBonusStars()
{
    const int counted = CountBonusStars();
    const int old = bonusStars;
    bonusStars = counted;
    // The new count is already stored, so a drop lowers the mark: 3 to 2 opens nothing, but 2 back
    // to 3 does.
    if (old == 0 || counted <= old)
        return false;
    ExecuteConsoleLine("Game::OpenPopUp(popup_newstarbox)");
    return true;
}

void CStarManager::Serialize(vosk::CXmlFileSys& fs)
{
    // Leaving before the clear keeps the present stars when there is no node to read.
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        stars.clear();
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            const vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() != kStarElement)
                continue;
            std::string key;
            bool value = false;
            child->ReadAttribute("id", key);
            child->ReadAttribute("value", value);
            stars.emplace(key, value);  // a repeated key keeps its first value
        }
        // Passing false avoids a level list walk during loading; bonus stars counted earlier are
        // still included.
        lastShownStarCount = GetStarCount(false);
    } else if (fs.IsWriting()) {
        for (const auto& [key, value] : stars) {
            vosk::CXmlNode* node = fs.BeginNode(kStarElement);
            // Ends the writing at the first node that cannot be opened; earlier ones stay written.
            if (!node)
                return;
            node->AddAttribute("id", vosk::CAnyContainer(key));
            node->AddAttribute("value", vosk::CAnyContainer(value));
            fs.EndNode(kStarElement);
        }
    }
}

int CountBonusStars()
{
    const CPindleLevelList* list = CPindleLevelList::GetSingleton();
    if (!list)
        return 0;
    int bonus = 0;
    for (int i = 0; i < list->GetLevelCount(); ++i) {
        // Completion is tested first, so solutions are looked up only for completed levels.
        if (list->IsLevelCompleted(i) && HasAllSolutionChallenges(list->GetLevelFilename(i)))
            ++bonus;
    }
    return bonus;
}

bool HasAllSolutionChallenges(const std::string& levelFile)
{
    const CSolutionManager* solutions = CSolutionManager::GetSingleton();
    if (!solutions)
        return false;
    const bool elegant = solutions->HasElegantSolution(levelFile);
    const bool oldSchool = solutions->HasOldSchoolSolution(levelFile);
    const bool awesome = solutions->HasAwesomeSolution(levelFile);
    return elegant && oldSchool && awesome;
}

}  // namespace pindle
