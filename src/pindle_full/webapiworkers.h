#pragma once
// The worker threads of the web API client (cwebapidata.h): at most kMaxWebWorkers SDL
// threads take requests, oldest first, from a queue of at most kMaxWaitingRequests. A worker
// is started when a request is queued and fewer than the maximum run; it then waits on the
// shared record's mutex (with an SDL condition) for more. Each request record belongs to the
// worker that took it; the worker writes the outcome into the shared record under its mutex
// and frees the record. A worker steps behind the frame first (RunTransfersInBackground): on a
// processor it shares with the frame, it yields to the frame. Workers touch nothing else of
// the game: no console, no random numbers, no singletons but the log.
//
// Stop raises the pool's stop flag (which every transfer of the pool reads), drops the
// waiting requests, wakes the workers and waits for them; a stopped pool refuses requests.
//
// Cancel(number): a request the player gave up on. Waiting, it is dropped (a download is
// published as failed, so that its file is not waited for); running, its transfer's
// connection is shut at once (CHttpCancel), the worker removes what it made for it and
// publishes no outcome, and nothing is logged as an error for it.

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/httptransfer.h"

struct SDL_cond;
struct SDL_Thread;

namespace pindle {

class CWebApiSharedState;

constexpr int kMaxWebWorkers = 2;
constexpr std::size_t kMaxWaitingRequests = 16;

struct CWebApiRequest
{
    enum EKind
    {
        LOGIN,
        CREATE_ACCOUNT,
        UPLOAD,
        DOWNLOAD
    };

    EKind kind = LOGIN;
    unsigned int number = 0;
    // The service script's address, or for a download the file's URL.
    std::string url;
    // Login, account creation and upload part 1: the form's text fields.
    CHttpFields fields;
    // Upload: the account and the player's level file (the worker makes the copy it sends).
    std::string id;
    std::string session;
    std::string levelFile;
    std::string levelName;
    std::string description;
    // Download: where the file goes.
    std::string localFile;
};

// The outcome of a request that never ran (refused, no server): written like a worker's.
void PublishRequestFailure(CWebApiSharedState& shared, const CWebApiRequest& request, const std::string& message);

class CWebApiWorkers
{
public:
    explicit CWebApiWorkers(CWebApiSharedState& shared);
    ~CWebApiWorkers();
    CWebApiWorkers(const CWebApiWorkers&) = delete;
    CWebApiWorkers& operator=(const CWebApiWorkers&) = delete;

    // Queues the request; false when the queue is full, the pool is stopped or no thread or
    // mutex could be had (the request is then still the caller's).
    bool Submit(std::unique_ptr<CWebApiRequest>& request);
    void Cancel(unsigned int number);
    void Stop();

private:
    // A request a worker runs, with its cancel switch (the worker's own, on its stack).
    struct SRunning
    {
        unsigned int number;
        CHttpCancel* cancel;
    };

    static int Run(void* self);
    void Work();
    CHttpLimits Limits(CHttpLimits limits, CHttpCancel& cancel) const;
    void Perform(const CWebApiRequest& request, CHttpCancel& cancel);
    void PerformLogin(const CWebApiRequest& request, CHttpCancel& cancel);
    void PerformCreateAccount(const CWebApiRequest& request, CHttpCancel& cancel);
    void PerformUpload(const CWebApiRequest& request, CHttpCancel& cancel);
    void PerformDownload(const CWebApiRequest& request, CHttpCancel& cancel);

    CWebApiSharedState& shared;
    SDL_cond* wake = nullptr;
    SDL_Thread* threads[kMaxWebWorkers] = {};
    int started = 0;
    int idle = 0;
    bool stopping = false;
    std::deque<std::unique_ptr<CWebApiRequest>> queue;
    std::vector<SRunning> running;
    std::atomic<bool> stopFlag{false};
    // The pool's transfers warn of plain http once.
    mutable std::atomic<bool> plainHttpWarned{false};
};

}  // namespace pindle
