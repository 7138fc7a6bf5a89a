#pragma once

// The parts of an OOXML file, in the order of the original archive. A template is a file
// anyone can replace, so a part is inflated only when it is asked for, and only within a
// size cap and a compression ratio that real workbooks stay far below. Parts nobody asks
// for or replaces are written back as the compressed bytes they were read with.

#include "documents/DeflateStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class ZipPackage
{
public:
    static constexpr qint64 MaxFileSize = 256LL << 20;
    static constexpr qint64 MaxPartSize = 256LL << 20;
    static constexpr int MaxParts = 10000;
    // Inflated size over compressed size; checked above RatioFreeSize only, since a small
    // part of repeated markup may compress very well.
    static constexpr int MaxRatio = 100;
    static constexpr qint64 RatioFreeSize = 1LL << 20;

    // Reads the archive's directory; throws DocumentError when the file is not a zip archive,
    // is damaged or breaks a limit above.
    static ZipPackage read(const QString& path);
    // The same for an archive held in memory; fileName is what messages call it.
    static ZipPackage fromBytes(const QByteArray& bytes, const QString& fileName);
    // Writes the parts into a new archive at path, replacing a file that is there.
    // progress: the share written, 0..1, as the parts are compressed.
    void write(const QString& path, const std::function<void(double)>& progress = {}) const;

    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The bytes of a part; an empty array when there is no such part. Throws DocumentError
    // when the part breaks a limit or cannot be inflated.
    QByteArray part(const QString& name) const;
    // Replaces a part or appends a new one.
    void setPart(const QString& name, const QByteArray& data);
    // The same with a part compressed already, written as it is.
    void setPart(const QString& name, DeflatedPart part);
    void removePart(const QString& name);
    QStringList names() const;

private:
    struct Source;
    struct Entry
    {
        QString name;
        QByteArray data;
        bool inflated = true;
        quint64 index = 0; // in the source archive, while not inflated
        // Compressed by the program: data is raw deflate, of a text of that CRC and size.
        bool deflated = false;
        quint32 crc = 0;
        qint64 size = 0;
    };
    int indexOf(const QString& name) const;
    QByteArray inflate(const Entry& entry) const;

    std::shared_ptr<Source> m_source;
    // Inflating a part on first use does not change what the package holds.
    mutable QList<Entry> m_entries;
};

} // namespace korvel
