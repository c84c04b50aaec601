/*
 * Answers the requests of the game's online parts from files under one data folder plus tables in
 * memory. Prepare must run before the first request: it makes the folders, loads the accounts,
 * finds the first free level number and writes the update file. Handle then picks a handler by
 * path and method, and the form commands go on through Api. Login hands out the sessions that
 * uploads and downloads check, and an upload takes two requests joined by a ticket. Accounts and
 * levels outlast a restart, sessions and tickets do not. A fault replaces the finished reply, so
 * the request's effects on files and tables still happen.
 */
#include "level_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/atomic_file.h"
#include "read_file.h"
#include "vosk/utils/crypt/checksum.h"

namespace testsupport {

namespace {

const std::uint64_t kUpdateFileBytes = 200000;

bool IsSet(const std::vector<CFormPart>& form, const char* command)
{
    return FormValue(form, command) == "1";
}

bool Exists(const std::string& path)
{
    // True for a folder as well as a file: Prepare asks about "levels" itself, LevelExists about a
    // file in it.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Level ids are "L" and a number; nothing else names a file.
bool IsLevelId(const std::string& id)
{
    // At most nine digits, so the largest id is "L999999999". Letters, dots and slashes are
    // refused below, which keeps an id from a request inside the levels folder once LevelPath
    // builds a name from it.
    if (id.size() < 2 || id.size() > 10 || id[0] != 'L')
        return false;
    for (std::size_t i = 1; i < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9')
            return false;
    return true;
}

}  // namespace

CLevelService::CLevelService(const std::string& dataFolder, const std::string& updateFromTo, EHttpFault fault)
    : folder(dataFolder.empty() ? "." : dataFolder), fault(fault)
{
    // "1.0:1.1" gives updateFrom "1.0" and updateTo "1.1"; only the first colon splits. Without a
    // colon both stay empty, and an empty updateFrom is what turns updates off in the other
    // methods.
    const std::size_t colon = updateFromTo.find(':');
    if (colon != std::string::npos) {
        updateFrom = updateFromTo.substr(0, colon);
        updateTo = updateFromTo.substr(colon + 1);
    }
}

bool CLevelService::Prepare()
{
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/levels").c_str(), 0700);
    // The results of mkdir are not looked at because it also fails when the folder is already
    // there; what counts is that "levels" exists now. A missing parent of the data folder ends
    // here, as mkdir makes one level only.
    if (!Exists(folder + "/levels"))
        return false;
    std::ifstream in(folder + "/accounts.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CAccount account;
        // Needs all four tab-separated fields, in the order SaveAccounts writes them; a line with
        // fewer, or with nothing after the third tab, is skipped. Of two lines with the same email
        // the later one stays.
        if (std::getline(fields, account.id, '\t') && std::getline(fields, account.user, '\t') &&
            std::getline(fields, account.email, '\t') && std::getline(fields, account.passHash))
            accounts[account.email] = account;
    }
    // With L1 and L2 on disk nextLevel becomes 3, so uploads kept from an earlier run are not
    // handed out again as new ids.
    while (LevelExists("L" + std::to_string(nextLevel)))
        ++nextLevel;
    if (updateFrom.empty())
        return true;
    std::string bytes(kUpdateFileBytes, '\0');
    for (std::uint64_t i = 0; i < kUpdateFileBytes; ++i)
        bytes[i] = GeneratedByte(i + 17);
    std::string error;
    // Written at each start with an update configured, and must be on disk before UpdateQuery
    // takes its checksum.
    return platform::ReplaceFileContents(folder + "/update_file.bin", bytes, error);
}

void CLevelService::SetFaultSequence(const std::vector<EHttpFault>& faults)
{
    faultSequence = faults;
    // Counting restarts, so a new sequence begins with its first fault whatever was handled
    // before.
    handled = 0;
}

CHttpReply CLevelService::Handle(const CHttpRequest& request)
{
    // With two faults A and B the requests get A, B, B, B: the index stops at the last entry. The
    // choice is stored in the member because LogRequest reads it too.
    if (!faultSequence.empty())
        fault = faultSequence[std::min(handled++, faultSequence.size() - 1)];
    std::string command;
    CHttpReply reply;
    if (request.path == "/api_quillbarrow.php" && request.method == "POST")
        reply = Api(request, command);
    else if (request.path == "/api_download.php" && request.method == "GET")
        reply = Download(request);
    else if (request.path == "/view.php" && request.method == "GET")
        reply = View(request);
    else if (request.path == "/update.php" && request.method == "POST")
        reply = UpdateQuery(request);
    else if (request.path == "/update_file.bin" && request.method == "GET")
        reply = UpdateFile();
    else
        reply = CHttpReply::Text("not found\n", 404);
    // Comes after the handler has run: a join or an upload answered with a fault has still been
    // stored, and the client just does not learn of it.
    if (fault != EHttpFault::None)
        reply = HostileReply(request, fault);
    LogRequest(request, command, fault == EHttpFault::None ? reply.status : 0);
    return reply;
}

namespace {

// A gzip stream of about 100 MB of zero bytes in about 650 KB: one fixed-code deflate block of
// a literal zero and 400,000 copies of 258 bytes from one byte back. Valid to the end (CRC and
// length), so a reader that inflated it would get all of it.
std::string GzipBomb()
{
    const int copies = 400000;
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    unsigned bits = 0, count = 0;
    const auto put = [&](unsigned value, unsigned length) {  // least significant bit first
        // Fewer than 8 bits wait in the buffer between calls and no call adds more than 8, so the
        // shift cannot lose any.
        bits |= value << count;
        count += length;
        while (count >= 8) {
            out += char(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    const auto code = [&](unsigned value, unsigned length) {  // Huffman codes: most significant first
        for (unsigned i = length; i-- > 0;)
            put((value >> i) & 1u, 1);
    };
    put(1, 1);            // the final block
    put(1, 2);            // fixed codes
    code(0x30, 8);        // the literal 0
    for (int i = 0; i < copies; ++i) {
        // 13 bits a copy: 400,000 copies take 650,000 bytes and stand for 103,200,000 zeros.
        // Neither code is followed by extra bits.
        code(0xc5, 8);    // length 258 (code 285)
        code(0, 5);       // distance 1
    }
    code(0, 7);           // end of block
    // Fills the last byte with zero bits, since the trailer must start on a whole byte. Here 2
    // bits are left over and 6 are added.
    if (count > 0)
        put(0, 8 - count);
    const std::uint64_t size = 1 + 258ull * copies;
    std::uint32_t table[256];
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    std::uint32_t crc = 0xffffffffu;
    for (std::uint64_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ table[crc & 0xffu];  // every byte is zero
    crc = ~crc;
    // The checksum and then the unpacked length, each as four bytes with the lowest first.
    for (int i = 0; i < 4; ++i)
        out += char((crc >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i)
        out += char((size >> (8 * i)) & 0xff);
    return out;
}

}  // namespace

CHttpReply HostileReply(const CHttpRequest& request, EHttpFault fault)
{
    switch (fault) {
    case EHttpFault::RedirectToFile:
        return CHttpReply::Redirect("file:///etc/passwd");
    case EHttpFault::RedirectLoop:
        // Uses the target as it was requested, so following the redirect brings the same request
        // back here.
        return CHttpReply::Redirect(request.target);
    case EHttpFault::ManyLines: {
        // 100,000 short lines, about 450 KB: within the game's body cap, so its readers read
        // them all. Every other line is a key they know, never a whole login.
        std::string body;
        body.reserve(450000);
        for (int i = 0; i < 100000; ++i)
            body += i % 2 ? "id:1\n" : "x:y\n";
        return CHttpReply::Text(body);
    }
    case EHttpFault::BadUtf8:
        // A complete login whose user name is not UTF-8 (a lone continuation byte, an overlong
        // slash, a surrogate).
        return CHttpReply::Text(std::string("id:1\ngame_session:s1\nusername:Ta\x80rn\xc0\xaf\xed\xa0\x80\n"
                                            "email:tarn@example.org\nuserlevel:\nlogged_in:1\n"));
    case EHttpFault::GzipBomb: {
        // Built on first use and kept, as the checksum runs over more than 100 million bytes; each
        // reply gets a copy.
        static const std::string bomb = GzipBomb();
        CHttpReply reply = CHttpReply::Text(bomb);
        reply.headers.emplace_back("Content-Encoding", "gzip");
        return reply;
    }
    default:
        return CHttpReply::Fault(fault);
    }
}

CHttpReply CLevelService::Api(const CHttpRequest& request, std::string& command)
{
    const std::vector<CFormPart> form = ParseMultipart(request);
    // The first command set wins, in the order tested here. The name is stored before the handler
    // runs, so a refused request is logged with its command too.
    if (IsSet(form, "sublogin")) {
        command = "sublogin";
        return Login(form);
    }
    if (IsSet(form, "subjoin")) {
        command = "subjoin";
        return Join(form);
    }
    if (IsSet(form, "subupload_part1")) {
        command = "subupload_part1";
        return UploadPart1(form);
    }
    if (IsSet(form, "subupload_part2")) {
        command = "subupload_part2";
        return UploadPart2(form);
    }
    return CHttpReply::Text("error:1\nrequest:Unknown request\n", 400);
}

CHttpReply CLevelService::Login(const std::vector<CFormPart>& form)
{
    const auto found = accounts.find(FormValue(form, "email"));
    // An unknown email and a wrong hash get the same answer.
    if (found == accounts.end() || found->second.passHash != FormValue(form, "pass"))
        return CHttpReply::Text("logged_in:0\n");
    std::mt19937_64 random(std::random_device{}() + ++sessionCounter);
    std::ostringstream session;
    // The hex setting stays on, so the counter is written in hex as well. An account may hold
    // several sessions at once, since an earlier one is not removed.
    session << std::hex << random() << sessionCounter;
    sessions[session.str()] = found->second.id;
    const CAccount& account = found->second;
    return CHttpReply::Text("id:" + account.id + "\ngame_session:" + session.str() + "\nusername:" + account.user +
                            "\nemail:" + account.email + "\nuserlevel:1\nlogged_in:1\n");
}

CHttpReply CLevelService::Join(const std::vector<CFormPart>& form)
{
    const std::string email = FormValue(form, "email");
    const std::string user = FormValue(form, "user");
    const std::string pass = FormValue(form, "pass");
    std::string problems;
    // Tabs and line breaks are refused here and in the user name because they separate fields and
    // accounts in accounts.txt; one inside a value would break the line when Prepare reads it
    // back.
    if (email.empty() || email.find('\t') != std::string::npos || email.find('\n') != std::string::npos)
        problems += "email:Please enter a valid email address\n";
    else if (accounts.count(email))
        problems += "email:This email address is already in use\n";
    if (user.empty() || user.find('\t') != std::string::npos || user.find('\n') != std::string::npos)
        problems += "user:Please enter a valid username\n";
    if (pass.size() != 32)
        problems += "pass:Please enter a password\n";
    // Problems are gathered first, so one reply can name several: an empty email and an empty user
    // give two lines after "error:1".
    if (!problems.empty())
        return CHttpReply::Text("error:1\n" + problems);
    CAccount account;
    // Taken before the account is inserted: with three accounts the new id is "4".
    account.id = std::to_string(accounts.size() + 1);
    account.user = user;
    account.email = email;
    account.passHash = pass;
    accounts[email] = account;
    SaveAccounts();
    return CHttpReply::Text("success:1\ndata:" + account.id + "\n");
}

CHttpReply CLevelService::UploadPart1(const std::vector<CFormPart>& form)
{
    const std::string id = FormValue(form, "id");
    if (!ValidSession(id, FormValue(form, "session")))
        return CHttpReply::Text("error:1\nsession:Not logged in\n");
    // The number is used up even if the second part never comes, so stored levels may have gaps.
    // The ticket joins the counter and the level id, such as "u3xL5".
    const std::string levelId = "L" + std::to_string(nextLevel++);
    const std::string uploadSession = "u" + std::to_string(++sessionCounter) + "x" + levelId;
    uploads[levelId] = CPendingUpload{id, uploadSession};
    return CHttpReply::Text("upload_id:" + levelId + "\nupload_session:" + uploadSession + "\n");
}

CHttpReply CLevelService::UploadPart2(const std::vector<CFormPart>& form)
{
    const std::string id = FormValue(form, "id");
    const std::string levelId = FormValue(form, "upload_id");
    const auto pending = uploads.find(levelId);
    // The order matters: pending is read only after it is known to exist. As the level id must be
    // among the open uploads, the path below is built only from ids that UploadPart1 gave out.
    if (!ValidSession(id, FormValue(form, "session")) || pending == uploads.end() ||
        pending->second.accountId != id || pending->second.session != FormValue(form, "upload_session") ||
        !HasFormPart(form, "file"))
        return CHttpReply::Text("upload_ok:0\n");
    std::string error;
    if (!platform::ReplaceFileContents(LevelPath(levelId), FormValue(form, "file"), error))
        return CHttpReply::Text("upload_ok:0\n", 500);
    // The thumbnail is optional and its write does not change the answer. Its name is no level id,
    // so Download cannot be asked for it.
    if (HasFormPart(form, "thumbnail"))
        platform::ReplaceFileContents(folder + "/levels/" + levelId + "_thumb.png", FormValue(form, "thumbnail"), error);
    // Removed only once the level is stored: a failed write leaves the ticket open for another
    // try, while a repeat after success gets "upload_ok:0".
    uploads.erase(pending);
    return CHttpReply::Text("upload_id:" + levelId + "\nupload_ok:1\n");
}

CHttpReply CLevelService::Download(const CHttpRequest& request)
{
    // Checked before the level, so a caller without a session gets 403 whether or not the level
    // exists.
    if (!ValidSession(request.QueryValue("id"), request.QueryValue("session")))
        return CHttpReply::Text("Forbidden\n", 403);
    const std::string levelId = request.QueryValue("level_id");
    if (!LevelExists(levelId))
        return CHttpReply::Text("No such level\n", 404);
    CHttpReply reply;
    reply.body = testsupport::ReadFile(LevelPath(levelId));
    reply.headers.emplace_back("Content-Type", "image/png");
    return reply;
}

CHttpReply CLevelService::View(const CHttpRequest& request)
{
    const std::string levelId = request.QueryValue("id");
    if (!LevelExists(levelId))
        return CHttpReply::Text("No such level\n", 404);
    CHttpReply reply = CHttpReply::Text("<html><body><h1>Level " + levelId + "</h1></body></html>\n");
    // Relies on Text having put the content type in the first header.
    reply.headers[0].second = "text/html";
    return reply;
}

CHttpReply CLevelService::UpdateQuery(const CHttpRequest& request)
{
    const std::vector<CFormPart> form = ParseMultipart(request);
    const std::string version = request.QueryValue("v");
    // The version must match in the address and in the form; a mismatch in either gives the empty
    // reply that means no update.
    if (updateFrom.empty() || version != updateFrom || FormValue(form, "v") != updateFrom)
        return CHttpReply::Text("");
    // The file's address is built from the host the client itself used, so it leads back to this
    // service under whatever name and port it was reached.
    const std::string host = request.Header("host");
    return CHttpReply::Text("update_from:" + updateFrom + "\nupdate_to:" + updateTo + "\nfile:http://" + host +
                            "/update_file.bin\nchecksum:" +
                            vosk::GetFileChecksum(folder + "/update_file.bin", 32) + "\n");
}

CHttpReply CLevelService::UpdateFile()
{
    if (updateFrom.empty())
        return CHttpReply::Text("not found\n", 404);
    CHttpReply reply;
    reply.body = testsupport::ReadFile(folder + "/update_file.bin");
    reply.headers.emplace_back("Content-Type", "application/octet-stream");
    return reply;
}

bool CLevelService::ValidSession(const std::string& accountId, const std::string& session) const
{
    const auto found = sessions.find(session);
    // An empty account id is refused even if a session is held for one.
    return !accountId.empty() && found != sessions.end() && found->second == accountId;
}

std::string CLevelService::LevelPath(const std::string& levelId) const
{
    return folder + "/levels/" + levelId + ".png";
}

bool CLevelService::LevelExists(const std::string& levelId) const
{
    return IsLevelId(levelId) && Exists(LevelPath(levelId));
}

void CLevelService::SaveAccounts() const
{
    std::string text;
    // The whole table is rewritten each time, in order of email; ids are stored in the lines, so
    // the order does not affect them.
    for (const auto& [email, account] : accounts)
        text += account.id + "\t" + account.user + "\t" + account.email + "\t" + account.passHash + "\n";
    std::string error;
    platform::ReplaceFileContents(folder + "/accounts.txt", text, error);
}

void CLevelService::LogRequest(const CHttpRequest& request, const std::string& command, int status) const
{
    std::string path = request.method + " " + request.path;
    // Bytes outside printable ASCII become "?", so a line break in a path cannot start a second
    // log line.
    for (char& c : path)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    std::ofstream log(folder + "/requests.log", std::ios::app);
    log << path;
    if (!command.empty())
        log << " " << command;
    if (fault != EHttpFault::None)
        log << " fault";
    else
        log << " " << status;
    log << "\n";
}

}  // namespace testsupport
