#pragma once
// The level-sharing and update service as the game's online parts expect it, for the
// pindle_test_service program: replies in lines of a key, a colon and a value.
//
// POST "api_quillbarrow.php" (multipart form; the sub-command is a field set to 1):
//   sublogin (email, pass): "id:", "game_session:", "username:", "email:", "userlevel:" and
//     "logged_in:1" for a known account and its password hash, else "logged_in:0".
//   subjoin (email, user, pass): "success:1" and "data:" the new account id, or "error:1"
//     followed by one "field:problem" line per problem (missing field, email in use).
//   subupload_part1 (id, session, levelname, ...): "upload_id:" (level ids "L1", "L2", ...)
//     and "upload_session:", or "error:1" and "session:Not logged in".
//   subupload_part2 (id, session, upload_id, upload_session, file, thumbnail): stores the
//     file and answers "upload_id:" and "upload_ok:1", or "upload_ok:0".
// GET "api_download.php?id=&session=&level_id=": the level file; 403 for a session that is
//   not the account's, 404 for an unknown level.
// GET "view.php?id=": a page naming the level; 404 for an unknown level.
// POST "update.php?v=" (fields id, session, v, app_v): with an update FROM:TO and v equal to
//   FROM, "update_from:", "update_to:", "file:" (the update file's URL) and "checksum:" (the
//   engine checksum of length 32 of that file); otherwise an empty reply.
// GET "update_file.bin": the update file.
// Anything else: 404.
//
// State lives under the data folder: "accounts.txt" (one account a line), "levels/" (the
// uploaded files, kept across runs) and "requests.log", one line per request: the method,
// the path, the sub-command and the status, never a value. With a fault set, every reply
// carries it (after the request is logged). With a fault sequence, the first request gets the
// first fault, the next the next, and every request after the last gets the last ("none"
// answers as the service does). The hostile replies made here: "tofile" redirects to
// file:///etc/passwd, "loop" redirects to the request's own address, "lines" answers 100,000
// short lines (about 450 KB, every other one "id:1"), "badutf8" a complete login whose user name is not UTF-8.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "http_test_service.h"

namespace testsupport {

// The reply of a fault for that request (see above); CHttpReply::Fault for the transport's own.
CHttpReply HostileReply(const CHttpRequest& request, EHttpFault fault);

class CLevelService
{
public:
    // updateFromTo: "FROM:TO", or empty for no update.
    CLevelService(const std::string& dataFolder, const std::string& updateFromTo, EHttpFault fault);

    // False when the data folder or the update file cannot be made.
    bool Prepare();
    CHttpReply Handle(const CHttpRequest& request);
    // Replaces the one fault; an empty sequence keeps it.
    void SetFaultSequence(const std::vector<EHttpFault>& faults);

private:
    struct CAccount
    {
        std::string id;
        std::string user;
        std::string email;
        std::string passHash;
    };
    struct CPendingUpload
    {
        std::string accountId;
        std::string session;
    };

    CHttpReply Api(const CHttpRequest& request, std::string& command);
    CHttpReply Login(const std::vector<CFormPart>& form);
    CHttpReply Join(const std::vector<CFormPart>& form);
    CHttpReply UploadPart1(const std::vector<CFormPart>& form);
    CHttpReply UploadPart2(const std::vector<CFormPart>& form);
    CHttpReply Download(const CHttpRequest& request);
    CHttpReply View(const CHttpRequest& request);
    CHttpReply UpdateQuery(const CHttpRequest& request);
    CHttpReply UpdateFile();

    bool ValidSession(const std::string& accountId, const std::string& session) const;
    std::string LevelPath(const std::string& levelId) const;
    bool LevelExists(const std::string& levelId) const;
    void SaveAccounts() const;
    void LogRequest(const CHttpRequest& request, const std::string& command, int status) const;

    std::string folder;
    std::string updateFrom;
    std::string updateTo;
    EHttpFault fault;
    std::vector<EHttpFault> faultSequence;
    std::size_t handled = 0;
    std::map<std::string, CAccount> accounts;           // by email
    std::map<std::string, std::string> sessions;        // session to account id
    std::map<std::string, CPendingUpload> uploads;      // upload id to its ticket
    int nextLevel = 1;
    std::uint64_t sessionCounter = 0;
};

}  // namespace testsupport
