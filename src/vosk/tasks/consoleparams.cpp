/*
 * Stores the arguments of a console call as an owned list of values, with conversion between
 * number and text. The Add methods append new values and the getters read them by position. A
 * position past the end answers none, zero or an empty string, so reading a missing argument needs
 * no count check.
 */
#include "vosk/tasks/consoleparams.h"

#include <sstream>

#include "vosk/utils/string/vosk_string.h"

namespace vosk {

double CVariableString::GetNumber() const
{
    // An empty text stores nothing here, so this zero is the answer; "3 apples" gives 3.
    double value = 0;
    stl::stringstream in(text);
    in >> value;
    return value;
}

void CVariableString::SetNumber(double value)
{
    std::ostringstream out;
    // Default stream precision keeps six significant digits: 1234567 becomes 1.23457e+06.
    out << value;
    text = out.str();
}

std::string CVariableNumber::GetString() const
{
    std::ostringstream out;
    out << number;
    return out.str();
}

void CVariableNumber::SetString(const std::string& value)
{
    stl::stringstream in(value);
    in >> number;
}

CConsoleParams::~CConsoleParams()
{
    for (CVariable* v : variables)
        delete v;
}

CVariable* CConsoleParams::GetVariable(std::size_t i) const
{
    return i < variables.size() ? variables[i] : nullptr;
}

int CConsoleParams::GetType(std::size_t i) const
{
    const CVariable* v = GetVariable(i);
    return v ? v->GetType() : CVariable::TYPE_NONE;
}

bool CConsoleParams::IsType(std::size_t i, int type) const
{
    const CVariable* v = GetVariable(i);
    return v && v->IsType(type);
}

double CConsoleParams::GetNumber(std::size_t i) const
{
    const CVariable* v = GetVariable(i);
    return v ? v->GetNumber() : 0;
}

std::string CConsoleParams::GetString(std::size_t i) const
{
    const CVariable* v = GetVariable(i);
    return v ? v->GetString() : std::string();
}

void CConsoleParams::RemoveFirst()
{
    if (variables.empty())
        return;
    // Later values move down one position, and pointers to the first one dangle.
    delete variables.front();
    variables.erase(variables.begin());
}

void CConsoleParams::AddEmpty()
{
    variables.push_back(new CVariable());
}

void CConsoleParams::AddString(const std::string& text)
{
    variables.push_back(new CVariableString(text));
}

void CConsoleParams::AddNumber(double number)
{
    variables.push_back(new CVariableNumber(number));
}

void CConsoleParams::AddVariable(const CVariable* variable)
{
    // The value is copied into a new object, never shared; null or another type still takes a
    // place, which keeps later positions right.
    if (variable && variable->IsType(CVariable::TYPE_STRING))
        AddString(variable->GetString());
    else if (variable && variable->IsType(CVariable::TYPE_NUMBER))
        AddNumber(variable->GetNumber());
    else
        AddEmpty();
}

}  // namespace vosk
