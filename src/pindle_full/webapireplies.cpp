#include "pindle_full/webapireplies.h"

#include <vector>

#include "pindle_full/cwebapierror.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

std::vector<std::string> ReplyLines(const std::string& reply)
{
    std::vector<std::string> lines = vosk::Split("\n", reply);
    for (std::string& line : lines)
        line = vosk::TrimString(line);
    return lines;
}

// When the line begins with the key, its value goes to `value` and true is returned.
bool TakeValue(const std::string& line, const char* key, std::string& value)
{
    if (!vosk::StartsWith(key, line))
        return false;
    value = vosk::RemoveBeginning(key, line);
    return true;
}

}  // namespace

void ParseLoginReply(const std::string& reply, CWebApiLoginInfo& info)
{
    std::string loggedIn = "0";
    for (const std::string& line : ReplyLines(reply)) {
        TakeValue(line, "id:", info.id) || TakeValue(line, "game_session:", info.game_session) ||
            TakeValue(line, "username:", info.username) || TakeValue(line, "email:", info.email) ||
            TakeValue(line, "userlevel:", info.userlevel) || TakeValue(line, "logged_in:", loggedIn);
    }
    if (loggedIn == "1" && !info.id.empty() && !info.game_session.empty() && !info.username.empty() &&
        !info.email.empty()) {
        info.error = false;
        info.loggedIn = true;
    }
}

void ParseCreateAccountReply(const std::string& reply, CWebApiResult& result, CWebApiError& error)
{
    result.code = 2;
    std::string success, data;
    const std::vector<std::string> lines = vosk::Split("\n", reply);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = vosk::TrimString(lines[i]);
        if (vosk::StartsWith("error:", line)) {
            std::string message;
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                const std::vector<std::string> pieces = vosk::Split(":", lines[j]);
                message += "* " + (pieces.size() >= 2 ? pieces[1] : std::string()) + "\n";
            }
            error.failed = true;
            error.message = message;
            break;
        }
        TakeValue(line, "success:", success) || TakeValue(line, "data:", data);
    }
    if (!success.empty() && success == "1") {
        result.code = 1;
        result.text = data;
    }
}

void ParseUploadPart1Reply(const std::string& reply, CWebApiUploadTicket& ticket)
{
    ticket.failed = true;
    for (const std::string& line : ReplyLines(reply))
        TakeValue(line, "upload_id:", ticket.upload_id) || TakeValue(line, "upload_session:", ticket.upload_session);
    ticket.failed = ticket.upload_id.empty() || ticket.upload_session.empty();
}

void ParseUploadPart2Reply(const std::string& reply, CWebApiResult& result)
{
    result.code = 2;
    std::string uploadId, uploadOk;
    for (const std::string& line : ReplyLines(reply))
        TakeValue(line, "upload_id:", uploadId) || TakeValue(line, "upload_ok:", uploadOk);
    if (!uploadId.empty() && !uploadOk.empty() && uploadOk == "1") {
        result.code = 1;
        result.text = uploadId;
    }
}

}  // namespace pindle
