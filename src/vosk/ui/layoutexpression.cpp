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
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int>(value);
    if (std::isnan(value))
        return 0;
    return value > 0 ? INT_MAX : INT_MIN;
}

namespace impl {

class CLayoutProgram
{
public:
    // Operators as the evaluator meets them in the postfix text.
    enum EToken
    {
        kAddToken,
        kSubtractToken,
        kMultiplyToken,
        kDivideToken,
        kPowerToken,
        kSineToken,
        kCosineToken,
        kTangentToken,
        kSquareRootToken
    };

    // Steps of a program. The stack depth at each point of a text does not depend on the
    // values, so every operator's handling of missing operands is settled when compiling:
    // binary steps always find two values. A binary operator right after a push takes the
    // pushed value as its right operand directly (the ...Value and ...Slot forms).
    enum EOp : unsigned char
    {
        kPushValue,
        kPushSlot,
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kPower,
        kAddValue,
        kSubtractValue,
        kMultiplyValue,
        kDivideValue,
        kPowerValue,
        kAddSlot,
        kSubtractSlot,
        kMultiplySlot,
        kDivideSlot,
        kPowerSlot,
        kAddToZero,         // "+" on a lone value: 0 + x
        kSubtractFromZero,  // "-" on a lone value: 0 - x
        kDrop,              // "*", "/" or "^" on a lone value drop it
        kSine,
        kCosine,
        kTangent,
        kSquareRoot,
        kStoreTop,   // results[slot] = the top value; the stack starts empty again
        kStoreZero   // results[slot] = 0 (a text that leaves no value)
    };

    struct CStep
    {
        EOp op;
        int slot;
        double value;
    };

    // Null when the text keeps the literal path.
    static std::unique_ptr<CLayoutProgram> Compile(const std::string& text);

    // Several programs run one after the other, each result stored by index.
    static std::unique_ptr<CLayoutProgram> Combine(const CLayoutProgram* const* parts, int count);

    // The result before truncation; the values of unused slots are not read. A combined
    // program writes its results instead.
    double Run(const double* slots, double* results = nullptr) const;

    unsigned GetSlotMask() const { return slotMask; }

private:
    static bool IsSeparated(const std::string& text);
    // The calculator's operators; false for other tokens.
    static bool ToOperator(const std::string& token, EToken& op);
    // Appends the token's step, given the stack depth before it; answers the depth after.
    int Emit(EToken token, int depth);
    void FoldConstants();

    std::vector<CStep> steps;
    unsigned slotMask = 0;
    bool hasResult = false;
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
        EToken op;
        if (ToOperator(token, op)) {
            depth = program->Emit(op, depth);
            continue;
        }
        CStep push{kPushValue, 0, 0.0};
        if (token.size() == 2 && token[0] == kSlotMark && token[1] >= '0' && token[1] <= '7') {
            push.op = kPushSlot;
            push.slot = token[1] - '0';
        } else if (token.find(kSlotMark) != std::string::npos) {
            return nullptr;  // a slot merged into other text
        } else if (!token.empty() && token.find_first_not_of("0123456789.+-") == std::string::npos) {
            CPostfix<double> reader;  // reads the number exactly as the evaluator does
            reader.PushNumber(token);
            reader.PopValue(push.value);
        } else {
            continue;
        }
        if (++depth > kMaxStackDepth)
            return nullptr;
        program->steps.push_back(push);
    }
    program->hasResult = depth > 0;
    return program;
}

int CLayoutProgram::Emit(EToken token, int depth)
{
    if (depth == 0)
        return 0;  // every operator needs a value
    if (token >= kSineToken) {
        static const EOp unary[] = {kSine, kCosine, kTangent, kSquareRoot};
        steps.push_back(CStep{unary[token - kSineToken], 0, 0.0});
        FoldConstants();
        return depth;
    }
    if (depth == 1) {
        const EOp lone = token == kAddToken ? kAddToZero : token == kSubtractToken ? kSubtractFromZero : kDrop;
        steps.push_back(CStep{lone, 0, 0.0});
        return lone == kDrop ? 0 : 1;
    }
    const int offset = token - kAddToken;
    CStep& last = steps.back();
    if (last.op == kPushValue) {
        last.op = static_cast<EOp>(kAddValue + offset);
        // Dividing by a power of two is multiplying by its reciprocal, exactly (both are
        // the one rounding of the same real number).
        int exponent = 0;
        const double mantissa = std::frexp(last.value, &exponent);
        if (last.op == kDivideValue && (mantissa == 0.5 || mantissa == -0.5) && exponent > -1020 &&
            exponent < 1020) {
            last.op = kMultiplyValue;
            last.value = 1.0 / last.value;
        }
    } else if (last.op == kPushSlot)
        last.op = static_cast<EOp>(kAddSlot + offset);
    else
        steps.push_back(CStep{static_cast<EOp>(kAdd + offset), 0, 0.0});
    FoldConstants();
    return depth - 1;
}

