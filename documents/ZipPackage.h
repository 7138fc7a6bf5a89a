#pragma once

// The parts of an OOXML file held in memory, in the order of the original archive. Parts
// nobody replaces are written back with exactly the bytes they were read with.

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel {

class ZipPackage
{
public:
    // Reads every part of the archive; throws DocumentError when the file is not a zip
    // archive or is damaged, FileError when it cannot be read at all.
    static ZipPackage read(const QString& path);
    // Writes the parts into a new archive at path, replacing a file that is there.
    void write(const QString& path) const;

    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The bytes of a part; an empty array when there is no such part.
    QByteArray part(const QString& name) const;
    // Replaces a part or appends a new one.
    void setPart(const QString& name, const QByteArray& data);
    void removePart(const QString& name);
    QStringList names() const;

private:
    struct Entry
    {
        QString name;
        QByteArray data;
    };
    int indexOf(const QString& name) const;

    QList<Entry> m_entries;
};

} // namespace korvel
