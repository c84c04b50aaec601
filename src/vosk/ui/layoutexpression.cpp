#include "vosk/ui/layoutexpression.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vosk/ui/widget.h"
#include "vosk/utils/calculator/calculator.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {
namespace ui {

namespace {

// The names in the order they are replaced; their slots in a program have the same index.
const char* const kNames[8] = {"parent.x", "parent.y", "parent.w", "parent.h",
                               "this.x",   "this.y",   "this.w",   "this.h"};
const unsigned kParentSlots = 0x0F;
const unsigned kThisSlots = 0xF0;
// Marks a slot in the text handed to the converter: no operator text contains it.
const char kSlotMark = '#';
const int kMaxStackDepth = 64;
const std::size_t kMaxCachedTexts = 8192;

bool compilationOn = true;

CCalculator<double>& SharedCalculator()
{
    static CCalculator<double>* calculator = new CCalculator<double>;  // lives until the end
    return *calculator;
}

void ReadValues(const CWidget* widget, double* out)
{
    const CRect<int> r = widget->GetRect();
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.w;
    out[3] = r.h;
}

std::string SlotText(int slot)
{
    return std::string(1, kSlotMark) + static_cast<char>('0' + slot);
}

std::string ReplaceSlots(const std::string& text, const std::string& with)
{
    std::string out = text;
    for (int slot = 0; slot < 8; ++slot)
        out = StringReplace(SlotText(slot), with, out);
    return out;
}

}  // namespace

bool IsLayoutExpression(const std::string& text)
{
    std::string t = TrimString(text);
    if (t.empty())
        return false;
    if (t.size() > 1 && (t[0] == '+' || t[0] == '-'))
        t.erase(0, 1);
    return t.find_first_not_of("1234567890.") != std::string::npos;
}

int ReadLayoutNumber(const std::string& text)
{
    std::string::size_type i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= std::int64_t(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

namespace impl {

class CLayoutProgram
{
public:
    enum EOp : unsigned char
    {
        kPushValue,
        kPushSlot,
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kPower,
        kSine,
        kCosine,
        kTangent,
        kSquareRoot
    };

    struct CStep
    {
        EOp op;
        int slot;
        double value;
    };

    // Null when the text keeps the literal path.
    static std::unique_ptr<CLayoutProgram> Compile(const std::string& text);

    // The result before truncation; the values of unused slots are not read.
    double Run(const double* slots) const;

    unsigned GetSlotMask() const { return slotMask; }

private:
    static bool IsSeparated(const std::string& text);
    // The calculator's operators; false for other tokens.
    static bool ToOperator(const std::string& token, EOp& op);

    std::vector<CStep> steps;
    unsigned slotMask = 0;
};

// The text goes to the calculator's converter with a slot mark in place of each name. That
// is what the literal path computes exactly when the converter splits the text with the
// values in the same way whatever their sign: tried with 1 and with -1 in every slot.
std::unique_ptr<CLayoutProgram> CLayoutProgram::Compile(const std::string& text)
{
    if (text.find(kSlotMark) != std::string::npos)
        return nullptr;
    std::unique_ptr<CLayoutProgram> program(new CLayoutProgram);
    std::string marked = text;
    for (int slot = 0; slot < 8; ++slot) {
        const std::string replaced = StringReplace(kNames[slot], SlotText(slot), marked);
        if (replaced != marked)
            program->slotMask |= 1u << slot;
        marked = replaced;
    }
    if (!IsSeparated(marked))
        return nullptr;

    CInfixToPostfix& converter = SharedCalculator().GetConverter();
    const std::string postfix = converter.Convert(marked);
    for (const char* probe : {"1", "-1"}) {
        if (converter.Convert(ReplaceSlots(marked, probe)) != ReplaceSlots(postfix, probe))
            return nullptr;
    }

    // Tokens as the evaluator reads them: operators first, then numbers; others are skipped.
    int depth = 0;
    for (const std::string& piece : Split(" ", postfix)) {
        const std::string token = TrimString(piece);
        CStep step{kPushValue, 0, 0.0};
        if (ToOperator(token, step.op)) {
            // The stack depth at each step does not depend on the values.
            if (step.op >= kAdd && step.op <= kPower) {
                if (depth >= 2)
                    --depth;
                else if (depth == 1 && step.op >= kMultiply)
                    depth = 0;
            }
        } else if (token.size() == 2 && token[0] == kSlotMark && token[1] >= '0' && token[1] <= '7') {
            step.op = kPushSlot;
            step.slot = token[1] - '0';
            ++depth;
        } else if (token.find(kSlotMark) != std::string::npos) {
            return nullptr;  // a slot merged into other text
        } else if (!token.empty() && token.find_first_not_of("0123456789.+-") == std::string::npos) {
            CPostfix<double> reader;  // reads the number exactly as the evaluator does
            reader.PushNumber(token);
            reader.PopValue(step.value);
            ++depth;
        } else {
            continue;
        }
        if (depth > kMaxStackDepth)
            return nullptr;
        program->steps.push_back(step);
    }
    return program;
}

// Every slot mark stands alone between blanks, parentheses and the ends of the text.
bool CLayoutProgram::IsSeparated(const std::string& text)
{
    for (std::string::size_type at = text.find(kSlotMark); at != std::string::npos;
         at = text.find(kSlotMark, at + 1)) {
        const bool before = at == 0 || text[at - 1] == ' ' || text[at - 1] == '(';
        const std::string::size_type end = at + 2;
        const bool after = end >= text.size() || text[end] == ' ' || text[end] == ')';
        if (!before || !after)
            return false;
    }
    return true;
}

bool CLayoutProgram::ToOperator(const std::string& token, EOp& op)
{
    static const struct
    {
        const char* text;
        EOp op;
    } table[] = {{"+", kAdd},    {"-", kSubtract}, {"*", kMultiply}, {"/", kDivide},     {"^", kPower},
                 {"sin", kSine}, {"cos", kCosine}, {"tan", kTangent}, {"sqrt", kSquareRoot}};
    for (const auto& entry : table) {
        if (token == entry.text) {
            op = entry.op;
            return true;
        }
    }
    return false;
}

// The calculator's operand objects, on a local stack: "+" and "-" take 0 for a missing left
// value, "*", "/" and "^" drop a lone value, functions need one value; none does anything
// on an empty stack.
double CLayoutProgram::Run(const double* slots) const
{
    double stack[kMaxStackDepth];
    int n = 0;
    for (const CStep& step : steps) {
        switch (step.op) {
        case kPushValue:
            stack[n++] = step.value;
            break;
        case kPushSlot:
            stack[n++] = slots[step.slot];
            break;
        case kAdd:
        case kSubtract: {
            if (n == 0)
                break;
            const double x = stack[--n];
            const double y = n > 0 ? stack[--n] : 0.0;
            stack[n++] = step.op == kAdd ? postfix_detail::Add(y, x) : postfix_detail::Subtract(y, x);
            break;
        }
        case kMultiply:
        case kDivide:
        case kPower: {
            if (n == 0)
                break;
            const double x = stack[--n];
            if (n == 0)
                break;
            const double y = stack[--n];
            if (step.op == kMultiply)
                stack[n++] = postfix_detail::Multiply(x, y);
            else if (step.op == kDivide)
                stack[n++] = postfix_detail::Divide(y, x);
            else
                stack[n++] = std::pow(y, x);
            break;
        }
        case kSine:
            if (n > 0)
                stack[n - 1] = std::sin(stack[n - 1]);
            break;
        case kCosine:
            if (n > 0)
                stack[n - 1] = std::cos(stack[n - 1]);
            break;
        case kTangent:
            if (n > 0)
                stack[n - 1] = std::tan(stack[n - 1]);
            break;
        case kSquareRoot:
            if (n > 0)
                stack[n - 1] = std::sqrt(stack[n - 1]);
            break;
        }
    }
    return n > 0 ? stack[n - 1] : 0.0;
}

const CLayoutProgram* CompileLayoutExpression(const std::string& text)
{
    static std::unordered_map<std::string, std::unique_ptr<CLayoutProgram>>* cache =
        new std::unordered_map<std::string, std::unique_ptr<CLayoutProgram>>;  // lives until the end
    std::unordered_map<std::string, std::unique_ptr<CLayoutProgram>>::iterator found = cache->find(text);
    if (found != cache->end())
        return found->second.get();
    if (cache->size() >= kMaxCachedTexts)
        return nullptr;  // a flood of distinct texts stays on the literal path
    std::unique_ptr<CLayoutProgram>& entry = (*cache)[text];
    entry = CLayoutProgram::Compile(text);
    return entry.get();
}

int EvaluateLayoutProgram(const CLayoutProgram* program, const std::string& text, const CWidget* widget,
                          const CWidget* parent)
{
    if (!program || !compilationOn)
        return EvaluateLayoutExpressionLiterally(text, widget, parent);
    double slots[8];
    if (program->GetSlotMask() & kParentSlots) {
        if (!parent)
            return EvaluateLayoutExpressionLiterally(text, widget, parent);
        ReadValues(parent, slots);
    }
    if (program->GetSlotMask() & kThisSlots) {
        if (!widget)
            return EvaluateLayoutExpressionLiterally(text, widget, parent);
        ReadValues(widget, slots + 4);
    }
    return TruncateToInt(program->Run(slots));
}

int EvaluateLayoutExpressionLiterally(const std::string& text, const CWidget* widget, const CWidget* parent)
{
    std::string s = text;
    double values[8];
    if (parent) {
        ReadValues(parent, values);
        for (int i = 0; i < 4; ++i)
            s = StringReplace(kNames[i], std::to_string(static_cast<int>(values[i])), s);
    }
    if (widget) {
        ReadValues(widget, values + 4);
        for (int i = 4; i < 8; ++i)
            s = StringReplace(kNames[i], std::to_string(static_cast<int>(values[i])), s);
    }
    CCalculator<double>& calculator = SharedCalculator();
    calculator.GetPostfix().ClearStack();  // a malformed text's leftovers must not reach the next
    return TruncateToInt(calculator.Calculate(s));
}

void SetLayoutCompilation(bool on)
{
    compilationOn = on;
}

bool GetLayoutCompilation()
{
    return compilationOn;
}

}  // namespace impl

int EvaluateLayoutExpression(const std::string& text, const CWidget* widget, const CWidget* parent)
{
    const impl::CLayoutProgram* program = compilationOn ? impl::CompileLayoutExpression(text) : nullptr;
    return impl::EvaluateLayoutProgram(program, text, widget, parent);
}

}  // namespace ui
}  // namespace vosk
