#include "vosk/tasks/assert/assertreport.h"

#include "vosk/tasks/assert/assert.h"

namespace vosk {

namespace {

SAssertReportSettings& Settings()
{
    static SAssertReportSettings settings;
    return settings;
}

}  // namespace

const SAssertReportSettings& GetAssertReportSettings() { return Settings(); }

void SetAssertReportSettings(const SAssertReportSettings& settings) { Settings() = settings; }

void ComposeAssertReport(const CAssertInfo& record, const std::string& description, CMail& mail)
{
    const SAssertReportSettings& settings = GetAssertReportSettings();
    mail << CMail::Address(settings.senderAddress, "")
         << std::vector<CMail::Address>{{settings.recipientAddress, ""}}
         << CMail::CSubject("BUGBUG: Cassert test program");
    mail.SetServer(settings.server);
    mail.SetServerPort(settings.port);
    mail.SetTimeout(settings.timeoutMs);

    mail << "\n\n" << record.message << "\n\n";
    for (const std::unique_ptr<CAssertValue>& value : record.values) {
        mail << (value->isConst ? "const " : "") << value->typeName << " " << value->name << " = "
             << (value->reference ? value->reference->GetValueString() : std::string()) << "\n";
    }
    mail << "\n" << description << "\n";
}

void CAssertInfo::SendReport(const std::string& description)
{
    CMail mail;
    ComposeAssertReport(*this, description, mail);
    mail.Send();
}

}  // namespace vosk
