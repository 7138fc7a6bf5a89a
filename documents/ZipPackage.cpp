/*
 * Keeps a zip file as a list of entries, gives out and replaces their bytes, and writes the list
 * as a new archive. An entry is in one of three states: still compressed in the source archive,
 * plain bytes, or deflate data made by the program. part() brings an entry to plain bytes,
 * setPart() stores one of the last two states, and write() picks the libzip source by the state.
 * Copies of a package share one open source archive, which closes with the last of them.
 */
#include "documents/ZipPackage.h"

#include "core/Exception.h"
#include "documents/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const ZipLibrary& zip()
{
    return ZipLibrary::get();
}

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip().zip_error_strerror(error));
}

// Whole mebibytes, rounded down: 268435456 >> 20 gives 256.
QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

// A part compressed by the program, handed to the archive as compressed data: what it
// reads is copied, not compressed again.
struct DeflatedSource
{
    const QByteArray& data; // outlives the archive's close
    quint32 crc;
    qint64 size;
    zip_uint64_t offset = 0;
};

// The callback libzip drives the source with: a step returns the bytes it produced, 0 for plain
// success, or -1 when refused. state is the DeflatedSource allocated in write().
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<DeflatedSource*>(state);
    const DeflatedSource& e = *source;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Rewinds, so that a source opened again is read from its start.
        source->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Never past the end of the data: 10000 bytes asked for in pieces of 8192 give 8192, then
        // 1808, then 0, which libzip takes as the end.
        const zip_uint64_t n = std::min(length, zip_uint64_t(e.data.size()) - source->offset);
        std::memcpy(data, e.data.constData() + source->offset, size_t(n));
        source->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip().zip_stat_init(st);
        // size and crc describe the text before compression, comp_size the bytes handed over.
        // Naming deflate as the method is what makes libzip store them as they come.
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        st->size = zip_uint64_t(e.size);
        st->comp_size = zip_uint64_t(e.data.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = e.crc;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        auto* codes = static_cast<int*>(data);
        // No step here keeps an error, so both the libzip code and the system code are zero.
        codes[0] = codes[1] = 0;
        return 2 * sizeof(int);
    }
    case ZIP_SOURCE_FREE:
        // The struct is released here, when libzip drops the source; the byte array it refers to
        // belongs to the entry and stays.
        delete source;
        return 0;
    // Announces sequential reading only; a seek or any other command falls to the default and is
    // refused.
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
        return -1;
    }
}

} // namespace

// The archive as read, open for as long as a package refers to its parts.
struct ZipPackage::Source
{
    QByteArray bytes;
    QString fileName;
    zip_t* archive = nullptr;
    // The body runs before the members go, so bytes is still there while the archive that reads it
    // is discarded. A set archive also means the library is loaded, so zip() has nothing left to
    // throw here.
    ~Source()
    {
        if (archive)
            zip().zip_discard(archive);
    }
};

ZipPackage ZipPackage::read(const QString& path)
{
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(u"Не удалось открыть файл \"%1\": %2."_s.arg(shown, file.errorString()));
    // Checked before readAll, so a file over the limit is not brought into memory; fromBytes
    // repeats the check for callers that come with bytes of their own.
    if (file.size() > MaxFileSize)
        throw DocumentError(
            u"Книга \"%1\" отклонена: файл больше %2 МБ."_s.arg(shown, megabytes(MaxFileSize)));
    const QByteArray bytes = file.readAll();
    file.close();
    return fromBytes(bytes, shown);
}

