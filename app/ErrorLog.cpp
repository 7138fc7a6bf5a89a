#include "app/ErrorLog.h"

#include "core/Exception.h"
#include "data/Interaction.h"

#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString typeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter; on failure the
    // raw name serves.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
}

} // namespace

ErrorLog::ErrorLog(QString path) : m_path(std::move(path)) {}

void ErrorLog::addSecret(const QString& secret)
{
    // An empty secret would match everywhere and put asterisks between all the characters of a
    // message.
    if (!secret.isEmpty() && !m_secrets.contains(secret))
        m_secrets << secret;
}

QString ErrorLog::masked(QString text) const
{
    for (const QString& s : m_secrets)
        text.replace(s, u"***"_s);
    return text;
}

QString ErrorLog::separator()
{
    return QString(61, u'-');
}

QString ErrorLog::userMessage()
{
    return u"Во время работы программы возникла ошибка. Данные об ошибке сохранены в файл "_s +
           u"errors.log"_s + u". По возможности передайте файл разработчикам."_s;
}

QString ErrorLog::toStandardError(const QStringList& classChain, const QString& message) const
{
    QString text = masked(classChain.join(u" => "_s) + u":\n"_s + message);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return text;
}

QString ErrorLog::unsavedMessage(const QString& error)
{
    return u"Во время работы программы возникла ошибка, а записать ее в файл errors.log не удалось. "_s +
           u"По возможности передайте разработчикам этот текст:\n\n"_s + error;
}

QString ErrorLog::userCaption()
{
    return u"Ошибка в программе"_s;
}

bool ErrorLog::append(const QStringList& classChain, const QString& message, const QDateTime& when) const
{
    if (m_path.isEmpty())
        return false;
    QFile file(m_path);
    const bool existed = file.exists();
    // Messages may quote clients' names and addresses: the log is its owner's alone from the
    // start, the mode set again for the umask may have cut the owner's own rights.
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, OwnerOnly))
        return false;
    if (!existed)
        file.setPermissions(OwnerOnly);
    const QString crlf = u"\r\n"_s;
    QString text = existed ? crlf + crlf : crlf;
    const QLocale locale;
    text += locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
            locale.toString(when.time(), QLocale::LongFormat) + crlf;
    text += separator() + crlf;
    text += classChain.join(u" => "_s) + u':' + crlf;
    // The message keeps its own line breaks, in the file's CR LF form.
    QString body = masked(message);
    body.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, crlf);
    text += body + crlf;
    text += separator() + crlf;
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}

void ErrorLog::describe(const std::exception_ptr& error, QStringList& classChain, QString& message)
{
    try {
        std::rethrow_exception(error);
    } catch (const TemplateError& e) {
        classChain = e.classChain();
        message = e.cause().isEmpty() ? e.message() : e.message() + u"\n"_s + e.cause();
    } catch (const Exception& e) {
        classChain = e.classChain();
        message = e.message();
    } catch (const std::exception& e) {
        classChain = QStringList{u"std::exception"_s};
        const QString own = typeName(typeid(e));
        if (own != classChain.constFirst())
            classChain << own;
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        classChain = QStringList{u"unknown"_s};
        message = u"Неизвестная ошибка"_s;
    }
}

void ErrorLog::report(const std::exception_ptr& error) const
{
    QStringList chain;
    QString message;
    describe(error, chain, message);
    const bool saved = append(chain, message);
    // A template the workshop can mend is told as it is, not as a fault of the program.
    try {
        std::rethrow_exception(error);
    } catch (const TemplateError& e) {
        ShowInfo(e.message(), u"Шаблон документа"_s, true);
        return;
    } catch (...) {
    }
    if (saved) {
        ShowInfo(userMessage(), userCaption(), true);
        return;
    }
    // Nowhere to keep it: the error itself is shown, and goes to standard error as well.
    ShowInfo(unsavedMessage(toStandardError(chain, message)), userCaption(), true);
}

} // namespace korvel
