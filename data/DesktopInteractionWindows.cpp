#include "data/DesktopInteraction.h"

#include "data/MapiLetter.h"

#include <QDir>
#include <QMimeDatabase>
#include <QUrl>
#include <windows.h>
// after windows.h, whose types they use
#include <shellapi.h>
#include <shlwapi.h>

using namespace Qt::StringLiterals;

// The desktop's opener and mail program on Windows: the shell's open verb, its file
// associations and Simple MAPI.

namespace korvel {

bool DesktopInteraction::openUrl(const QUrl& url)
{
    const QString target =
        url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString(QUrl::FullyEncoded);
    // Past 32 the shell found a program and started it; below, the code says why not.
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t*>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool DesktopInteraction::hasApplicationFor(const QString& mimeType)
{
    const QString suffix = QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
    if (suffix.isEmpty())
        return true; // no answer: the opener is tried and tells for itself
    return hasApplicationForSuffix(suffix);
}

bool DesktopInteraction::hasApplicationForSuffix(const QString& suffix)
{
    const QString extension = u"."_s + suffix;
    wchar_t program[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return ::AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE,
                               reinterpret_cast<const wchar_t*>(extension.utf16()), L"open", program,
                               &size) == S_OK &&
           program[0] != 0;
}

bool DesktopInteraction::canAttachToMail()
{
    return mapi::available();
}

bool DesktopInteraction::sendMail(const QString& to, const QString& subject, const QString& body,
                                  const QString& attachment)
{
    switch (mapi::send(to, subject, body, attachment, nullptr)) {
    case mapi::Result::Handed:
        return true;
    case mapi::Result::Failed:
        return false;
    case mapi::Result::NoProgram:
        break;
    }
    // Without Simple MAPI the attachment cannot travel (the caller has said so); the letter can.
    return openUrl(mailtoUrl(to, subject, body));
}

} // namespace korvel
