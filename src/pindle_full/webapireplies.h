#pragma once
// The replies of the level-sharing service and the records read from them. A reply is text
// lines of a key, a colon and a value. Every reader splits the body at line feeds (empty
// lines dropped), trims each line (vosk::TrimString), and takes a line whose start is one of
// its keys (keys include their colon); the value is the rest of the trimmed line, not trimmed
// again. Lines matching no key are ignored; the last line of a key wins.
//
// ParseLoginReply: keys "id:", "game_session:", "username:", "email:", "userlevel:",
// "logged_in:", the first that matches taken. Logged in (error false) only when "logged_in:"
// is exactly "1" and id, game_session, username and email are all non-empty.
// ParseCreateAccountReply: code 2 unless "success:" is "1" (code 1, text the "data:" value).
// An "error:" line ends the reading: every later line, untrimmed, split at ":" (empty pieces
// dropped), adds "* ", its second piece when there is one, and a line feed to the error's
// message, and the error is failed; the code stays 2.
// ParseUploadPart1Reply: "upload_id:" and "upload_session:"; failed unless both are non-empty.
// ParseUploadPart2Reply: code 1 with the upload id as text when "upload_id:" is non-empty and
// "upload_ok:" is "1"; else code 2.
// Pure functions of their text: any thread may call them.

#include <string>

#include "pindle_full/cwebrecords.h"

namespace pindle {

struct CWebApiError;

// The outcome of an account creation or an upload: code 0 no reply was read, 1 success,
// 2 failure.
struct CWebApiResult
{
    int code = 0;
    std::string text;
};

// The reply of upload part 1.
struct CWebApiUploadTicket
{
    std::string upload_id;
    std::string upload_session;
    bool failed = true;
};

void ParseLoginReply(const std::string& reply, CWebApiLoginInfo& info);
void ParseCreateAccountReply(const std::string& reply, CWebApiResult& result, CWebApiError& error);
void ParseUploadPart1Reply(const std::string& reply, CWebApiUploadTicket& ticket);
void ParseUploadPart2Reply(const std::string& reply, CWebApiResult& result);

}  // namespace pindle
