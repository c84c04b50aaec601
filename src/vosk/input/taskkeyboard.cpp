#include "vosk/input/taskkeyboard.h"

#include <vector>

#include "vosk/input/keyboard.h"
#include "vosk/input/keynames.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {

namespace {

const char* const kBindError = "[ERROR] You cannot bind unless you give us something to bind to something\n";

const int kDefaultPriority = 10;

void RunInGlobalConsole(const std::string& line)
{
    CApplicationFactory::GetSingleton()->GetConsole()->Execute(line, false);
}

// A binding of one key that runs a console line.
class CKeyEventCommand : public IKeyEvent
{
public:
    CKeyEventCommand(const std::string& line, bool down, bool up) : up(up), down(down), line(line) {}

    void OnKey(int) override { RunInGlobalConsole(line); }
    bool IsUpEvent() const override { return up; }
    bool IsDownEvent() const override { return down; }

private:
    bool up;
    bool down;
    std::string line;
};

// A binding of a key combination that runs a console line while all its keys are down.
class CMultiKeyEventCommand : public CMultiKeyEvent
{
public:
    CMultiKeyEventCommand(const std::vector<int>& keys, const std::string& line, bool down, bool up)
        : CMultiKeyEvent(keys), up(up), down(down), line(line)
    {
    }

    void OnKey(int) override
    {
        if (AreAllKeysDown())
            RunInGlobalConsole(line);
    }
    bool IsUpEvent() const override { return up; }
    bool IsDownEvent() const override { return down; }

private:
    bool up;
    bool down;
    std::string line;
};

// A number that truncates to an int; NaN and values beyond the range do not.
bool ToInt(double number, int& out)
{
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return false;
    out = static_cast<int>(number);
    return true;
}

// The key names of a combination, split at blanks (empty pieces dropped); false when one
// is unknown or there is none.
bool ReadCombination(const std::string& text, std::vector<int>& codes)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            const int code = GetKeyCodeFromName(text.substr(start, end - start));
            if (code == 0)
                return false;
            codes.push_back(code);
        }
        start = end + 1;
    }
    return !codes.empty();
}

// The common body of the three commands; the binding made goes to made.
std::string BindKey(CConsoleParams* params, bool down, bool up, CSmartPtr<IKeyEvent>& made)
{
    if (!params || params->GetCount() < 2 || !params->IsType(1, CVariable::TYPE_STRING))
        return kBindError;

    // The key: a text, or a code number; otherwise no key.
    std::string keyText;
    int code = CKeyboard::NO_KEY;
    if (params->IsType(0, CVariable::TYPE_STRING)) {
        keyText = params->GetString(0);
    } else if (params->IsType(0, CVariable::TYPE_NUMBER)) {
        if (!ToInt(params->GetNumber(0), code) || code < 0 || code >= CKeyboard::KEY_COUNT)
            return kBindError;
    }
    const std::string line = params->GetString(1);
    int priority = kDefaultPriority;
    if (params->IsType(2, CVariable::TYPE_NUMBER) && !ToInt(params->GetNumber(2), priority))
        return kBindError;

    CKeyboard* keyboard = CKeyboard::GetSingleton();
    if (keyText.find(' ') != std::string::npos) {
        std::vector<int> codes;
        if (!ReadCombination(keyText, codes))
            return kBindError;
        if (up && !down)
            CLog::GetSingleton()->Warning()
                << "[WARNING] BindOnUp: a key combination never runs its line, a release clears its key first"
                << std::endl;
        made = CSmartPtr<IKeyEvent>(new CMultiKeyEventCommand(codes, line, down, up));
        keyboard->AddMultiKeyListener(codes, made, priority);
        return "";
    }
    if (!keyText.empty()) {
        code = GetKeyCodeFromName(keyText);
        if (code == 0)
            return kBindError;
    } else if (code == CKeyboard::NO_KEY) {
        return kBindError;
    }
    made = CSmartPtr<IKeyEvent>(new CKeyEventCommand(line, down, up));
    keyboard->AddKeyListener(code, made, priority);
    return "";
}

CTaskMakerRegistration<CTaskKeyboard> registerKeyboardTask("keyboard");

}  // namespace

std::string CTaskKeyboard::CCommandBind::Execute(CConsoleParams* params) { return owner->Bind(params, true, false); }
std::string CTaskKeyboard::CCommandBind::Execute() { return kBindError; }

std::string CTaskKeyboard::CCommandBindOnDown::Execute(CConsoleParams* params)
{
    return owner->Bind(params, true, false);
}
std::string CTaskKeyboard::CCommandBindOnDown::Execute() { return kBindError; }

std::string CTaskKeyboard::CCommandBindOnUp::Execute(CConsoleParams* params) { return owner->Bind(params, false, true); }
std::string CTaskKeyboard::CCommandBindOnUp::Execute() { return kBindError; }

CTaskKeyboard::CTaskKeyboard() : commandBind(this), commandBindOnDown(this), commandBindOnUp(this) {}

CTaskKeyboard::~CTaskKeyboard()
{
    console.reset();
    ReleaseBindings();
}

std::string CTaskKeyboard::Bind(CConsoleParams* params, bool down, bool up)
{
    CSmartPtr<IKeyEvent> made;
    const std::string answer = BindKey(params, down, up, made);
    if (!made.IsNull())
        bindings.push_back(made);
    return answer;
}

void CTaskKeyboard::ReleaseBindings()
{
    // The device outlives the task: what the task bound goes with it, so a keyboard task
    // started again (a script run once more) does not find every key bound twice.
    CKeyboard* keyboard = CKeyboard::GetExisting();
    for (const CSmartPtr<IKeyEvent>& binding : bindings)
        if (keyboard)
            keyboard->RemoveKeyListener(binding.Get());
    bindings.clear();
}

bool CTaskKeyboard::Init()
{
    console.reset(CApplicationFactory::GetSingleton()->CreateConsole());
    console->AddCommand("Bind", &commandBind);
    console->AddCommand("BindOnDown", &commandBindOnDown);
    console->AddCommand("BindOnUp", &commandBindOnUp);
    return true;
}

void CTaskKeyboard::Update() { CKeyboard::GetSingleton()->Update(); }

void CTaskKeyboard::Stop() { ReleaseBindings(); }

bool CTaskKeyboard::ExecuteCommand(const std::string& line)
{
    if (!console)
        return false;
    console->Execute(line, false);
    return true;
}

}  // namespace vosk
