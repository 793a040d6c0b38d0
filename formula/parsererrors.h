#pragma once

// Exceptions of the formula interpreter. Every failure of compiling or running a script is one of these; the
// interpreter never lets another exception type escape an evaluation.

#include <QString>

namespace formula {

// Root of all interpreter exceptions (stands in for the platform's Exception class).
class Exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)) {}
    virtual ~Exception() = default;
    const QString &message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    // The class name as scripts see it (ExceptObject, "ClassName").
    virtual QString className() const { return QStringLiteral("Exception"); }
    // Rethrows the exception with its dynamic type.
    [[noreturn]] virtual void raise() const { throw *this; }
    virtual Exception *clone() const { return new Exception(*this); }

private:
    QString m_message;
};

#define FORMULA_EXCEPTION_CLASS(Name, Base)                                                                  \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        QString className() const override { return QStringLiteral(#Name); }                                 \
        [[noreturn]] void raise() const override { throw *this; }                                            \
        Exception *clone() const override { return new Name(*this); }                                        \
    };

// Compile and structural errors; ErrorRow/ErrorCol are 1-based, 0 until the compiler fills them.
class EMathParserError : public Exception
{
public:
    explicit EMathParserError(QString message, int row = 0, int col = 0)
        : Exception(std::move(message)), ErrorRow(row), ErrorCol(col)
    {
    }
    QString className() const override { return QStringLiteral("EMathParserError"); }
    [[noreturn]] void raise() const override { throw *this; }
    Exception *clone() const override { return new EMathParserError(*this); }
    int ErrorRow;
    int ErrorCol;
};

FORMULA_EXCEPTION_CLASS(ESyntaxError, EMathParserError)
FORMULA_EXCEPTION_CLASS(EMissMatchingBracket, EMathParserError)
FORMULA_EXCEPTION_CLASS(EBadName, EMathParserError)
FORMULA_EXCEPTION_CLASS(EFuncParamsError, EMathParserError)
FORMULA_EXCEPTION_CLASS(EParserInternalError, EMathParserError)
FORMULA_EXCEPTION_CLASS(EUnknownVariable, EMathParserError)
FORMULA_EXCEPTION_CLASS(EUnknownFunction, EMathParserError)
FORMULA_EXCEPTION_CLASS(EFuncNotFound, EMathParserError)
// Raised when a script exceeds the step budget or compile-work limit of its rule profile.
FORMULA_EXCEPTION_CLASS(EScriptLimitError, EMathParserError)

FORMULA_EXCEPTION_CLASS(EBreakCycle, Exception)
FORMULA_EXCEPTION_CLASS(EScriptException, Exception)

// Errors of the value rules and of arithmetic (the platform's run-time error classes).
FORMULA_EXCEPTION_CLASS(EVariantError, Exception)
FORMULA_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError)
FORMULA_EXCEPTION_CLASS(EVariantOverflowError, EVariantError)
FORMULA_EXCEPTION_CLASS(EConvertError, Exception)
FORMULA_EXCEPTION_CLASS(EMathError, Exception)
FORMULA_EXCEPTION_CLASS(EZeroDivide, EMathError)
FORMULA_EXCEPTION_CLASS(EInvalidOp, EMathError)
FORMULA_EXCEPTION_CLASS(EOverflow, EMathError)
FORMULA_EXCEPTION_CLASS(EIntError, Exception)
FORMULA_EXCEPTION_CLASS(EDivByZero, EIntError)
FORMULA_EXCEPTION_CLASS(EIntOverflow, EIntError)
FORMULA_EXCEPTION_CLASS(ERangeError, EIntError)

#undef FORMULA_EXCEPTION_CLASS

} // namespace formula
