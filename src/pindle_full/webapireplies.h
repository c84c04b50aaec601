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
//
// Every value the game keeps or shows is bounded in length and characters: ids and user
// levels are tokens, sessions session tokens, user names, email addresses and the problem
// texts clean text (below). A login answer that breaks a bound leaves a fresh record (the
// error text "Unknown error happened"); an account-creation answer that does so fails with
// that text as its error message; an upload ticket that does so is no ticket. Each refusal
// writes one warning line naming the field, never its value.
// Pure functions of their text, apart from that line: any thread may call them.

#include <cstddef>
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

constexpr std::size_t kMaxReplyIdLength = 64;        // ids: account, upload, level
constexpr std::size_t kMaxReplySessionLength = 128;  // game and upload sessions
constexpr std::size_t kMaxReplyNameLength = 64;      // user names (bytes)
constexpr std::size_t kMaxReplyEmailLength = 254;    // email addresses (bytes)
constexpr std::size_t kMaxReplyTokenLength = 32;     // user levels
constexpr std::size_t kMaxReplyMessageLength = 200;  // one problem text (bytes)
constexpr std::size_t kMaxReplyProblemLines = 20;    // problem lines after "error:"

// At most maxLength of A-Z, a-z, 0-9, "_" and "-" (empty is within bounds).
bool IsReplyToken(const std::string& value, std::size_t maxLength);
// As a token, and also ".", "~", "+", "/" and "=".
bool IsReplySession(const std::string& value, std::size_t maxLength);
// At most maxLength bytes of well-formed UTF-8 without control characters (C0, DEL, C1).
bool IsReplyText(const std::string& value, std::size_t maxLength);

// What the player is told of a login whose reply is no login reply at all (see IsLoginReply):
// the server's fault, never a wrong password.
extern const char* const kUnreadableReplyMessage;

// False only when the reply broke a bound (the record is then fresh).
bool ParseLoginReply(const std::string& reply, CWebApiLoginInfo& info);
// True when a line of the reply begins with a key of the login reply: a refusal of the
// password is such a reply ("logged_in:0"); a redirect's body, a compressed body or a page of
// some other service is not.
bool IsLoginReply(const std::string& reply);
void ParseCreateAccountReply(const std::string& reply, CWebApiResult& result, CWebApiError& error);
void ParseUploadPart1Reply(const std::string& reply, CWebApiUploadTicket& ticket);
void ParseUploadPart2Reply(const std::string& reply, CWebApiResult& result);

// 1 to 64 characters of A-Z, a-z, 0-9, "_" and "-": the form of level and upload ids.
bool IsValidWebLevelId(const std::string& id);

}  // namespace pindle
