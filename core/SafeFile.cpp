/*
 * Carries out the file steps with Qt, POSIX and Windows calls, reporting a failed write, copy or
 * rename as FileError. Private files are made by openPrivate and flushed by syncOpen; copyPrivate
 * puts a chunked copy between the two, and keepAsSpare falls back on that copy when no hard link
 * can be made. A new file has to be synced before replace() puts it in place, for on POSIX
 * replace() syncs the folder and not the file's data. The checkpoint hook is one for the whole
 * process.
 */
#include "core/SafeFile.h"

#include "core/Exception.h"
#include "core/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace korvel::safefile {

qint64 freeBytes(const QString& folder)
{
    std::error_code error;
    const std::filesystem::space_info space =
        std::filesystem::space(std::filesystem::path(folder.toStdU16String()), error);
    // space() reports a figure it cannot tell as uintmax_t(-1). That and an error both become -1,
    // so a caller must test for a negative result before comparing sizes.
    return error || space.available == static_cast<std::uintmax_t>(-1) ? -1 : qint64(space.available);
}

namespace {

std::function<void(const char*)>& hook()
{
    // Built on first use, so it exists however early a hook is set or a checkpoint is passed.
    static std::function<void(const char*)> h;
    return h;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void syncOpen(QFile& file)
{
    // Qt's own buffer must reach the system first: the sync below covers only what the system
    // already holds.
    if (!file.flush())
        throw FileError(
            u"Не удалось записать файл %1: %2"_s.arg(native(file.fileName()), file.errorString()));
#ifdef Q_OS_WIN
    const int failed = ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()))) ? 0 : -1;
#else
    const int failed = ::fsync(file.handle());
#endif
    if (failed != 0)
        throw FileError(
            u"Не удалось записать файл %1 на диск: %2"_s.arg(native(file.fileName()), lastSystemError()));
}

// Creates the file for its owner alone: the mode is set again once it is made, for the
// process's umask may have taken the owner's own rights away.
void openPrivate(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode, OwnerOnly))
        throw FileError(u"Не удалось создать файл %1: %2"_s.arg(native(file.fileName()), file.errorString()));
    if (!file.setPermissions(OwnerOnly))
        throw FileError(
            u"Не удалось закрыть доступ к файлу %1: %2"_s.arg(native(file.fileName()), file.errorString()));
}

} // namespace

void createPrivate(const QString& path)
{
    QFile file(path);
    // NewOnly makes this fail when the name is taken, so an existing file is never truncated.
    openPrivate(file, QIODevice::WriteOnly | QIODevice::NewOnly);
}

void createPrivateFolder(const QString& path)
{
    constexpr QFileDevice::Permissions Folder = OwnerOnly | QFileDevice::ExeOwner;
    if (QFileInfo(path).isDir())
        return;
    // Folders above are made with the ordinary mode; only the last one gets Folder. mkdir() also
    // fails when the folder has appeared since the test above, which the next check tells from a
    // real failure.
    const bool made = QDir().mkpath(QFileInfo(path).absolutePath()) && QDir().mkdir(path, Folder);
    if (!made && QFileInfo(path).isDir())
        return; // made by someone else meanwhile
    // Set again because the umask may have taken bits from the mode given to mkdir().
    if (!made || !QFile::setPermissions(path, Folder))
        throw FileError(u"Не удалось создать папку %1"_s.arg(native(path)));
}

bool restrictToOwner(const QString& path)
{
    constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile file(path);
    const QFileDevice::Permissions before = file.permissions();
    if (!(before & Others))
        return false;
    const QFileDevice::Permissions kept =
        QFileInfo(path).isDir() ? OwnerOnly | QFileDevice::ExeOwner : OwnerOnly;
    // The mask can only take rights away: 0644 becomes 0600, 0444 becomes 0400, and a folder's
    // 0750 becomes 0700.
    if (!file.setPermissions(before & kept))
        throw FileError(u"Не удалось закрыть доступ к файлу %1: %2"_s.arg(native(path), file.errorString()));
    return true;
}

void sync(const QString& path)
{
    QFile file(path);
    // WriteOnly would truncate the file, and FlushFileBuffers needs a handle with write access.
    if (!file.open(QIODevice::ReadWrite))
        throw FileError(u"Не удалось открыть файл %1: %2"_s.arg(native(path), file.errorString()));
    syncOpen(file);
}