// A step that works on constants only is done once, here: a push of a value followed by a
// step with a value, or by a function, becomes a push of the result (the same operation on
// the same doubles as at run time).
void CLayoutProgram::FoldConstants()
{
    if (steps.size() < 2)
        return;
    const CStep& last = steps.back();
    CStep& before = steps[steps.size() - 2];
    const bool foldable =
        (last.op >= kAddValue && last.op <= kPowerValue) || (last.op >= kSine && last.op <= kSquareRoot);
    if (before.op != kPushValue || !foldable)
        return;
    const double noSlots[1] = {0.0};
    CLayoutProgram single;
    single.steps.push_back(before);
    single.steps.push_back(last);
    single.hasResult = true;
    before.value = single.Run(noSlots);
    steps.pop_back();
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

bool CLayoutProgram::ToOperator(const std::string& token, EToken& op)
{
    static const struct
    {
        const char* text;
        EToken op;
    } table[] = {{"+", kAddToken},    {"-", kSubtractToken}, {"*", kMultiplyToken},
                 {"/", kDivideToken}, {"^", kPowerToken},    {"sin", kSineToken},
                 {"cos", kCosineToken}, {"tan", kTangentToken}, {"sqrt", kSquareRootToken}};
    for (const auto& entry : table) {
        if (token == entry.text) {
            op = entry.op;
            return true;
        }
    }
    return false;
}

// The calculator's operand objects: y op x with x the top value, y the one below it
// ("*" computes x * y, "/" gives 0 for x = 0), in double.
double CLayoutProgram::Run(const double* slots, double* results) const
{
    using postfix_detail::Add;
    using postfix_detail::Divide;
    using postfix_detail::Multiply;
    using postfix_detail::Subtract;
    double stack[kMaxStackDepth];
    double* top = stack - 1;
    for (const CStep& step : steps) {
        switch (step.op) {
        case kPushValue:
            *++top = step.value;
            break;
        case kPushSlot:
            *++top = slots[step.slot];
            break;
        case kAdd:
            --top;
            *top = Add(*top, top[1]);
            break;
        case kSubtract:
            --top;
            *top = Subtract(*top, top[1]);
            break;
        case kMultiply:
            --top;
            *top = Multiply(top[1], *top);
            break;
        case kDivide:
            --top;
            *top = Divide(*top, top[1]);
            break;
        case kPower:
            --top;
            *top = std::pow(*top, top[1]);
            break;
        case kAddValue:
            *top = Add(*top, step.value);
            break;
        case kSubtractValue:
            *top = Subtract(*top, step.value);
            break;
        case kMultiplyValue:
            *top = Multiply(step.value, *top);
            break;
        case kDivideValue:
            *top = Divide(*top, step.value);
            break;
        case kPowerValue:
            *top = std::pow(*top, step.value);
            break;
        case kAddSlot:
            *top = Add(*top, slots[step.slot]);
            break;
        case kSubtractSlot:
            *top = Subtract(*top, slots[step.slot]);
            break;
        case kMultiplySlot:
            *top = Multiply(slots[step.slot], *top);
            break;
        case kDivideSlot:
            *top = Divide(*top, slots[step.slot]);
            break;
        case kPowerSlot:
            *top = std::pow(*top, slots[step.slot]);
            break;
        case kAddToZero:
            *top = Add(0.0, *top);
            break;
        case kSubtractFromZero:
            *top = Subtract(0.0, *top);
            break;
        case kDrop:
            --top;
            break;
        case kSine:
            *top = std::sin(*top);
            break;
        case kCosine:
            *top = std::cos(*top);
            break;
        case kTangent:
            *top = std::tan(*top);
            break;
        case kSquareRoot:
            *top = std::sqrt(*top);
            break;
        case kStoreTop:
            results[step.slot] = *top;
            top = stack - 1;
            break;
        case kStoreZero:
            results[step.slot] = 0.0;
            top = stack - 1;
            break;
        }
    }
    return hasResult ? *top : 0.0;
}

std::unique_ptr<CLayoutProgram> CLayoutProgram::Combine(const CLayoutProgram* const* parts, int count)
{
    std::unique_ptr<CLayoutProgram> combined(new CLayoutProgram);
    for (int i = 0; i < count; ++i) {
        if (!parts[i])
            return nullptr;
        combined->slotMask |= parts[i]->slotMask;
        combined->steps.insert(combined->steps.end(), parts[i]->steps.begin(), parts[i]->steps.end());
        combined->steps.push_back(CStep{parts[i]->hasResult ? kStoreTop : kStoreZero, i, 0.0});
    }
    return combined;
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

CLayoutEvaluator::CLayoutEvaluator(const std::string* const* texts, int count)
    : count(count < 0 ? 0 : count > kMaxTexts ? kMaxTexts : count), combined(nullptr)
{
    for (int i = 0; i < this->count; ++i)
        programs[i] = CompileLayoutExpression(*texts[i]);
    combined = CLayoutProgram::Combine(programs, this->count).release();
}

CLayoutEvaluator::~CLayoutEvaluator()
{
    delete combined;
}

void CLayoutEvaluator::Evaluate(const std::string* const* texts, const CWidget* widget, const CWidget* parent,
                                int* results) const
{
    const unsigned mask = combined ? combined->GetSlotMask() : 0;
    if (!combined || !compilationOn || ((mask & kParentSlots) && !parent) || ((mask & kThisSlots) && !widget)) {
        for (int i = 0; i < count; ++i)
            results[i] = EvaluateLayoutProgram(programs[i], *texts[i], widget, parent);
        return;
    }
    double slots[8];
    if (mask & kParentSlots)
        ReadValues(parent, slots);
    if (mask & kThisSlots)
        ReadValues(widget, slots + 4);
    double values[kMaxTexts];
    combined->Run(slots, values);
    for (int i = 0; i < count; ++i)
        results[i] = TruncateToInt(values[i]);
}

int EvaluateLayoutProgram(const CLayoutProgram* program, const std::string& text, const CWidget* widget,
                          const CWidget* parent)
{
    const unsigned mask = program ? program->GetSlotMask() : 0;
    if (!program || !compilationOn || ((mask & kParentSlots) && !parent) || ((mask & kThisSlots) && !widget))
        return EvaluateLayoutExpressionLiterally(text, widget, parent);
    double slots[8];
    if (mask & kParentSlots)
        ReadValues(parent, slots);
    if (mask & kThisSlots)
        ReadValues(widget, slots + 4);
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
