#pragma once
// Where the assertion dialog's error report goes, as settings. By default the report stays on
// this machine (a local mail server on port 25); a developer points it elsewhere with
// SetAssertReportSettings. No password or other secret is involved: the mailer does not
// authenticate. Main thread only.

#include <string>

#include "vosk/tasks/mail/mail.h"

namespace vosk {

struct SAssertReportSettings
{
    std::string senderAddress = "pindle-assert@localhost";
    std::string recipientAddress = "bugs@localhost";
    std::string server;  // empty: the domain of the recipient address
    unsigned short port = 25;
    int timeoutMs = 10000;
};

const SAssertReportSettings& GetAssertReportSettings();
void SetAssertReportSettings(const SAssertReportSettings& settings);

class CAssertInfo;

// The report mail of a record, ready to send (subject "BUGBUG: Cassert test program").
void ComposeAssertReport(const CAssertInfo& record, const std::string& description, CMail& mail);

}  // namespace vosk
