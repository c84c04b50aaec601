#include "vosk/tasks/console.h"

#include <fstream>

#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

const std::string::size_type npos = std::string::npos;

// Nesting limits: lines run inside lines (arguments, statements, assignments) and script
// files run from scripts. Past them a line or file is refused instead of exhausting the stack.
const int kMaxLineDepth = 128;
const int kMaxFileDepth = 16;

std::string TrimBlanksAndTabs(const std::string& text)
{
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == npos)
        return std::string();
    std::string::size_type last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// One double-quoted text without inner quotes: the form QuoteConsoleArgument makes.
bool IsQuotedLiteral(const std::string& trimmed)
{
    return trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"' &&
           trimmed.find('"', 1) == trimmed.size() - 1;
}

// The first "(" and the last ")" outside double quotes (npos when missing), so that a
// quoted text can never open or close an argument list.
void FindArgumentList(const std::string& line, std::string::size_type& open, std::string::size_type& close)
{
    open = close = npos;
    bool quoted = false;
    for (std::string::size_type i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line[i] == '(' && open == npos)
            open = i;
        else if (!quoted && line[i] == ')')
            close = i;
    }
}

bool IsNumberText(const std::string& text)
{
    return text.find_first_not_of("0123456789.+-") == npos;
}

// Counts one level of nesting while it lives.
class CDepthGuard
{
public:
    explicit CDepthGuard(int& depth) : depth(depth) { ++depth; }
    ~CDepthGuard() { --depth; }

private:
    int& depth;
};

}  // namespace

class CConsole::CConsoleImpl
{
public:
    CCommandTable commands;
    std::map<std::string, CVarRefBase*> variables;
    bool caseSensitive = false;
    int lineDepth = 0;
    int fileDepth = 0;
};

CConsole::CConsole() : impl(new CConsoleImpl)
{
}

CConsole::~CConsole()
{
    for (auto& entry : impl->variables)
        delete entry.second;
    impl->variables.clear();
    impl->commands.clear();
}

std::string CConsole::Key(const std::string& name)
{
    return impl->caseSensitive ? name : StringToUpper(name);
}

std::string CConsole::Execute(const std::string& line, bool echo)
{
    (void)echo;
    if (impl->lineDepth >= kMaxLineDepth) {
        CLog::GetSingleton()->Error() << "[ERROR] Console line nested too deeply; not executed." << std::endl;
        return std::string();
    }
    CDepthGuard guard(impl->lineDepth);
    return ExecuteLine(line);
}

std::string CConsole::ExecuteLine(const std::string& line)
{
    const std::string trimmed = TrimString(line);
    if (IsQuotedLiteral(trimmed))
        return trimmed;  // a literal is never run, whatever it holds
    if (IsCompound(line))
        return ExecuteCompound(line);

    const std::string name = TrimBlanksAndTabs(GetCommandName(line));
    // Arguments run even when no command takes them, except in an assignment, whose
    // right-hand side runs them itself: running them twice per level would make nested
    // assignments cost 2^depth.
    std::unique_ptr<CConsoleParams> params;
    if (FindCommand(name) || FindOutsideQuotes("=", line) == npos)
        params.reset(MakeParams(line));
    CConsoleCommand* command = FindCommand(name);
    if (command)
        return params ? command->Execute(params.get()) : command->Execute();
    return ExecuteVariable(line, name);
}

CConsoleParams* CConsole::MakeParams(const std::string& line)
{
    std::string::size_type open, close;
    FindArgumentList(line, open, close);
    if (open == npos || close == npos)
        return nullptr;
    const std::string inner = (close > open) ? line.substr(open + 1, close - open - 1) : std::string();

    CConsoleParams* params = new CConsoleParams();
    for (const std::string& piece : SplitQuoted(",", inner)) {
        const std::string value = TrimBlanksAndTabs(Execute(piece, false));
        if (IsNumberText(value)) {
            double number = 0;
            stl::stringstream in(value);
            in >> number;
            params->AddNumber(number);
            continue;
        }
        const std::string s = TrimString(value);
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
            params->AddString(s.substr(1, s.size() - 2));
        } else {
            const std::string v = GetVariableValue(s);
            params->AddString(v.empty() ? s : v);
        }
    }
    return params;
}

bool CConsole::IsCompound(const std::string& line)
{
    return FindOutsideQuotes("::", line) != npos || FindOutsideQuotes(";", line) != npos ||
           FindOutsideQuotes("//", line) != npos || TrimString(line).empty();
}

