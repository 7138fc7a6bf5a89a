#pragma once

// File steps for the files that stand for the register (database, spare, backup): a new
// file is written beside the old one, synced, and put in place by one atomic rename, so a
// complete file stands under the name at every instant, whenever the program is stopped.
// Such files hold the register and are readable by their owner only.
//
// checkpoint() marks the moments between two steps; a test installs a hook there to stop
// the program at a chosen one.

#include <QString>
#include <functional>

namespace korvel::safefile {

// The bytes this user may still write on the disk of folder; -1 when that cannot be told.
// (Asked of the file system itself: Qt's mount table lookup fails inside a chroot.)
qint64 freeBytes(const QString& folder);
// Creates an empty file that only its owner may read and write. Throws FileError.
void createPrivate(const QString& path);
// Makes the folder (and the folders above it, as usual) when it is missing; one made here is
// its owner's alone (read, write, enter), whatever the umask. Throws FileError.
void createPrivateFolder(const QString& path);
// Drops every permission but the owner's read and write (and, on a folder, entering it).
// Returns true when it changed any.
bool restrictToOwner(const QString& path);
// Writes the file's data to the disk. Throws FileError.
void sync(const QString& path);
// Makes the folder's latest renames and new names durable (no-op where unsupported).
void syncFolder(const QString& folder);
// Puts from in place of to in one atomic step (replacing it), then syncs the folder.
void replace(const QString& from, const QString& to);
// Whether replace() succeeds while another program holds to open (it keeps the old file);
// Windows refuses it instead.
#ifdef Q_OS_WIN
inline constexpr bool ReplacesOpenFiles = false;
#else
inline constexpr bool ReplacesOpenFiles = true;
#endif
// What a path names after links, as stat() tells it, before anything opens it: nothing, a
// regular file of a size, or something else (a device, a pipe, a socket, a folder), which
// a reader could wait on or read without end.
struct Examined
{
    enum class Kind
    {
        Missing,
        Regular,
        Other,
    };
    Kind kind = Kind::Missing;
    qint64 size = 0;
};
Examined examine(const QString& path);

// Copies from into a new private file to (which must not exist), synced. Only a regular file
// is read, never past limit bytes (when not negative); anything else throws FileError.
void copyPrivate(const QString& from, const QString& to, qint64 limit = -1);
// Makes spare a second name of path's current file (a hard link), or a synced copy where
// links are not possible. A spare left from before is replaced.
void keepAsSpare(const QString& path, const QString& spare);

void checkpoint(const char* step);
void setCheckpointHook(std::function<void(const char*)> hook);

} // namespace korvel::safefile
