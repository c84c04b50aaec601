#pragma once
// The operator objects of vosk::CPostfix<T>. Each takes its arguments from the evaluator's
// value stack (x = the top, y = the value below it) and pushes its result:
//   "+" y + x, "-" y - x (y = 0 when only one value is there; nothing on an empty stack),
//   "*" x * y, "/" y / x (0 when x is 0), "^" y to the power x (these three drop a lone value),
//   "sin", "cos", "tan", "sqrt" of x (radians; nothing on an empty stack).
// Float and double work in double precision; int wraps on overflow and divides toward zero.
// Stateless; no errors.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vosk {

template <class T>
class CPostfix;

template <class T>
class IPostfixOperand
{
public:
    virtual ~IPostfixOperand() {}
    virtual void Apply(CPostfix<T>& evaluator) = 0;
};

namespace postfix_detail {

// Integer arithmetic without signed overflow: results wrap as in two's complement.
template <class T>
T WrapAdd(T a, T b)
{
    using U = typename std::make_unsigned<T>::type;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

template <class T>
T WrapSub(T a, T b)
{
    using U = typename std::make_unsigned<T>::type;
    return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}

template <class T>
T WrapMul(T a, T b)
{
    using U = typename std::make_unsigned<T>::type;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}

template <class T>
T Add(T y, T x)
{
    if constexpr (std::is_integral<T>::value)
        return WrapAdd(y, x);
    else
        return static_cast<T>(static_cast<double>(y) + static_cast<double>(x));
}

template <class T>
T Subtract(T y, T x)
{
    if constexpr (std::is_integral<T>::value)
        return WrapSub(y, x);
    else
        return static_cast<T>(static_cast<double>(y) - static_cast<double>(x));
}

template <class T>
T Multiply(T x, T y)
{
    if constexpr (std::is_integral<T>::value)
        return WrapMul(x, y);
    else
        return static_cast<T>(static_cast<double>(x) * static_cast<double>(y));
}

template <class T>
T Divide(T y, T x)
{
    if (x == T(0))
        return T(0);
    if constexpr (std::is_integral<T>::value) {
        if (std::is_signed<T>::value && x == T(-1))
            return WrapSub(T(0), y);  // the lowest value divided by -1 wraps to itself
        return y / x;
    } else {
        return static_cast<T>(static_cast<double>(y) / static_cast<double>(x));
    }
}

// "+" and "-": x from the top, y below it (0 when x stood alone); nothing on an empty stack.
template <class T, class F>
void ApplyAdditive(CPostfix<T>& evaluator, F f)
{
    T x, y = T(0);
    if (!evaluator.PopValue(x))
        return;
    evaluator.PopValue(y);
    evaluator.PushValue(f(y, x));
}

// "*", "/" and "^": x from the top, y below it; a lone value is dropped.
template <class T, class F>
void ApplyBinary(CPostfix<T>& evaluator, F f)
{
    T x, y;
    if (evaluator.PopValue(x) && evaluator.PopValue(y))
        evaluator.PushValue(f(y, x));
}

template <class T, class F>
void ApplyUnary(CPostfix<T>& evaluator, F f)
{
    T x;
    if (evaluator.PopValue(x))
        evaluator.PushValue(static_cast<T>(f(static_cast<double>(x))));
}

}  // namespace postfix_detail

template <class T>
class PostfixOperandAddition : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyAdditive(evaluator, [](T y, T x) { return postfix_detail::Add(y, x); });
    }
};

template <class T>
class PostfixOperandSubtract : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyAdditive(evaluator, [](T y, T x) { return postfix_detail::Subtract(y, x); });
    }
};

template <class T>
class PostfixOperandMultiply : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyBinary(evaluator, [](T y, T x) { return postfix_detail::Multiply(x, y); });
    }
};

template <class T>
class PostfixOperandDivide : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyBinary(evaluator, [](T y, T x) { return postfix_detail::Divide(y, x); });
    }
};

template <class T>
class PostfixOperandExponent : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyBinary(evaluator, [](T y, T x) {
            return static_cast<T>(std::pow(static_cast<double>(y), static_cast<double>(x)));
        });
    }
};

template <class T>
class PostfixOperandSine : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyUnary(evaluator, [](double v) { return std::sin(v); });
    }
};

template <class T>
class PostfixOperandCosine : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyUnary(evaluator, [](double v) { return std::cos(v); });
    }
};

template <class T>
class PostfixOperandTangent : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyUnary(evaluator, [](double v) { return std::tan(v); });
    }
};

template <class T>
class PostfixOperandSqrt : public IPostfixOperand<T>
{
public:
    void Apply(CPostfix<T>& evaluator) override
    {
        postfix_detail::ApplyUnary(evaluator, [](double v) { return std::sqrt(v); });
    }
};

}  // namespace vosk
