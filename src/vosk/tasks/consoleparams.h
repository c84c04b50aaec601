#pragma once
// The parameters of one console command call.
//
// vosk::CVariable is one parameter: typeless (type 0, "" and 0), a text (vosk::CVariableString,
// type 1) or a number (vosk::CVariableNumber, type 2, a double). Each answers as text and as
// number: numbers are written with the default stream format (six significant digits) and
// texts are read through vosk::stl::stringstream (0 when the text does not begin with a number).
//
// vosk::CConsoleParams owns its parameters. Every read is bounds-safe: an index at or past the
// count answers type 0, not-of-that-type, 0 and "". Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace vosk {

class CVariable
{
public:
    enum EType
    {
        TYPE_NONE = 0,
        TYPE_STRING = 1,
        TYPE_NUMBER = 2
    };

    virtual ~CVariable() {}
    virtual std::string GetString() const { return std::string(); }
    virtual double GetNumber() const { return 0; }
    virtual void SetString(const std::string&) {}
    virtual void SetNumber(double) {}
    virtual int GetType() const { return TYPE_NONE; }
    virtual bool IsType(int type) const { return GetType() == type; }
};

class CVariableString : public CVariable
{
public:
    explicit CVariableString(const std::string& text = std::string()) : text(text) {}
    std::string GetString() const override { return text; }
    double GetNumber() const override;
    void SetString(const std::string& value) override { text = value; }
    void SetNumber(double value) override;
    int GetType() const override { return TYPE_STRING; }

private:
    std::string text;
};

class CVariableNumber : public CVariable
{
public:
    explicit CVariableNumber(double number = 0) : number(number) {}
    std::string GetString() const override;
    double GetNumber() const override { return number; }
    void SetString(const std::string& value) override;  // a failed read keeps the number
    void SetNumber(double value) override { number = value; }
    int GetType() const override { return TYPE_NUMBER; }

private:
    double number;
};

class CConsoleParams
{
public:
    CConsoleParams() {}
    ~CConsoleParams();
    CConsoleParams(const CConsoleParams&) = delete;
    CConsoleParams& operator=(const CConsoleParams&) = delete;

    std::size_t GetCount() const { return variables.size(); }

    // Null past the end.
    CVariable* GetVariable(std::size_t i) const;
    int GetType(std::size_t i) const;
    bool IsType(std::size_t i, int type) const;
    double GetNumber(std::size_t i) const;
    std::string GetString(std::size_t i) const;

    // Deletes parameter 0 and moves the others down; nothing on an empty list.
    void RemoveFirst();

    void AddEmpty();
    void AddString(const std::string& text);
    void AddNumber(double number);
    // Appends a copy of the same kind and value (a typeless one for null).
    void AddVariable(const CVariable* variable);

private:
    std::vector<CVariable*> variables;
};

}  // namespace vosk
