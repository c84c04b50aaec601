/*
 * Runs web requests for logins, accounts, uploads and downloads on background threads and hands
 * their outcomes back through a shared record. Submit puts a request in a queue, Work takes it
 * out, Perform picks the routine for its kind, and that routine ends in one of the Publish
 * helpers. The mutex of the shared record also guards the queue, the list of running requests and
 * the counters, and it is released while a transfer runs. Request numbers order the outcomes,
 * while downloads report by file name instead. Stop joins the threads before the condition they
 * wait on is destroyed.
 */
#include "pindle_full/webapiworkers.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mutex.h>
#include <SDL/SDL_thread.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "pindle_full/cwebapisharedstate.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/uploadfiles.h"
#include "platform/atomic_file.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"

namespace pindle {

namespace {

const char* const kNoTicketMessage = "The level-sharing service gave no upload ticket";

// Writes an outcome unless a newer request's outcome is already there.
template <class TWrite>
void PublishOutcome(CWebApiSharedState& shared, unsigned int number, TWrite write)
{
    // The number test and the write happen under one lock, so two workers finishing together
    // cannot interleave. With outcome 7 stored, a late request 6 is dropped, while 7 or 8 is
    // written. The callback runs before the unlock, so it may capture the caller's locals by
    // reference.
    if (!shared.Lock())
        return;
    if (number >= shared.outcomeRequest) {
        write();
        shared.outcomeRequest = number;
        shared.newResult = true;
        shared.changed.store(true);
    }
    shared.Unlock();
}

void PublishFile(CWebApiSharedState& shared, const std::string& file, bool arrived)
{
    // Downloads skip the number test: each file gets its own list entry, so a newer request does
    // not hide an older file.
    if (!shared.Lock())
        return;
    (arrived ? shared.downloadedFiles : shared.failedFiles).push_back(file);
    shared.newResult = true;
    shared.changed.store(true);
    shared.Unlock();
}

void PublishUpload(CWebApiSharedState& shared, unsigned int number, const CWebApiResult& result,
                   const CWebApiError& error)
{
    PublishOutcome(shared, number, [&] {
        shared.result = result;
        shared.error = error;
    });
}

void RemoveFile(const std::string& path)
{
    if (path.empty())
        return;
    // The error_code overload reports failure without throwing, so a file that is already gone
    // does not end the worker.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The level file's bytes, at most kMaxLevelFileSize of them.
bool ReadLevelBytes(const std::string& path, std::string& bytes, std::string& failure)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failure = "the level file could not be read";
        return false;
    }
    char block[65536];
    // The test is "at most", so a file of exactly the limit goes round once more, reads nothing
    // and passes, while a larger one ends up over the limit and is refused below. Memory use thus
    // stays within one block of the limit.
    while (in && bytes.size() <= kMaxLevelFileSize) {
        in.read(block, sizeof(block));
        // The last read usually comes up short and sets the fail bit, yet its bytes count; gcount
        // gives their number. That is why the check after the loop asks for bad() and not for
        // fail().
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad() || bytes.size() > kMaxLevelFileSize) {
        failure = "the level file could not be read whole, or is too large";
        return false;
    }
    return true;
}

// The copy of the level and an empty thumbnail file, both new files in the temporary folder.
bool MakeUploadFiles(const std::string& levelFile, std::string& copyFile, std::string& thumbnailFile,
                     std::string& failure)
{
    std::string bytes;
    if (!ReadLevelBytes(levelFile, bytes, failure))
        return false;
    // On failure copyFile may already name a made file, as when the thumbnail fails after it.
    // Removing both is left to the caller.
    copyFile = MakeUploadFile(kUploadLevelSuffix, bytes, failure);
    if (copyFile.empty())
        return false;
    thumbnailFile = MakeUploadFile(kUploadThumbnailSuffix, std::string(), failure);
    return !thumbnailFile.empty();
}

}  // namespace

