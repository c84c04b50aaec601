#pragma once
// pindle::CWebInterface: the game side of the online services, reached through GetSingleton
// (made on first use, deleted at exit). Pop-ups, manager commands and the editor call it to
// log in, create an account, upload a level and play a shared level; it checks what the player
// typed, shows what follows as pop-ups and message boxes, keeps the remembered account
// (cwebrecords.h) and one console line to run after the next successful login.
//
// Every effect is a console line run with pindle::ExecuteConsoleLine: "Game::" and a command
// with its arguments, each made a literal by vosk::QuoteConsoleArgument, so that typed and
// outside texts can never split or run a line. A value the quoting refuses (a double quote,
// a line break, a NUL byte) is never sent: an e-mail address gives "Please enter a valid email
// address", any other value one log line and nothing else. Passwords never enter a line, the
// log or a file.
//
// Checks, in order, each failure a message box whose button reopens the box:
//   Login:    e-mail empty or refused, "Please enter a valid email address"; password empty,
//             "Please enter your password" (button "Game::OpenPopUp(popup_login)"; debug
//             line "Login failed :(").
//   Register: e-mail empty or refused; password empty, "Please enter at least some kind of a
//             password"; passwords differ (exact comparison), "Sorry, but your passwords
//             didn't match. Try retyping them."; user name empty, "Please enter your
//             username"; terms not agreed (button "Game::OpenPopUp(popup_register)", or
//             "Game::OpenPopUpSoft(popup_register, 543, 371)" for the soft box; debug line
//             "Register failed :(").
// A request that passes its checks shows the connecting box ("Connecting to..." and the
// e-mail, or "Creating an account..." with an empty second line) and starts tracking it.
// This build talks to no server (cwebapidata.h): nothing is sent and no outcome arrives, so
// the connecting box stays until the player closes it, as with a server that never answers.
//
// Logged out (always, in this build): OpenUploadPopUp and DownloadAndPlayLevel keep their line
// (the upload box, "Game::DownloadAndPlayLevel(id)") as the pending line and open the login
// box; UploadLevel does nothing but log "You have to be logged in to upload levels". AutoLogin does nothing when the game option playOffline is
// set or the player is logged in; otherwise it opens the login box, which fills in a
// remembered address and waits for the password. Main thread only.

#include <string>

#include "pindle_full/cwebrecords.h"
#include "vosk/designpatterns/singleton.h"

namespace pindle {

class CWebInterface : public vosk::CSingleton<CWebInterface>
{
public:
    enum EState
    {
        STATE_IDLE,
        STATE_LOGIN,
        STATE_SILENT_LOGIN,
        STATE_UPLOAD,
        STATE_CREATE_ACCOUNT,
        STATE_DOWNLOAD
    };

    // What the account-creation box last held; kept for this run only, never written.
    struct CTextFields
    {
        std::string email;
        std::string userName;
        std::string password;
        std::string passwordAgain;
        bool agreed = false;
    };

    // Reads the remembered account (vosk::GetUserDataReadPath of "updates/userinfo.xml").
    CWebInterface();
    ~CWebInterface() override;
    CWebInterface(const CWebInterface&) = delete;
    CWebInterface& operator=(const CWebInterface&) = delete;

    void Login(const std::string& email, const std::string& password, bool silent);
    void Register(const std::string& email, const std::string& userName, const std::string& password,
                  const std::string& passwordAgain, bool agreed, bool soft);
    void OpenUploadPopUp(const std::string& levelFile);
    void UploadLevel(const std::string& levelFile, const std::string& levelName, const std::string& description,
                     const std::string& tags);
    void AutoLogin();
    void DownloadAndPlayLevel(const std::string& levelId);

    // The remembered account and its file ("updates/userinfo.xml" under the user-data write
    // path, mode 0600): the address is written only with the tick, and stays in memory for
    // this run either way; true when the file was written.
    CUserInfo& GetUserInfo() { return userInfo; }
    bool SaveUserInfo() const;
    CTextFields& GetTextFields() { return textFields; }

    bool IsLoggedIn() const;
    EState GetState() const { return state; }
    const std::string& GetPendingLine() const { return pendingLine; }
    bool IsSoftRegister() const { return softRegister; }
    const std::string& GetRegistrationEmail() const { return registrationEmail; }

private:
    void LoginFailed(const std::string& message);
    void RegisterFailed(const std::string& message);

    EState state = STATE_IDLE;
    std::string pendingLine;
    CUserInfo userInfo;
    CTextFields textFields;
    bool softRegister = false;
    std::string registrationEmail;
};

}  // namespace pindle
