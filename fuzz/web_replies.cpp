// Fuzzes the readers of the level-sharing service's replies: the first byte of the input picks
// the reader, the rest is the reply body, which arrives through the body callback of the
// transfers in pieces of varied size, as a transfer delivers it. 0: the login reply; 1: the
// account creation reply; 2: upload part 1 (the ticket); 3: upload part 2; 4: the body is a
// level id given for a download, which names the download's file in the web cache.
// Properties: the body callback keeps every byte; each reader gives what an independent reading
// of the same lines gives (lines split at line feeds, empty ones dropped, trimmed; the last line
// of a key wins); no value holds a line feed or ends in a blank, tab or carriage return; a login
// is logged in exactly when its four values are there and "logged_in:" is "1"; an upload goes on
// only with an id of 1 to 64 letters, digits, "_" and "-", and a finished upload reports only
// such an id; a download's file lies directly in the cache folder, named with letters and
// digits only and ".png".

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebapierror.h"
#include "pindle_full/cwebfilecache.h"
#include "pindle_full/cwebrecords.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/webapireplies.h"
#include "vosk/utils/files/userfolders.h"

namespace {

// The lines of a reply as the service's documentation describes them, read independently of
// the game's string helpers.
std::vector<std::string> Lines(const std::string& reply, bool trim)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= reply.size()) {
        std::size_t end = reply.find('\n', start);
        if (end == std::string::npos)
            end = reply.size();
        std::string line = reply.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        if (trim) {
            const std::size_t first = line.find_first_not_of(" \t");
            line = first == std::string::npos ? std::string() : line.substr(first);
            const std::size_t last = line.find_last_not_of(" \t\r");
            line = last == std::string::npos ? std::string() : line.substr(0, last + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// The last value of each key (keys with their colon) among the trimmed lines.
std::map<std::string, std::string> Values(const std::vector<std::string>& lines, const std::vector<std::string>& keys)
{
    std::map<std::string, std::string> values;
    for (const std::string& line : lines)
        for (const std::string& key : keys)
            if (line.compare(0, key.size(), key) == 0) {
                values[key] = line.substr(key.size());
                break;
            }
    return values;
}

bool IsPlainValue(const std::string& value)
{
    if (value.find('\n') != std::string::npos)
        return false;
    const char last = value.empty() ? 'x' : value.back();
    return last != ' ' && last != '\t' && last != '\r';
}

bool IsLevelId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The body as a transfer gathers it: pieces of 1 to 16 KB, the size set by the selector byte.
std::string Receive(const std::uint8_t* data, std::size_t size, std::uint8_t selector)
{
    const std::size_t piece = 1 + (static_cast<std::size_t>(selector) * 131u) % 16384u;
    std::string body;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t count = size - at < piece ? size - at : piece;
        FUZZ_CHECK(pindle::HttpAppendToString(const_cast<std::uint8_t*>(data + at), 1, count, &body) == count);
    }
    FUZZ_CHECK(pindle::HttpAppendToString(const_cast<std::uint8_t*>(data), 1, size, nullptr) == 0 || size == 0);
    FUZZ_CHECK(body.size() == size && body == fuzzsupport::Text(data, size));
    return body;
}

void FuzzLogin(const std::string& reply)
{
    pindle::CWebApiLoginInfo info;
    if (!pindle::ParseLoginReply(reply, info)) {
        // A value beyond its bounds refuses the whole answer: nothing of it is kept.
        FUZZ_CHECK(!info.loggedIn && info.id.empty() && info.game_session.empty() && info.username.empty() &&
                   info.email.empty() && info.userlevel.empty());
        return;
    }
    auto values = Values(Lines(reply, true),
                         {"id:", "game_session:", "username:", "email:", "userlevel:", "logged_in:"});
    FUZZ_CHECK(info.id == values["id:"]);
    FUZZ_CHECK(info.game_session == values["game_session:"]);
    FUZZ_CHECK(info.username == values["username:"]);
    FUZZ_CHECK(info.email == values["email:"]);
    FUZZ_CHECK(info.userlevel == values["userlevel:"]);
    const bool complete = !info.id.empty() && !info.game_session.empty() && !info.username.empty() &&
                          !info.email.empty();
    FUZZ_CHECK(info.loggedIn == (complete && values["logged_in:"] == "1"));
    FUZZ_CHECK(info.error == !info.loggedIn);
    FUZZ_CHECK(info.errorText == pindle::CWebApiLoginInfo().errorText);
    for (const std::string* value : {&info.id, &info.game_session, &info.username, &info.email, &info.userlevel})
        FUZZ_CHECK(IsPlainValue(*value));
}

void FuzzCreateAccount(const std::string& reply)
{
    pindle::CWebApiResult result;
    pindle::CWebApiError error;
    pindle::ParseCreateAccountReply(reply, result, error);
    if (error.failed && error.message == pindle::CWebApiLoginInfo().errorText) {
        // A value beyond its bounds: refused as an unknown error, no account.
        FUZZ_CHECK(result.code == 2 && result.text.empty());
        return;
    }

    // The lines before the first "error:" line give the values; the lines after it the message.
    const std::vector<std::string> raw = Lines(reply, false);
    const std::vector<std::string> trimmed = Lines(reply, true);
    std::size_t errorLine = trimmed.size();
    for (std::size_t i = 0; i < trimmed.size(); ++i)
        if (trimmed[i].compare(0, 6, "error:") == 0) {
            errorLine = i;
            break;
        }
    auto values = Values(std::vector<std::string>(trimmed.begin(), trimmed.begin() + errorLine), {"success:", "data:"});
    const bool success = values["success:"] == "1";
    FUZZ_CHECK(result.code == (success ? 1 : 2));
    FUZZ_CHECK(result.text == (success ? values["data:"] : std::string()));
    FUZZ_CHECK(IsPlainValue(result.text));
    FUZZ_CHECK(error.failed == (errorLine < trimmed.size()));
    if (!error.failed) {
        FUZZ_CHECK(error.message.empty());
        return;
    }
    std::string message;
    for (std::size_t j = errorLine + 1; j < raw.size(); ++j) {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (start <= raw[j].size()) {
            std::size_t end = raw[j].find(':', start);
            if (end == std::string::npos)
                end = raw[j].size();
            if (end > start)
                pieces.push_back(raw[j].substr(start, end - start));
            start = end + 1;
        }
        message += "* " + (pieces.size() >= 2 ? pieces[1] : std::string()) + "\n";
    }
    FUZZ_CHECK(error.message == message);
    // Every line of the message is one line of the reply's: the message has no more lines.
    FUZZ_CHECK(error.message.size() <= 3 * raw.size() + reply.size());
}

void FuzzUploadTicket(const std::string& reply)
{
    pindle::CWebApiUploadTicket ticket;
    pindle::ParseUploadPart1Reply(reply, ticket);
    auto values = Values(Lines(reply, true), {"upload_id:", "upload_session:"});
    if (ticket.upload_id.empty() && ticket.upload_session.empty() &&
        !(values["upload_id:"].empty() && values["upload_session:"].empty())) {
        // A value beyond its bounds: refused as no ticket at all.
        FUZZ_CHECK(ticket.failed);
        return;
    }
    FUZZ_CHECK(ticket.upload_id == values["upload_id:"]);
    FUZZ_CHECK(ticket.upload_session == values["upload_session:"]);
    FUZZ_CHECK(ticket.failed == (ticket.upload_id.empty() || ticket.upload_session.empty()));
    FUZZ_CHECK(IsPlainValue(ticket.upload_id) && IsPlainValue(ticket.upload_session));
    // The upload goes on only with a ticket whose id is a level id.
    const bool goesOn = !ticket.failed && pindle::IsValidWebLevelId(ticket.upload_id);
    FUZZ_CHECK(goesOn == (!ticket.failed && IsLevelId(ticket.upload_id)));
}

void FuzzUploadAnswer(const std::string& reply)
{
    pindle::CWebApiResult result;
    pindle::ParseUploadPart2Reply(reply, result);
    auto values = Values(Lines(reply, true), {"upload_id:", "upload_ok:"});
    const bool ok = !values["upload_id:"].empty() && values["upload_ok:"] == "1";
    FUZZ_CHECK(result.code == (ok ? 1 : 2));
    FUZZ_CHECK(result.text == (ok ? values["upload_id:"] : std::string()));
    FUZZ_CHECK(IsPlainValue(result.text));
    // What the upload reports to the game: a level id, or a failure.
    const bool reported = result.code == 1 && pindle::IsValidWebLevelId(result.text);
    FUZZ_CHECK(reported == (result.code == 1 && IsLevelId(result.text)));
}

void FuzzDownloadId(const std::string& id)
{
    const bool valid = pindle::IsValidWebLevelId(id);
    FUZZ_CHECK(valid == IsLevelId(id));
    if (!valid)
        return;
    // Made once, kept for the whole run: its destructor would save the index.
    static pindle::CWebFileCache* cache = new pindle::CWebFileCache;
    static const std::string folder = vosk::GetUserDataWritePath("cache/");
    const std::string file = cache->MakeFileName("qz://" + id, "png");
    FUZZ_CHECK(file.compare(0, folder.size(), folder) == 0);
    const std::string name = file.substr(folder.size());
    FUZZ_CHECK(name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0);
    for (std::size_t i = 0; i + 4 < name.size(); ++i) {
        const char c = name[i];
        FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    }
    FUZZ_CHECK(cache->MakeFileName("qz://" + id, "png") == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    if (size == 0)
        return 0;
    const std::string body = Receive(data + 1, size - 1, data[0]);
    switch (data[0] % 5) {
    case 0: FuzzLogin(body); break;
    case 1: FuzzCreateAccount(body); break;
    case 2: FuzzUploadTicket(body); break;
    case 3: FuzzUploadAnswer(body); break;
    default: FuzzDownloadId(body); break;
    }
    return 0;
}