std::string CConsole::ExecuteCompound(const std::string& line)
{
    if (TrimString(line).empty())
        return std::string();
    if (line.compare(0, 2, "//") == 0)
        return std::string();  // a comment line

    const std::string head = line.substr(0, FindOutsideQuotes("//", line));
    if (FindOutsideQuotes(";", line) != npos) {
        std::string result;
        for (const std::string& statement : SplitQuoted(";", head))
            result += Execute(statement, false) + "\n";
        return result;
    }
    if (FindOutsideQuotes("::", line) != npos) {
        const std::vector<std::string> parts = SplitQuoted("::", head);
        if (parts.size() >= 2)
            return ExecuteInNamespace(parts[0], parts[1]);
        return std::string();
    }
    return std::string();  // a statement followed by a comment: nothing runs
}

std::string CConsole::ExecuteInNamespace(const std::string& space, const std::string& line)
{
    (void)space;
    return Execute(line, false);
}

std::string CConsole::ExecuteVariable(const std::string& line, const std::string& commandName)
{
    (void)commandName;
    const std::string::size_type equals = FindOutsideQuotes("=", line);
    if (equals == npos) {
        const std::string t = TrimString(line);
        CVarRefBase* variable = FindVariable(t);
        return variable ? variable->GetValueString() : t;
    }
    const std::string name = TrimString(line.substr(0, equals));
    if (name.empty())
        return std::string();  // "= value" names no variable
    const std::string value = TrimString(Execute(line.substr(equals + 1), false));
    SetVariable(name, value);
    return GetVariableValue(name);
}

std::string CConsole::ExecuteFile(const std::string& fileName)
{
    if (impl->fileDepth >= kMaxFileDepth) {
        CLog::GetSingleton()->Error() << "[ERROR] Script files nested too deeply; not running " << fileName
                                      << std::endl;
        return std::string();
    }
    CDepthGuard guard(impl->fileDepth);
    std::ifstream in(fileName.c_str());
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // scripts saved with CR LF line ends
        Execute(line, false);
    }
    return std::string();
}

void CConsole::AddCommand(const std::string& name, CConsoleCommand* command)
{
    RemoveCommand(name);
    if (command)
        impl->commands[Key(name)] = command;
}

void CConsole::RemoveCommand(const std::string& name)
{
    impl->commands.erase(Key(name));
}

CConsoleCommand* CConsole::FindCommand(std::string name)
{
    CCommandTable::const_iterator it = impl->commands.find(Key(name));
    return it == impl->commands.end() ? nullptr : it->second;
}

void CConsole::SetCaseSensitive(bool caseSensitive)
{
    impl->caseSensitive = caseSensitive;
}

bool CConsole::IsCaseSensitive()
{
    return impl->caseSensitive;
}

CConsole::CCommandTable CConsole::GetCommands()
{
    return impl->commands;
}

std::string CConsole::GetCommandName(std::string line)
{
    const std::string::size_type open = line.find('(');
    return open == npos ? line : line.substr(0, open);
}

void CConsole::BindVariable(const std::string& name, CVarRefBase* reference)
{
    if (!reference)
        return;
    const std::string key = Key(name);
    std::map<std::string, CVarRefBase*>::iterator it = impl->variables.find(key);
    if (it != impl->variables.end() && it->second == reference)
        return;  // already bound here
    for (it = impl->variables.begin(); it != impl->variables.end(); ++it) {
        if (it->second == reference) {
            impl->variables.erase(it);  // moves to the new name; owned once
            break;
        }
    }
    UnbindVariable(name);
    impl->variables[key] = reference;
}

void CConsole::UnbindVariable(const std::string& name)
{
    std::map<std::string, CVarRefBase*>::iterator it = impl->variables.find(Key(name));
    if (it == impl->variables.end())
        return;
    CVarRefBase* reference = it->second;
    impl->variables.erase(it);
    delete reference;
}

CVarRefBase* CConsole::FindVariable(const std::string& name)
{
    std::map<std::string, CVarRefBase*>::const_iterator it = impl->variables.find(Key(name));
    return it == impl->variables.end() ? nullptr : it->second;
}

void CConsole::SetVariable(const std::string& name, const std::string& text)
{
    CVarRefBase* variable = FindVariable(name);
    if (!variable) {
        variable = new CVarRefEmpty<std::string>(name, false);
        BindVariable(name, variable);
    }
    variable->SetFromString(text);
}

std::string CConsole::GetVariableValue(const std::string& name)
{
    CVarRefBase* variable = FindVariable(name);
    return variable ? variable->GetValueString() : std::string();
}

std::string CConsole::Quote(const std::string& value)
{
    return QuoteConsoleArgument(value);
}

}  // namespace vosk
