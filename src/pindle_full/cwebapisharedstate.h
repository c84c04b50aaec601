#pragma once
// pindle::CWebApiSharedState: the record that the web API client (cwebapidata.h) and its
// worker threads (webapiworkers.h) share: the outcomes the workers write and the main thread
// collects.

#include <atomic>
#include <string>
#include <vector>

#include "pindle_full/cwebapierror.h"
#include "pindle_full/cwebrecords.h"
#include "pindle_full/webapireplies.h"

struct SDL_mutex;

namespace pindle {

// The record the request threads write; every access holds its mutex (Lock, Unlock), but for
// the flag `changed`.
class CWebApiSharedState
{
public:
    CWebApiSharedState();
    ~CWebApiSharedState();
    CWebApiSharedState(const CWebApiSharedState&) = delete;
    CWebApiSharedState& operator=(const CWebApiSharedState&) = delete;

    // False (one error line) when there is no mutex or taking it failed.
    bool Lock();
    void Unlock();
    SDL_mutex* GetMutex() const { return mutex; }

    CWebApiLoginInfo loginInfo;
    CWebApiResult result;
    CWebApiError error;
    std::vector<std::string> downloadedFiles;
    bool newResult = false;
    std::string serverAddress;
    // The number of the request whose outcome the three records hold; 0 before the first.
    unsigned int outcomeRequest = 0;
    // Local files of downloads that failed, in the order they failed.
    std::vector<std::string> failedFiles;
    // Local files of downloads that a worker has taken from the queue, in that order: their
    // transfers (and their clocks) start now.
    std::vector<std::string> startedFiles;
    // Raised, under the mutex, with every change that PollResults collects (an outcome, a file
    // that arrived, failed or started) and lowered by it; read without the mutex, so that a
    // poll finding nothing new never waits for a worker that holds the mutex.
    std::atomic<bool> changed{false};

private:
    SDL_mutex* mutex = nullptr;
};

}  // namespace pindle
