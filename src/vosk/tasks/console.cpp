#include "vosk/tasks/console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "vosk/tasks/consoleguard.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

const std::string::size_type npos = std::string::npos;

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
    const char* const text = line.data();
    const std::size_t size = line.size();
    std::size_t from = 0;  // start of an unquoted stretch
    while (from < size) {
        const char* quote = static_cast<const char*>(std::memchr(text + from, '"', size - from));
        const std::size_t to = quote ? quote - text : size;
        if (open == npos)
            if (const void* p = std::memchr(text + from, '(', to - from))
                open = static_cast<const char*>(p) - text;
        if (const void* p = ::memrchr(text + from, ')', to - from))
            close = static_cast<const char*>(p) - text;
        if (!quote)
            break;
        const void* closing = std::memchr(text + to + 1, '"', size - to - 1);
        if (!closing)
            break;  // the rest lies inside an unclosed quote
        from = static_cast<const char*>(closing) - text + 1;
    }
}

// Whether TrimString would leave nothing, without making the copy.
bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r") == npos;
}

// Reads a script one line at a time. A line longer than `limit` bytes is kept only up to
// limit + 1 bytes (enough for the console to refuse it); the rest of it is skipped.
class CScriptReader
{
public:
    CScriptReader(std::FILE* file, std::size_t limit) : file(file), limit(limit) {}

    bool ReadLine(std::string& line)
    {
        line.clear();
        bool any = false;
        for (;;) {
            if (next == end && !Fill())
                return any;
            any = true;
            const char* stop = static_cast<const char*>(std::memchr(next, '\n', end - next));
            const char* until = stop ? stop : end;
            const std::size_t room = line.size() <= limit ? limit + 1 - line.size() : 0;
            line.append(next, std::min<std::size_t>(room, until - next));
            if (stop) {
                next = stop + 1;
                return true;
            }
            next = end;
        }
    }

private:
    bool Fill()
    {
        const std::size_t got = std::fread(buffer, 1, sizeof(buffer), file);
        next = buffer;
        end = buffer + got;
        return got > 0;
    }

    std::FILE* file;
    std::size_t limit;
    char buffer[65536];
    const char* next = buffer;
    const char* end = buffer;
};

// A line a script may hold: blank, a comment, a quoted literal, or a statement that begins
// with a name (a command, a namespace, a variable) followed by the end of the line, an
// argument list, "::", "=", ";" or a comment. Lines of other files (a list of accounts, a
// picture) are not: such a file is refused before any of its lines runs.
bool IsScriptLine(const std::string& line)
{
    std::size_t i = line.find_first_not_of(" \t\r");
    if (i == npos || line[i] == '"' || line.compare(i, 2, "//") == 0)
        return true;
    const auto isNameStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    if (!isNameStart(line[i]))
        return false;
    while (i < line.size() && isName(line[i]))
        ++i;
    i = line.find_first_not_of(" \t\r", i);
    if (i == npos)
        return true;
    const char c = line[i];
    return c == '(' || c == '=' || c == ';' || line.compare(i, 2, "::") == 0 || line.compare(i, 2, "//") == 0;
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
    bool depthRefusalLogged = false;  // for the outermost line being run
    // No key is longer than these, so a longer name is known to be missing without making
    // its key (a name can be as long as a whole line).
    std::size_t longestCommandKey = 0;
    std::size_t longestVariableKey = 0;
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
    if (impl->lineDepth == 0)
        impl->depthRefusalLogged = false;
    if (line.size() > kMaxLineLength) {
        CLog::GetSingleton()->Error() << "[ERROR] Console line longer than " << static_cast<unsigned>(kMaxLineLength)
                                      << " bytes; not executed." << std::endl;
        return std::string();
    }
    if (impl->lineDepth >= kMaxLineDepth) {
        if (!impl->depthRefusalLogged)
            CLog::GetSingleton()->Error() << "[ERROR] Console line nested too deeply; not executed." << std::endl;
        impl->depthRefusalLogged = true;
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
    const unsigned long refusalsBefore = console_guard::RefusalCount();
    // Arguments run even when no command takes them, except in an assignment, whose
    // right-hand side runs them itself: running them twice per level would make nested
    // assignments cost 2^depth.
    std::unique_ptr<CConsoleParams> params;
    if (FindCommand(name) || FindOutsideQuotes("=", line) == npos)
        params.reset(MakeParams(line));
    CConsoleCommand* command = FindCommand(name);  // the arguments may have changed the table

    // Under a guard: a refused argument refuses the line, and every command or call is asked.
    if (GetConsoleGuard() && (command || params)) {
        if (console_guard::RefusalCount() != refusalsBefore)
            return console_guard::LastRefusal();
        std::string answer;
        if (!console_guard::Check(IConsoleGuard::kCommand, console_guard::PathOf(name), params.get(), answer))
            return answer;
    }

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
           FindOutsideQuotes("//", line) != npos || IsBlank(line);
}

std::string CConsole::ExecuteCompound(const std::string& line)
{
    if (IsBlank(line))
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
    std::string answer;
    if (!console_guard::Check(IConsoleGuard::kAssignment, console_guard::PathOf(name), nullptr, answer))
        return answer;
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
    std::FILE* file = nullptr;
    const platform::EOpenResult opened = platform::OpenRegularFile(fileName, file);
    if (opened == platform::EOpenResult::kNotRegular) {
        CLog::GetSingleton()->Error() << "[ERROR] Not running script " << fileName << ": not a regular file"
                                      << std::endl;
        return std::string();
    }
    if (opened != platform::EOpenResult::kOpened)
        return std::string();  // a script that cannot be opened runs nothing, silently

    // The whole file is looked at before a line of it runs: a file that is no script runs
    // nothing, and no line of it reaches the log.
    std::unique_ptr<CScriptReader> reader(new CScriptReader(file, kMaxLineLength));
    std::string line;
    while (reader->ReadLine(line)) {
        if (!IsScriptLine(line)) {
            std::fclose(file);
            CLog::GetSingleton()->Error() << "[ERROR] Not running " << fileName << ": it is not a script" << std::endl;
            return std::string();
        }
    }
    if (std::ferror(file) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        CLog::GetSingleton()->Error() << "[ERROR] Not running script " << fileName << ": it could not be read"
                                      << std::endl;
        return std::string();
    }

    CDepthGuard guard(impl->fileDepth);
    reader.reset(new CScriptReader(file, kMaxLineLength));
    while (reader->ReadLine(line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // scripts saved with CR LF line ends
        Execute(line, false);
    }
    std::fclose(file);
    return std::string();
}

void CConsole::AddCommand(const std::string& name, CConsoleCommand* command)
{
    RemoveCommand(name);
    if (command) {
        impl->commands[Key(name)] = command;
        impl->longestCommandKey = std::max(impl->longestCommandKey, name.size());
    }
}

void CConsole::RemoveCommand(const std::string& name)
{
    impl->commands.erase(Key(name));
}

CConsoleCommand* CConsole::FindCommand(std::string name)
{
    if (name.size() > impl->longestCommandKey)
        return nullptr;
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
    impl->longestVariableKey = std::max(impl->longestVariableKey, key.size());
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
    if (name.size() > impl->longestVariableKey)
        return nullptr;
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