void PublishRequestFailure(CWebApiSharedState& shared, const CWebApiRequest& request, const std::string& message)
{
    // A download's failure is told by its file name alone; the message is not passed on.
    if (request.kind == CWebApiRequest::DOWNLOAD) {
        PublishFile(shared, request.localFile, false);
        return;
    }
    CWebApiError error;
    error.failed = true;
    error.message = message;
    PublishOutcome(shared, request.number, [&] {
        // A failed login clears the record of an earlier one. The result code is 2 for an upload
        // and stays 0 for the other kinds.
        if (request.kind == CWebApiRequest::LOGIN)
            shared.loginInfo = CWebApiLoginInfo();
        shared.result = CWebApiResult();
        if (request.kind == CWebApiRequest::UPLOAD)
            shared.result.code = 2;
        shared.error = error;
    });
}

CWebApiWorkers::CWebApiWorkers(CWebApiSharedState& shared) : shared(shared), wake(SDL_CreateCond()) {}

CWebApiWorkers::~CWebApiWorkers()
{
    Stop();
    if (wake)
        SDL_DestroyCond(wake);
}

bool CWebApiWorkers::Submit(std::unique_ptr<CWebApiRequest>& request)
{
    // The request is moved from only once it is queued, so on these early refusals the caller
    // still holds it.
    if (!wake || !request || !shared.Lock())
        return false;
    bool queued = false;
    if (!stopping && queue.size() < kMaxWaitingRequests) {
        queue.push_back(std::move(request));
        queued = true;
        // A signalled worker still counts as idle until it has the mutex again, so the queue's
        // length is compared and not just idle against zero. With one idle worker, a first request
        // starts no thread; a second one queued before that worker wakes makes 2 > 1 and starts
        // another.
        if (queue.size() > static_cast<std::size_t>(idle) && started < kMaxWebWorkers) {
            if (SDL_Thread* thread = SDL_CreateThread(&CWebApiWorkers::Run, this)) {
                // The new thread blocks on the mutex held here, so it sees neither the queue nor
                // the counters before they are settled. For the same reason queue.back() below is
                // still this request.
                threads[started++] = thread;
            } else if (started == 0) {
                // No worker would ever take it.
                request = std::move(queue.back());
                queue.pop_back();
                queued = false;
            }
        }
        if (queued)
            SDL_CondSignal(wake);
    }
    shared.Unlock();
    return queued;
}

void CWebApiWorkers::Cancel(unsigned int number)
{
    if (!shared.Lock())
        return;
    // Names are gathered first and published after the unlock, because PublishFile takes the lock
    // itself.
    std::vector<std::string> droppedFiles;
    for (auto it = queue.begin(); it != queue.end();) {
        if ((*it)->number != number) {
            ++it;
            continue;
        }
        if ((*it)->kind == CWebApiRequest::DOWNLOAD)
            droppedFiles.push_back((*it)->localFile);
        it = queue.erase(it);
    }
    // The switch lives on a worker's stack. Holding the lock keeps that worker from taking its
    // entry off the list and leaving the scope while the switch is used.
    for (const SRunning& request : running) {
        if (request.number == number)
            request.cancel->Cancel();
    }
    shared.Unlock();
    for (const std::string& file : droppedFiles)
        PublishFile(shared, file, false);
}

void CWebApiWorkers::Stop()
{
    // Raised before the lock is asked for, so running transfers can see it without waiting for the
    // mutex. The plain flag stopping is for code that holds the mutex.
    stopFlag.store(true);
    if (!shared.Lock())
        return;
    stopping = true;
    queue.clear();
    if (wake)
        SDL_CondBroadcast(wake);
    const int count = started;
    // The lock must go before the joins: a worker needs it to leave its wait or to finish its
    // request, and would otherwise never end.
    shared.Unlock();
    for (int i = 0; i < count; ++i) {
        SDL_WaitThread(threads[i], nullptr);
        threads[i] = nullptr;
    }
    started = 0;
}