ZipPackage ZipPackage::fromBytes(const QByteArray& bytes, const QString& fileName)
{
    const QString damaged =
        u"Файл \"%1\" не является книгой электронной таблицы или поврежден"_s.arg(fileName);
    if (bytes.size() > MaxFileSize)
        throw DocumentError(
            u"Книга \"%1\" отклонена: файл больше %2 МБ."_s.arg(fileName, megabytes(MaxFileSize)));

    auto source = std::make_shared<Source>();
    source->bytes = bytes;
    source->fileName = fileName;
    zip_error_t error;
    zip().zip_error_init(&error);
    // The 0 leaves the memory ours: libzip reads straight from source->bytes, which must stay
    // unchanged while the archive is open.
    zip_source_t* buffer = zip().zip_source_buffer_create(source->bytes.constData(),
                                                          zip_uint64_t(source->bytes.size()), 0, &error);
    if (!buffer) {
        const QString why = zipErrorText(&error);
        zip().zip_error_fini(&error);
        throw DocumentError(damaged + u" ("_s + why + u")."_s);
    }
    // On success the archive owns buffer; on failure buffer is freed by hand. ZIP_CHECKCONS asks
    // libzip for its stricter consistency checks, so some files it would otherwise open are
    // refused.
    source->archive = zip().zip_open_from_source(buffer, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!source->archive) {
        zip().zip_source_free(buffer);
        const QString why = zipErrorText(&error);
        zip().zip_error_fini(&error);
        throw DocumentError(damaged + u" ("_s + why + u")."_s);
    }
    zip().zip_error_fini(&error);

    ZipPackage package;
    package.m_source = source;
    // From here on a throw needs no clean-up, as the shared source closes the archive. Folder
    // entries count towards the limit too.
    const zip_int64_t count = zip().zip_get_num_entries(source->archive, 0);
    if (count > MaxParts)
        throw DocumentError(u"Книга \"%1\" отклонена: в ней больше %2 частей."_s.arg(fileName).arg(MaxParts));
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip().zip_stat_init(&st);
        if (zip().zip_stat_index(source->archive, zip_uint64_t(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME))
            throw DocumentError(damaged + u"."_s);
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue; // folder entries carry nothing
        // Parts are looked up by name and the first match wins, so a second part of the same name
        // could never be reached.
        if (seen.contains(name))
            throw DocumentError(damaged + u" (часть "_s + name + u" встречается дважды)."_s);
        seen.insert(name);
        Entry entry;
        entry.name = name;
        entry.inflated = false;
        // The archive's own number, not the place in m_entries: skipped folders make the two
        // differ.
        entry.index = zip_uint64_t(i);
        package.m_entries.append(entry);
    }
    return package;
}

// Works from the sizes the directory declares, and checks them before allocating or reading
// anything. It leaves the entry alone; part() stores the result.
QByteArray ZipPackage::inflate(const Entry& entry) const
{
    const QString& fileName = m_source->fileName;
    const QString damaged = u"Книга \"%1\" повреждена: часть %2 не читается"_s.arg(fileName, entry.name);
    zip_t* archive = m_source->archive;
    zip_stat_t st;
    zip().zip_stat_init(&st);
    if (zip().zip_stat_index(archive, entry.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw DocumentError(damaged + u"."_s);
    if (st.size > zip_uint64_t(MaxPartSize))
        throw DocumentError(u"Книга \"%1\" отклонена: часть %2 в распакованном виде больше %3 МБ."_s.arg(
            fileName, entry.name, megabytes(MaxPartSize)));
    // A missing compressed size counts as 0, so such a part is refused once it is over 1 MiB. With
    // a size, 20 MiB inflated is 20971520 / 100 = 209715, and the part passes from 209715 packed
    // bytes up.
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (st.size > zip_uint64_t(RatioFreeSize) && st.size / MaxRatio > packed)
        throw DocumentError(u"Книга \"%1\" отклонена: часть %2 сжата слишком сильно (в %3 раз)."_s.arg(
            fileName, entry.name, QString::number(packed ? st.size / packed : st.size)));

    zip_file_t* file = zip().zip_fopen_index(archive, entry.index, 0);
    if (!file)
        throw DocumentError(damaged + u" ("_s + QString::fromLocal8Bit(zip().zip_strerror(archive)) +
                            u")."_s);
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_uint64_t got = 0;
    while (got < st.size) {
        // A read may give less than asked for, hence the loop; an error or an early end leaves got
        // short, and the check after the close refuses the part.
        const zip_int64_t n = zip().zip_fread(file, data.data() + got, st.size - got);
        if (n <= 0)
            break;
        got += zip_uint64_t(n);
    }
    // One byte more must find the end: a part holding more than its directory says is
    // refused rather than read without bound, and the end is where the checksum is checked.
    char extra = 0;
    const zip_int64_t beyond = got == st.size ? zip().zip_fread(file, &extra, 1) : -1;
    zip().zip_fclose(file);
    if (got != st.size || beyond != 0)
        throw DocumentError(damaged + u"."_s);
    return data;
}

// Builds the archive in a ".part" file beside the target, so an existing file stays untouched
// until the new one is complete and closed.
void ZipPackage::write(const QString& path, const std::function<void(double)>& progress) const
{
    const QString temporary = path + u".part"_s;
    QFile::remove(temporary);
    // Always throws, after removing the temporary file, so nothing after a call to it runs. An
    // open archive has to be discarded first.
    const auto fail = [&](const QString& why) {
        QFile::remove(temporary);
        throw FileError(u"Не удалось записать файл \"%1\": %2."_s.arg(QDir::toNativeSeparators(path), why));
    };

    int errorCode = 0;
    zip_t* archive = zip().create(temporary, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip().zip_error_init_with_code(&error, errorCode);
        const QString why = zipErrorText(&error);
        zip().zip_error_fini(&error);
        fail(why);
    }
    // libzip reports at steps of about 0.01. It keeps only a pointer to progress, which stays
    // valid because the archive is closed or discarded before this method returns.
    if (progress)
        zip().zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t*, double done, void* report) {
                (*static_cast<const std::function<void(double)>*>(report))(done);
            },
            nullptr, const_cast<std::function<void(double)>*>(&progress));
    for (const Entry& e : m_entries) {
        // The archive reads the buffers at zip_close, and the entries and the source outlive
        // that call. A part never inflated is copied compressed, as it was read.
        zip_source_t* source =
            e.deflated ? zip().zip_source_function(archive, deflatedSource,
                                                   new DeflatedSource{e.data, e.crc, e.size})
            : e.inflated
                ? zip().zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0)
                : zip().zip_source_zip(archive, m_source->archive, e.index, 0, 0, -1);
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index =
            source ? zip().zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A null source and a refused add both end here. The archive owns the source only after a
        // successful add, and the error text must be fetched before the discard frees the archive.
        if (index < 0) {
            const QString why = QString::fromLocal8Bit(zip().zip_strerror(archive));
            if (source)
                zip().zip_source_free(source);
            zip().zip_discard(archive);
            fail(why);
        }
        // Only plain bytes need compressing; the other two kinds arrive compressed.
        if (e.inflated && !e.deflated)
            zip().zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // The parts are read, compressed and written in this call. When it fails the archive is still
    // open, so its error can be read and it must be discarded.
    if (zip().zip_close(archive) != 0) {
        const QString why = QString::fromLocal8Bit(zip().zip_strerror(archive));
        zip().zip_discard(archive);
        fail(why);
    }
    // QFile::rename does not replace an existing file, so the old one goes first; if it cannot be
    // removed, the rename fails and the error is reported.
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        fail(u"файл занят другой программой"_s);
}

