/*
 * Reads the web service's line-based "key:value" replies into result structures. The parsers pick
 * out the keys they know and skip other lines; a key that comes twice keeps its last value. The
 * login, account creation and first upload parsers then hold values to length and character
 * bounds, and one value outside them turns the whole reply into a failure. Success is reported
 * only when the reply's own mark and the values it needs are there.
 */
#include "pindle_full/webapireplies.h"

#include <cstdint>
#include <vector>

#include "pindle_full/cwebapierror.h"
#include "vosk/tasks/log.h"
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

bool IsTokenCharacter(char c, bool session)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
        return true;
    // With "+", "/" and "=" a base64 session passes; ids keep to the narrower set.
    return session && (c == '.' || c == '~' || c == '+' || c == '/' || c == '=');
}

void LogRefusedReply(const char* what, const char* field)
{
    vosk::CLog::GetSingleton()->Warning() << what << " refused: its " << field << " breaks the reply's bounds"
                                          << std::endl;
}

}  // namespace

// An empty value passes here and in the two checks below, so callers that need a value test for it
// themselves.
bool IsReplyToken(const std::string& value, std::size_t maxLength)
{
    if (value.size() > maxLength)
        return false;
    for (const char c : value)
        if (!IsTokenCharacter(c, false))
            return false;
    return true;
}

bool IsReplySession(const std::string& value, std::size_t maxLength)
{
    if (value.size() > maxLength)
        return false;
    for (const char c : value)
        if (!IsTokenCharacter(c, true))
            return false;
    return true;
}

// Decodes the value as UTF-8 while checking it. The limit counts bytes, not characters: ten
// letters of two bytes each use 20.
bool IsReplyText(const std::string& value, std::size_t maxLength)
{
    if (value.size() > maxLength)
        return false;
    const unsigned char* next = reinterpret_cast<const unsigned char*>(value.data());
    const unsigned char* const end = next + value.size();
    while (next < end) {
        const unsigned char lead = *next;
        std::uint32_t code = 0;
        int more = 0;
        // The lead byte gives the number of bytes that follow and the top bits of the code. 0xc3
        // 0xa9 starts with 3 and one byte to come, then (3 << 6) | 0x29 = 0xe9. 0xc0 and 0xc1
        // could only begin overlong forms, and 0xf5 upwards lies beyond Unicode.
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            code = lead & 0x1fu;
            more = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            code = lead & 0x0fu;
            more = 2;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            code = lead & 0x07u;
            more = 3;
        } else {
            return false;
        }
        // The lead and its followers must all fit: with 2 bytes left and 2 to follow, 2 <= 2
        // refuses, so the loop below cannot read past the end.
        if (end - next <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((next[i] & 0xc0u) != 0x80u)
                return false;
            code = (code << 6) | (next[i] & 0x3fu);
        }
        // Overlong forms, surrogates, beyond U+10FFFF, and control characters (C0, DEL, C1).
        static const std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of following bytes: 0xe0 0x80 0x80 decodes to 0,
        // below 0x800, and is refused. Tabs and line feeds are below 0x20, so they fail too.
        if (code < kSmallest[more] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff || code < 0x20 ||
            (code >= 0x7f && code <= 0x9f))
            return false;
        next += more + 1;
    }
    return true;
}

const char* const kUnreadableReplyMessage = "Sorry, the server's reply could not be read.";

namespace {

const char* const kLoginKeys[] = {"id:", "game_session:", "username:", "email:", "userlevel:", "logged_in:"};

}  // namespace

// One known key at the start of a line is enough. The values are not looked at, so ParseLoginReply
// may still refuse a reply that passes here.
bool IsLoginReply(const std::string& reply)
{
    for (const std::string& line : ReplyLines(reply))
        for (const char* key : kLoginKeys)
            if (vosk::StartsWith(key, line))
                return true;
    return false;
}