int CWebApiWorkers::Run(void* self)
{
    RunTransfersInBackground();
    static_cast<CWebApiWorkers*>(self)->Work();
    return 0;
}

void CWebApiWorkers::Work()
{
    if (!shared.Lock())
        return;
    while (!stopping) {
        if (queue.empty()) {
            // The wait gives up the mutex and has it again on return, so idle changes under the
            // lock. A wake-up promises nothing, since another worker may have taken the request;
            // hence the loop tests stopping and the queue afresh.
            ++idle;
            SDL_CondWait(wake, shared.GetMutex());
            --idle;
            continue;
        }
        std::unique_ptr<CWebApiRequest> request = std::move(queue.front());
        queue.pop_front();
        if (request->kind == CWebApiRequest::DOWNLOAD) {
            shared.startedFiles.push_back(request->localFile);
            shared.changed.store(true);
        }
        CHttpCancel cancel;
        // Listed under the same lock that took it off the queue, so Cancel finds a request either
        // waiting or running, with no gap between.
        running.push_back({request->number, &cancel});
        shared.Unlock();
        Perform(*request, cancel);
        request.reset();
        const bool locked = shared.Lock();
        // Off the list even without the lock: the switch goes with this frame.
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->cancel == &cancel) {
                running.erase(it);
                break;
            }
        }
        if (!locked)
            return;
    }
    shared.Unlock();
}

CHttpLimits CWebApiWorkers::Limits(CHttpLimits limits, CHttpCancel& cancel) const
{
    // The limits come by value, so each transfer gets its own copy with the pool's stop flag and
    // its request's switch. Both pointers must outlive the transfer.
    limits.stop = &stopFlag;
    limits.cancel = &cancel;
    limits.plainHttpWarned = &plainHttpWarned;
    return limits;
}

void CWebApiWorkers::Perform(const CWebApiRequest& request, CHttpCancel& cancel)
{
    switch (request.kind) {
    case CWebApiRequest::LOGIN:
        PerformLogin(request, cancel);
        break;
    case CWebApiRequest::CREATE_ACCOUNT:
        PerformCreateAccount(request, cancel);
        break;
    case CWebApiRequest::UPLOAD:
        PerformUpload(request, cancel);
        break;
    case CWebApiRequest::DOWNLOAD:
        PerformDownload(request, cancel);
        break;
    }
}

void CWebApiWorkers::PerformLogin(const CWebApiRequest& request, CHttpCancel& cancel)
{
    CWebApiError error;
    const std::string reply = HttpPostForm(request.url, request.fields, &error, Limits(CHttpLimits::FormReply(), cancel));
    if (cancel.IsCancelled())
        return;
    CWebApiLoginInfo info;
    // A transfer error keeps its own message. Otherwise there are three cases: a broken bound
    // gives the record's error text, a body such as a web page gives the unreadable message, and
    // "logged_in:0" passes both tests and is published as a refused login without an error.
    if (!ParseLoginReply(reply, info) && !error.failed) {
        // The player hears what the record says: no wrong password, an unknown error.
        error.failed = true;
        error.message = info.errorText;
    } else if (!error.failed && !IsLoginReply(reply)) {
        // Whatever came, it was no answer to a login: the server is at fault, not the password.
        vosk::CLog::GetSingleton()->Warning() << "Login answer refused: it holds no line of a login reply"
                                              << std::endl;
        error.failed = true;
        error.message = kUnreadableReplyMessage;
    }
    PublishOutcome(shared, request.number, [&] {
        shared.loginInfo = info;
        shared.error = error;
    });
}

void CWebApiWorkers::PerformCreateAccount(const CWebApiRequest& request, CHttpCancel& cancel)
{
    CWebApiError error;
    const std::string reply = HttpPostForm(request.url, request.fields, &error, Limits(CHttpLimits::FormReply(), cancel));
    if (cancel.IsCancelled())
        return;
    CWebApiResult result;
    // After a failed transfer the reply is not parsed, and the result keeps code 0 beside the
    // error.
    if (!error.failed)
        ParseCreateAccountReply(reply, result, error);
    PublishOutcome(shared, request.number, [&] {
        shared.result = result;
        shared.error = error;
    });
}

