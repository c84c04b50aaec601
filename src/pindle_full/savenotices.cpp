/*
 * Turns failed saves and refused files into titled messages and holds them, oldest first, until
 * they are taken. The telling functions word the message and pass it to Queue, which decides
 * whether it is kept. The queue and the flag for automatic saves share one static object, which
 * lasts until ResetSaveNotices empties it.
 */
#include "pindle_full/savenotices.h"

#include <cerrno>
#include <deque>
#include <utility>

#include "pindle_full/gameservices.h"
#include "platform/atomic_file.h"

namespace pindle {

namespace {

struct SNotice
{
    std::string title;
    std::string text;
};

struct SNotices
{
    std::deque<SNotice> queue;
    bool automaticTold = false;
};

SNotices& Notices()
{
    static SNotices notices;
    return notices;
}

void Queue(const std::string& title, const std::string& text)
{
    // A copy that shares its player's folder saves nothing, and its main menu says so once.
    if (IsPlayerFolderShared())
        return;
    // Only waiting notices are compared, so the same message can be queued again once the earlier
    // one has been taken.
    for (const SNotice& waiting : Notices().queue)
        if (waiting.title == title && waiting.text == text)
            return;
    Notices().queue.push_back(SNotice{title, text});
}

}  // namespace

std::string SaveFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
    case EACCES:
    case EPERM:
        return "the folder is read-only";
    default:
        return "the file cannot be written";
    }
}

void TellSaveFailed(const std::string& title, const std::string& what, const platform::CSaveFailureWatch& watch)
{
    // With ENOSPC and "the options" this reads "Cannot save the options: the disk is full."
    Queue(title, "Cannot save " + what + ": " + SaveFailureReason(watch.GetErrorNumber()) + ".");
}

void TellAutomaticSaveFailed(const platform::CSaveFailureWatch& watch)
{
    if (Notices().automaticTold)
        return;
    // Set before queueing, so the run's one automatic notice counts as told even when Queue drops
    // it.
    Notices().automaticTold = true;
    Queue("Progress not saved", "Your progress cannot be saved: " + SaveFailureReason(watch.GetErrorNumber()) + ".");
}

void TellPlayerFileRefused(const std::string& what)
{
    Queue("Progress not read", "Your " + what +
                                   " could not be read: the file is larger than any player's. It is kept as it is, "
                                   "and the rest of your progress was read.");
}

bool TakeSaveNotice(std::string& title, std::string& text)
{
    std::deque<SNotice>& queue = Notices().queue;
    // With nothing waiting, both output strings keep their old values.
    if (queue.empty())
        return false;
    // The texts are moved out before pop_front destroys the notice that held them.
    title = std::move(queue.front().title);
    text = std::move(queue.front().text);
    queue.pop_front();
    return true;
}

void ResetSaveNotices()
{
    Notices().queue.clear();
    Notices().automaticTold = false;
}

}  // namespace pindle