// True means only that the values kept their bounds; whether the login succeeded is in
// info.loggedIn.
bool ParseLoginReply(const std::string& reply, CWebApiLoginInfo& info)
{
    std::string loggedIn = "0";
    for (const std::string& line : ReplyLines(reply)) {
        // The || chain works as an else-if: it stops at the first key that fits, and its result is
        // not used.
        TakeValue(line, "id:", info.id) || TakeValue(line, "game_session:", info.game_session) ||
            TakeValue(line, "username:", info.username) || TakeValue(line, "email:", info.email) ||
            TakeValue(line, "userlevel:", info.userlevel) || TakeValue(line, "logged_in:", loggedIn);
    }
    const char* broken = nullptr;
    if (!IsReplyToken(info.id, kMaxReplyIdLength))
        broken = "id";
    else if (!IsReplySession(info.game_session, kMaxReplySessionLength))
        broken = "game_session";
    else if (!IsReplyText(info.username, kMaxReplyNameLength))
        broken = "username";
    else if (!IsReplyText(info.email, kMaxReplyEmailLength))
        broken = "email";
    else if (!IsReplyToken(info.userlevel, kMaxReplyTokenLength))
        broken = "userlevel";
    if (broken) {
        LogRefusedReply("Login answer", broken);
        // Reset whole, because the fields were written into `info` before the broken one was
        // found.
        info = CWebApiLoginInfo();
        return false;
    }
    if (loggedIn == "1" && !info.id.empty() && !info.game_session.empty() && !info.username.empty() &&
        !info.email.empty()) {
        info.error = false;
        info.loggedIn = true;
    }
    return true;
}

void ParseCreateAccountReply(const std::string& reply, CWebApiResult& result, CWebApiError& error)
{
    // Stands for every outcome but success, so the early return below needs no code of its own.
    result.code = 2;
    std::string success, data;
    const char* broken = nullptr;
    // Not trimmed as a whole, unlike ReplyLines: the lines after "error:" go into the message as
    // they came.
    const std::vector<std::string> lines = vosk::Split("\n", reply);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = vosk::TrimString(lines[i]);
        if (vosk::StartsWith("error:", line)) {
            std::string message;
            // Counts the lines after "error:": with 5 lines and "error:" at index 1, 3 follow. Too
            // many set `broken`, which keeps the loop below from starting.
            if (lines.size() - i - 1 > kMaxReplyProblemLines)
                broken = "list of problems";
            for (std::size_t j = i + 1; j < lines.size() && !broken; ++j) {
                const std::vector<std::string> pieces = vosk::Split(":", lines[j]);
                // Keeps what stands between the first and second colon: "name:taken:x" gives
                // "taken". A line without a colon gives an empty entry.
                const std::string detail = pieces.size() >= 2 ? pieces[1] : std::string();
                if (!IsReplyText(vosk::TrimString(detail), kMaxReplyMessageLength))
                    broken = "problem text";
                message += "* " + detail + "\n";
            }
            error.failed = true;
            error.message = message;
            break;
        }
        TakeValue(line, "success:", success) || TakeValue(line, "data:", data);
    }
    if (!broken && !IsReplyToken(data, kMaxReplyIdLength))
        broken = "data";
    if (broken) {
        LogRefusedReply("Account creation answer", broken);
        error.failed = true;
        // The default text of a fresh login record replaces the message, so nothing of the refused
        // reply is passed on.
        error.message = CWebApiLoginInfo().errorText;
        return;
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
    // Both values are needed; an id without a session is still a failure.
    ticket.failed = ticket.upload_id.empty() || ticket.upload_session.empty();
    if (!IsReplyToken(ticket.upload_id, kMaxReplyIdLength) ||
        !IsReplySession(ticket.upload_session, kMaxReplySessionLength)) {
        // Refused as no ticket at all: the upload's own line says so.
        ticket = CWebApiUploadTicket();
    }
}

void ParseUploadPart2Reply(const std::string& reply, CWebApiResult& result)
{
    result.code = 2;
    std::string uploadId, uploadOk;
    for (const std::string& line : ReplyLines(reply))
        TakeValue(line, "upload_id:", uploadId) || TakeValue(line, "upload_ok:", uploadOk);
    // A positive mark without an id stays a failure, since the id is what the result hands on.
    if (!uploadId.empty() && !uploadOk.empty() && uploadOk == "1") {
        result.code = 1;
        result.text = uploadId;
    }
}

bool IsValidWebLevelId(const std::string& id)
{
    // Unlike IsReplyToken, an empty id fails here.
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-')
            return false;
    }
    return true;
}

}  // namespace pindle
