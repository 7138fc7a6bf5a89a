/*
 * Hands a letter to MAPISendMailW in mapi32.dll, which is found at run time rather than linked.
 * available() and send() share one cached lookup. send() converts the Qt texts to wide strings,
 * points the structures at them and turns the returned code into a Result.
 */
#include "data/MapiLetter.h"

#include "core/SharedLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace korvel::mapi {

namespace {

// Simple MAPI's wide structures and call (Windows 8 and later), declared here: the MinGW
// headers carry only the ANSI ones.
struct RecipientW
{
    // The library reads these structures by memory layout, so the order and types of the fields
    // must stay as they are.
    ULONG reserved;
    ULONG recipientClass;
    PWSTR name;
    PWSTR address;
    ULONG entryIdSize;
    LPVOID entryId;
};
struct FileW
{
    ULONG reserved;
    ULONG flags;
    ULONG position;
    PWSTR pathName;
    PWSTR fileName;
    LPVOID fileType;
};
struct MessageW
{
    ULONG reserved;
    PWSTR subject;
    PWSTR noteText;
    PWSTR messageType;
    PWSTR dateReceived;
    PWSTR conversationId;
    ULONG flags;
    RecipientW* originator;
    ULONG recipientCount;
    RecipientW* recipients;
    ULONG fileCount;
    FileW* files;
};
using SendMailW = ULONG(WINAPI*)(ULONG_PTR session, ULONG_PTR window, MessageW* message, ULONG flags,
                                 ULONG reserved);

constexpr ULONG ToRecipient = 1;  // MAPI_TO
constexpr ULONG LogonUi = 0x1;    // MAPI_LOGON_UI
constexpr ULONG ShowDialog = 0x8; // MAPI_DIALOG
constexpr ULONG Success = 0;
constexpr ULONG UserAbort = 1;

SendMailW sendMailW()
{
    // The lookup runs once, on the first call, and a failure is kept too: a null stays null until
    // the program ends.
    static const SendMailW function = [] {
        void* library = sharedlibrary::open("mapi32.dll");
        return library ? reinterpret_cast<SendMailW>(sharedlibrary::symbol(library, "MAPISendMailW"))
                       : nullptr;
    }();
    return function;
}

PWSTR wide(std::wstring& text)
{
    // The pointer leads into text itself, so the string must stay alive and unchanged while MAPI
    // uses it. An empty string becomes null, which marks the field as absent.
    return text.empty() ? nullptr : text.data();
}

} // namespace

bool available()
{
    return sendMailW() != nullptr;
}

Result send(const QString& to, const QString& subject, const QString& body, const QString& attachment,
            QString* why)
{
    const SendMailW sendMail = sendMailW();
    if (!sendMail)
        return Result::NoProgram;
    std::wstring subjectText = subject.toStdWString();
    std::wstring bodyText = body.toStdWString();
    std::wstring address = (u"SMTP:"_s + to).toStdWString();
    std::wstring name = to.toStdWString();
    std::wstring path = QDir::toNativeSeparators(attachment).toStdWString();
    std::wstring fileName = QFileInfo(attachment).fileName().toStdWString();

    RecipientW recipient{0, ToRecipient, wide(name), wide(address), 0, nullptr};
    // Position -1 tells MAPI that the attachment has no place of its own within the letter's text.
    FileW file{0, 0, ULONG(-1), wide(path), wide(fileName), nullptr};
    MessageW message{};
    message.subject = wide(subjectText);
    message.noteText = wide(bodyText);
    // An empty to leaves the recipient out altogether; its address would otherwise be the bare
    // prefix SMTP:.
    message.recipientCount = to.isEmpty() ? 0 : 1;
    message.recipients = to.isEmpty() ? nullptr : &recipient;
    message.fileCount = attachment.isEmpty() ? 0 : 1;
    message.files = attachment.isEmpty() ? nullptr : &file;
    // The letter is shown for the user to send: the feedback is read before it leaves.
    const ULONG code = sendMail(0, 0, &message, LogonUi | ShowDialog, 0);
    // Counting UserAbort as handed keeps a letter that the user closed unsent from being reported
    // as a failure.
    if (code == Success || code == UserAbort)
        return Result::Handed;
    if (why)
        *why = u"Simple MAPI: ошибка %1"_s.arg(code);
    return Result::Failed;
}

} // namespace korvel::mapi