void CWebApiWorkers::PerformUpload(const CWebApiRequest& request, CHttpCancel& cancel)
{
    vosk::CLog* log = vosk::CLog::GetSingleton();
    CWebApiError error;
    CWebApiResult result;
    // Set to failure up front, so the early exits below publish code 2.
    result.code = 2;
    const std::string ticketReply =
        HttpPostForm(request.url, request.fields, &error, Limits(CHttpLimits::FormReply(), cancel));
    if (cancel.IsCancelled())
        return;
    CWebApiUploadTicket ticket;
    ParseUploadPart1Reply(ticketReply, ticket);
    // The id must also pass the level id check, which an empty one fails, because it goes into the
    // prepared picture and the second form.
    if (error.failed || ticket.failed || !IsValidWebLevelId(ticket.upload_id)) {
        if (!error.failed) {
            log->Warning() << "Upload stopped: the service gave no usable upload ticket" << std::endl;
            error.failed = true;
            error.message = kNoTicketMessage;
        }
        PublishUpload(shared, request.number, result, error);
        return;
    }

    // The copy and the thumbnail are made new in the shared temporary folder under names from
    // the system's random source; a name planted there in advance is never written through.
    std::string copyFile, thumbnailFile, failure;
    if (!MakeUploadFiles(request.levelFile, copyFile, thumbnailFile, failure) ||
        !PrepareLevelPngForUpload(copyFile, ticket.upload_id, thumbnailFile, request.levelName,
                                  request.description)) {
        RemoveFile(copyFile);
        RemoveFile(thumbnailFile);
        // Cancelled meanwhile, the level's copy may have gone under the reading: no fault.
        if (cancel.IsCancelled())
            return;
        // The text is set when making the files failed; when the picture's preparation fails it is
        // empty and nothing is logged here.
        if (!failure.empty())
            log->Error() << "Upload stopped: " << failure << std::endl;
        error.failed = true;
        error.message = "The level file could not be prepared for the upload";
        PublishUpload(shared, request.number, result, error);
        return;
    }

    const CHttpFields fields = {{"id", request.id},
                                {"session", request.session},
                                {"upload_id", ticket.upload_id},
                                {"upload_session", ticket.upload_session},
                                {"subupload_part2", "1"}};
    const CHttpFields files = {{"file", copyFile}, {"thumbnail", thumbnailFile}};
    const std::string reply =
        HttpPostFormWithFiles(request.url, files, fields, &error, Limits(CHttpLimits::FileUpload(), cancel));
    if (cancel.IsCancelled()) {
        RemoveFile(copyFile);
        RemoveFile(thumbnailFile);
        return;
    }
    ParseUploadPart2Reply(reply, result);
    // On success the text is the id from the service. One like "ab/1" turns the outcome into code
    // 2 with no text, while error is left as the transfer set it.
    if (result.code == 1 && !IsValidWebLevelId(result.text)) {
        log->Warning() << "Upload answer refused: its level id is not made of letters, digits, _ and -"
                       << std::endl;
        result.code = 2;
        result.text.clear();
    }
    RemoveFile(copyFile);
    RemoveFile(thumbnailFile);
    PublishUpload(shared, request.number, result, error);
}

void CWebApiWorkers::PerformDownload(const CWebApiRequest& request, CHttpCancel& cancel)
{
    const bool arrived = HttpGetToFile(request.url, request.localFile, Limits(CHttpLimits::LevelFile(), cancel));
    // Unlike the other kinds, there is no cancel test before publishing: a download cut short is
    // listed as failed, so its file does not stay awaited.
    PublishFile(shared, request.localFile, arrived);
}

}  // namespace pindle
