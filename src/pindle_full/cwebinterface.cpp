#include "pindle_full/cwebinterface.h"

#include <initializer_list>

#include "pindle_full/cwebapidata.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"

namespace pindle {

namespace {

const char* const kLoginBoxLine = "Game::OpenPopUp(\"popup_login\")";
const char* const kInvalidEmail = "Please enter a valid email address";

// "Game::OpenPopUp(" with each text quoted, joined by ", ", and ")"; empty when a text cannot
// be quoted (the quoting helper has logged it).
std::string OpenPopUpLine(std::initializer_list<std::string> args)
{
    std::string line = "Game::OpenPopUp(";
    bool first = true;
    for (const std::string& arg : args) {
        const std::string quoted = vosk::QuoteConsoleArgument(arg);
        if (quoted.empty())
            return std::string();
        line += (first ? "" : ", ") + quoted;
        first = false;
    }
    return line + ")";
}

void RunLine(const std::string& line)
{
    if (!line.empty())
        ExecuteConsoleLine(line);
}

}  // namespace

CWebInterface::CWebInterface() { LoadUserInfo(userInfo, vosk::GetUserDataReadPath(kUserInfoFile)); }

CWebInterface::~CWebInterface() = default;

bool CWebInterface::IsLoggedIn() const
{
    const CWebApiData* api = CWebApiData::GetSingleton();
    return api && api->GetLoginInfo().loggedIn;
}

bool CWebInterface::SaveUserInfo() const
{
    // Without the tick the address is kept for this run only.
    CUserInfo stored = userInfo;
    if (!stored.remember_me)
        stored.EmailAddress.clear();
    return pindle::SaveUserInfo(stored, vosk::GetUserDataWritePath(kUserInfoFile));
}

void CWebInterface::LoginFailed(const std::string& message)
{
    vosk::CLog::GetSingleton()->Debug() << "Login failed :(" << std::endl;
    RunLine(OpenPopUpLine({"popup_messagebox", message, "Game::OpenPopUp(popup_login)"}));
}

void CWebInterface::RegisterFailed(const std::string& message)
{
    vosk::CLog::GetSingleton()->Debug() << "Register failed :(" << std::endl;
    const char* reopen =
        softRegister ? "Game::OpenPopUpSoft(popup_register, 543, 371)" : "Game::OpenPopUp(popup_register)";
    RunLine(OpenPopUpLine({"popup_messagebox", message, reopen}));
}

void CWebInterface::Login(const std::string& email, const std::string& password, bool silent)
{
    if (email.empty() || !vosk::CanQuoteConsoleArgument(email)) {
        LoginFailed(kInvalidEmail);
        return;
    }
    if (password.empty()) {
        LoginFailed("Please enter your password");
        return;
    }
    if (silent) {
        state = STATE_SILENT_LOGIN;
        return;
    }
    RunLine(OpenPopUpLine({"popup_connecting", "Connecting to...", email}));
    state = STATE_LOGIN;
}

void CWebInterface::Register(const std::string& email, const std::string& userName, const std::string& password,
                             const std::string& passwordAgain, bool agreed, bool soft)
{
    softRegister = soft;
    const char* failure = nullptr;
    if (email.empty() || !vosk::CanQuoteConsoleArgument(email))
        failure = kInvalidEmail;
    else if (password.empty())
        failure = "Please enter at least some kind of a password";
    else if (password != passwordAgain)
        failure = "Sorry, but your passwords didn't match. Try retyping them.";
    else if (userName.empty())
        failure = "Please enter your username";
    else if (!agreed)
        failure = "Sorry but you need to agree to the Terms of Use and Privacy Policy inorder to create an account";
    if (failure) {
        RegisterFailed(failure);
        return;
    }
    registrationEmail = email;
    RunLine(OpenPopUpLine({"popup_connecting", "Creating an account...", ""}));
    state = STATE_CREATE_ACCOUNT;
}

void CWebInterface::OpenUploadPopUp(const std::string& levelFile)
{
    const std::string uploadLine = OpenPopUpLine({"popup_upload", levelFile});
    if (uploadLine.empty())
        return;
    if (IsLoggedIn()) {
        RunLine(uploadLine);
        return;
    }
    pendingLine = uploadLine;
    RunLine(kLoginBoxLine);
}

void CWebInterface::UploadLevel(const std::string& levelFile, const std::string& levelName, const std::string&,
                                const std::string&)
{
    if (!IsLoggedIn()) {
        vosk::CLog::GetSingleton()->Warning() << "You have to be logged in to upload levels" << std::endl;
        return;
    }
    if (!vosk::CanQuoteConsoleArgument(levelFile)) {
        vosk::CLog::GetSingleton()->Warning() << "Upload: the level file's name cannot be sent" << std::endl;
        return;
    }
    const std::string line = OpenPopUpLine({"popup_connecting", "Uploading level...", levelName});
    if (line.empty())
        return;
    state = STATE_UPLOAD;
    RunLine(line);
}

void CWebInterface::AutoLogin()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (options && options->game && options->game->playOffline)
        return;
    if (IsLoggedIn())
        return;
    // No password is ever remembered: a remembered address waits in the login box for it.
    RunLine(kLoginBoxLine);
}

void CWebInterface::DownloadAndPlayLevel(const std::string& levelId)
{
    const std::string quoted = vosk::QuoteConsoleArgument(levelId);
    if (quoted.empty())
        return;
    if (!IsLoggedIn()) {
        pendingLine = "Game::DownloadAndPlayLevel(" + quoted + ")";
        RunLine(kLoginBoxLine);
        return;
    }
    state = STATE_DOWNLOAD;
    RunLine(OpenPopUpLine({"popup_connecting", "Downloading level...", levelId}));
}

}  // namespace pindle
