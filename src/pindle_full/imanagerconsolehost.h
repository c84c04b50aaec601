#pragma once
// pindle::IManagerConsoleHost: what the manager console (cpindlemanagerconsole.h) asks of the
// task that owns it, the manager task (cpindlemanagertask.h, which says what each does).

#include <string>
#include <vector>

namespace vosk {
class CConsoleParams;
}

namespace pindle {

class CPopUpHandler;

class IManagerConsoleHost
{
public:
    virtual ~IManagerConsoleHost() = default;
    // The switch a start line asks for; params (may be null) stay the caller's.
    virtual void SwitchByStartParams(vosk::CConsoleParams* params) = 0;
    virtual void OpenPopUp(int id, const std::vector<std::string>& args, bool modal) = 0;
    virtual void ClosePopUp() = 0;
    virtual void EnterPopUp() = 0;
    virtual CPopUpHandler* GetPopUpHandler() const = 0;
    virtual bool IsStopping() const = 0;
    virtual void OnFileDropped(const std::string& path) = 0;
};

}  // namespace pindle
