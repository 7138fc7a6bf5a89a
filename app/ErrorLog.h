#pragma once

// errors.log: one entry per error that escaped a command. The layout is fixed because
// people mail the file to the developers:
//
//   (one empty line before the first entry of a new file, two before each later one)
//   15.12.2026 14:03:07 UTC
//   -------------------------------------------------------------
//   Exception => DatabaseError:
//   the message
//   -------------------------------------------------------------
//
// UTF-8 with CR LF line ends. Texts registered as secrets (the server password) are
// masked, should one ever reach a message.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

namespace korvel {

class ErrorLog
{
public:
    explicit ErrorLog(QString path = {});

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    void addSecret(const QString& secret);

    // Appends one entry. Returns false when the file could not be written.
    bool append(const QStringList& classChain, const QString& message,
                const QDateTime& when = QDateTime::currentDateTime()) const;

    // The class chain and message of an exception: the program's own errors name their
    // classes, std::exception becomes "std::exception => <type>", anything else "unknown".
    static void describe(const std::exception_ptr& error, QStringList& classChain, QString& message);

    // Logs the given exception and tells the user; the program goes on.
    void report(const std::exception_ptr& error) const;

    static QString userMessage();
    // Writes the error, its secrets masked, to standard error; returns the text written.
    QString toStandardError(const QStringList& classChain, const QString& message) const;
    // What the box says when errors.log could not be written: the error itself.
    static QString unsavedMessage(const QString& error);
    static QString userCaption();
    static QString separator();

private:
    QString masked(QString text) const;

    QString m_path;
    QStringList m_secrets;
};

} // namespace korvel