void syncFolder(const QString& folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems refuse to sync a folder; the rename has happened all the same.
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

void replace(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    // WRITE_THROUGH: the call returns once the new name is on the disk, which is what the
    // folder's sync does elsewhere.
    if (!::MoveFileExW(reinterpret_cast<const wchar_t*>(native(from).utf16()),
                       reinterpret_cast<const wchar_t*>(native(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw FileError(u"Не удалось поставить файл %1 на место %2: %3"_s.arg(native(from), native(to),
                                                                              lastSystemError()));
    }
#else
    std::error_code error;
    // rename() replaces an existing target in one step, but only within one file system, so from
    // has to stand on the same one as to.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw FileError(u"Не удалось поставить файл %1 на место %2: %3"_s.arg(
            native(from), native(to), QString::fromLocal8Bit(error.message())));
    syncFolder(QFileInfo(to).absolutePath());
#endif
}

Examined examine(const QString& path)
{
    Examined e;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.exists())
        e.kind = info.isFile() ? Examined::Kind::Regular : Examined::Kind::Other;
    e.size = info.size();
#else
    struct stat st = {};
    // Whatever makes stat() fail, the answer is Missing with size 0; a file in a folder that may
    // not be entered looks the same as none.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return e;
    e.kind = S_ISREG(st.st_mode) ? Examined::Kind::Regular : Examined::Kind::Other;
    e.size = qint64(st.st_size);
#endif
    return e;
}

namespace {

// Opens from for reading when it is a regular file: a pipe is opened without waiting for its
// writer, and whatever it is, it is looked at before a byte is read.
void openRegular(QFile& source, const QString& from, qint64 limit)
{
#ifdef Q_OS_WIN
    // A missing file passes this test on purpose: open() below then fails and gives the system's
    // reason.
    if (examine(from).kind == Examined::Kind::Other)
        throw FileError(u"Файл %1 не является обычным файлом"_s.arg(native(from)));
    source.setFileName(from);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(u"Не удалось открыть файл %1: %2"_s.arg(native(from), source.errorString()));
    const qint64 size = source.size();
#else
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError(u"Не удалось открыть файл %1: %2"_s.arg(native(from), lastSystemError()));
    struct stat st = {};
    // Asked of the open descriptor, not of the path, so the file examined is the one read even if
    // the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(u"Файл %1 не является обычным файлом"_s.arg(native(from)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // AutoCloseHandle hands the descriptor to source. No file name is set on this path, which is
    // why the messages use from.
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(u"Не удалось открыть файл %1: %2"_s.arg(native(from), source.errorString()));
    }
    const qint64 size = qint64(st.st_size);
#endif
    // This is the size at opening; copyPrivate counts again while reading. The message gives whole
    // mebibytes: a limit of 52428800 shows as 50.
    if (limit >= 0 && size > limit)
        throw FileError(u"Файл %1 больше %2 МБ"_s.arg(native(from)).arg(limit >> 20));
}

} // namespace

void copyPrivate(const QString& from, const QString& to, qint64 limit)
{
    QFile source;
    openRegular(source, from, limit);
    QFile target(to);
    // Opened only after the source has passed its checks, so a refused source leaves no target
    // behind.
    openPrivate(target, QIODevice::WriteOnly | QIODevice::NewOnly);
    QByteArray chunk;
    qint64 copied = 0;
    // A 2.5 MiB source comes as chunks of 1, 1 and 0.5 MiB. An empty chunk means either the end or
    // a read error, so error() is asked after the loop.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        copied += chunk.size();
        // Tested before the write, so the target never holds more than limit bytes.
        if (limit >= 0 && copied > limit)
            throw FileError(
                u"Файл %1 вырос при копировании больше чем до %2 МБ"_s.arg(native(from)).arg(limit >> 20));
        if (target.write(chunk) != chunk.size())
            throw FileError(u"Не удалось записать файл %1: %2"_s.arg(native(to), target.errorString()));
        checkpoint("copy");
    }
    if (source.error() != QFileDevice::NoError)
        throw FileError(u"Не удалось прочитать файл %1: %2"_s.arg(native(from), source.errorString()));
    syncOpen(target);
}

void keepAsSpare(const QString& path, const QString& spare)
{
    // link() and NewOnly both refuse a taken name, so the old spare goes first. Until the new one
    // stands there is no spare, but path itself is not touched.
    if (QFileInfo::exists(spare) && !QFile::remove(spare))
        throw FileError(u"Не удалось удалить файл %1"_s.arg(native(spare)));
    checkpoint("spare-removed");
#ifndef Q_OS_WIN
    // The link shares path's present contents without copying. When replace() later renames a new
    // file over path, the spare still names the old contents; writing into path in place would
    // change both.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(spare).constData()) == 0) {
        syncFolder(QFileInfo(spare).absolutePath());
        return;
    }
#endif
    copyPrivate(path, spare);
    syncFolder(QFileInfo(spare).absolutePath());
}

void checkpoint(const char* step)
{
    // Calling an empty std::function throws, and without a test's hook it is empty. Setting an
    // empty function therefore removes the hook.
    if (hook())
        hook()(step);
}

void setCheckpointHook(std::function<void(const char*)> h)
{
    hook() = std::move(h);
}

} // namespace korvel::safefile
