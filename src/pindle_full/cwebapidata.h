#pragma once
// pindle::CWebApiData: the game's client of the level-sharing service, reached through
// GetSingleton (made on first use, deleted at exit). It holds the server settings, read once
// at construction from "updates/server.xml" in the program folder (cwebrecords.h), and the
// game-side login record, which the main menu, the editor and the web interface read.
//
// This build talks to no server: the login record stays as constructed (logged out) and
// nothing is ever sent. Without a usable server address (the file missing, unreadable, or
// naming no http or https address) the construction logs one line saying that online
// features are off; offline play is not affected. Main thread only.

#include <memory>
#include <string>

#include "pindle_full/cwebrecords.h"
#include "vosk/designpatterns/singleton.h"

namespace pindle {

class CWebApiData : public vosk::CSingleton<CWebApiData>
{
public:
    CWebApiData();
    ~CWebApiData() override;
    CWebApiData(const CWebApiData&) = delete;
    CWebApiData& operator=(const CWebApiData&) = delete;

    const CWebApiLoginInfo& GetLoginInfo() const;
    // Replaces the login record (the service's answer to a login or a logout).
    void SetLoginInfo(const CWebApiLoginInfo& info);
    const CWebServerConfig& GetServerConfig() const;

    // The address of one of the service's pages (ServerAddress followed by the page), when
    // the server address is an http or https address; empty otherwise.
    std::string GetPageAddress(const std::string& page) const;

    class CWebApiDataImpl;

private:
    std::unique_ptr<CWebApiDataImpl> impl;
};

// Opens the service's page in the player's browser (pindle::OpenWithShell) when the server
// address is an http or https address; otherwise logs one line. True when the opener started.
bool OpenServicePage(const std::string& page);

// True for an address beginning with "http://" or "https://" (any case) without control bytes.
bool IsWebServerAddress(const std::string& address);

}  // namespace pindle