// An exact, case-sensitive search from the front; the index holds only until the list changes.
int ZipPackage::indexOf(const QString& name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return i;
    return -1;
}

// Converts the entry on first use and keeps the plain bytes for later calls. Although const, it
// changes m_entries, so two threads must not call it on one package at once.
QByteArray ZipPackage::part(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return {};
    Entry& entry = m_entries[i];
    // The entry loses its compressed form here, so write() will compress it afresh. inflated is
    // already set, and the step below is skipped.
    if (entry.deflated) {
        entry.data = DeflatedPart{entry.data, entry.crc, entry.size}.inflated();
        entry.deflated = false;
    }
    if (!entry.inflated) {
        // The flag is set only after inflate returns: if it throws, the entry still points into
        // the source archive.
        entry.data = inflate(entry);
        entry.inflated = true;
    }
    return entry.data;
}

void ZipPackage::setPart(const QString& name, const QByteArray& data)
{
    const int i = indexOf(name);
    if (i < 0) {
        Entry entry;
        entry.name = name;
        entry.data = data;
        m_entries.append(entry);
    } else {
        // The entry keeps its place in the order; its index is no longer used once inflated is
        // set.
        m_entries[i].data = data;
        m_entries[i].inflated = true;
        m_entries[i].deflated = false;
    }
}

void ZipPackage::setPart(const QString& name, DeflatedPart part)
{
    int i = indexOf(name);
    if (i < 0) {
        m_entries.append(Entry{name, {}});
        i = int(m_entries.size()) - 1;
    }
    Entry& entry = m_entries[i];
    entry.data = std::move(part.data);
    // Both flags are set: inflated says the data no longer comes from the source archive, deflated
    // that it is still compressed.
    entry.inflated = true;
    entry.deflated = true;
    entry.crc = part.crc;
    entry.size = part.size;
}

// Takes the part off the list only, so write() leaves it out; an unknown name is ignored.
void ZipPackage::removePart(const QString& name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_entries.removeAt(i);
}

QStringList ZipPackage::names() const
{
    QStringList list;
    for (const Entry& e : m_entries)
        list << e.name;
    return list;
}

} // namespace korvel
