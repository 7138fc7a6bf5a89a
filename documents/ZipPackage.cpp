#include "documents/ZipPackage.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

struct ArchiveCloser
{
    zip_t* archive;
    ~ArchiveCloser()
    {
        if (archive)
            zip_discard(archive);
    }
};

} // namespace

ZipPackage ZipPackage::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(u"Не удалось открыть файл \"%1\": %2."_s.arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();

    const QString damaged = u"Файл \"%1\" не является книгой электронной таблицы или поврежден"_s.arg(path);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString why = zipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentError(damaged + u" ("_s + why + u")."_s);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_source_free(source);
        const QString why = zipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentError(damaged + u" ("_s + why + u")."_s);
    }
    zip_error_fini(&error);
    ArchiveCloser closer{archive};

    ZipPackage package;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw DocumentError(damaged + u"."_s);
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue; // folder entries carry nothing
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!entry)
            throw DocumentError(damaged + u" ("_s + QString::fromLocal8Bit(zip_strerror(archive)) + u")."_s);
        QByteArray data;
        data.resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(entry, data.data(), st.size);
        zip_fclose(entry);
        if (got < 0 || zip_uint64_t(got) != st.size)
            throw DocumentError(damaged + u" (часть "_s + name + u" не читается)."_s);
        package.m_entries.append({name, data});
    }
    return package;
}

void ZipPackage::write(const QString& path) const
{
    const QString temporary = path + u".part"_s;
    QFile::remove(temporary);
    const auto fail = [&](const QString& why) {
        QFile::remove(temporary);
        throw FileError(u"Не удалось записать файл \"%1\": %2."_s.arg(path, why));
    };

    int errorCode = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString why = zipErrorText(&error);
        zip_error_fini(&error);
        fail(why);
    }
    for (const Entry& e : m_entries) {
        // The archive reads the buffers at zip_close, and the entries outlive that call.
        zip_source_t* source = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            const QString why = QString::fromLocal8Bit(zip_strerror(archive));
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            fail(why);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    if (zip_close(archive) != 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        fail(why);
    }
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        fail(u"файл занят другой программой"_s);
}

int ZipPackage::indexOf(const QString& name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return i;
    return -1;
}

QByteArray ZipPackage::part(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QByteArray() : m_entries[i].data;
}

void ZipPackage::setPart(const QString& name, const QByteArray& data)
{
    const int i = indexOf(name);
    if (i < 0)
        m_entries.append({name, data});
    else
        m_entries[i].data = data;
}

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
