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

// A document template the workshop can mend itself: the desk is told what is wrong with the
// file and what to do; the log also keeps the reader's own account of it.
class TemplateError : public DocumentError
{
public:
    TemplateError(QString told, QString cause) : DocumentError(std::move(told)), m_cause(std::move(cause)) {}
    const QString& cause() const { return m_cause; }
    QStringList classChain() const override
    {
        return DocumentError::classChain() << QStringLiteral("TemplateError");
    }

private:
    QString m_cause;
};

} // namespace korvel
