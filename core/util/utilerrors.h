#pragma once

// Exceptions of the shared functions. They stay inside our own layers: callers that
// face the user catch them and show message().

#include <QString>
#include <stdexcept>

class EUtilError : public std::runtime_error
{
public:
    explicit EUtilError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Index, capacity and mode errors of TIntegerList.
class EListError : public EUtilError
{
public:
    using EUtilError::EUtilError;
};

// A text that should be a number or date and is not.
class EConvertError : public EUtilError
{
public:
    using EUtilError::EUtilError;
};

// A stream or file that cannot be read or written.
class EStreamError : public EUtilError
{
public:
    using EUtilError::EUtilError;
};
