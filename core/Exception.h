#pragma once

// The program's own error classes. Whatever escapes a command reaches the application-wide
// handler, which writes classChain() and what() to errors.log; the chain therefore names
// every class from the root down, like "Exception => DatabaseError".

#include <QString>
#include <QStringList>
#include <exception>

namespace korvel {

class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const char* what() const noexcept override;
    const QString& message() const { return m_message; }
    virtual QStringList classChain() const { return {QStringLiteral("Exception")}; }

private:
    QString m_message;
    QByteArray m_utf8;
};

class DatabaseError : public Exception
{
public:
    using Exception::Exception;
    QStringList classChain() const override
    {
        return Exception::classChain() << QStringLiteral("DatabaseError");
    }
};

class FileError : public Exception
{
public:
    using Exception::Exception;
    QStringList classChain() const override { return Exception::classChain() << QStringLiteral("FileError"); }
};

class DocumentError : public FileError
{
public:
    using FileError::FileError;
    QStringList classChain() const override
    {
        return FileError::classChain() << QStringLiteral("DocumentError");
    }
};

} // namespace korvel
