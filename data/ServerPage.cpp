/*
 * Runs one statement straight through libpq and hands out the cells of its result without copying
 * them. library() resolves the functions on first use and available() tells whether all were
 * found. The constructor and the accessors call through that table unchecked, so available() must
 * have returned true before a page is made. The page owns the result from its constructor to its
 * destructor.
 */
#include "data/ServerPage.h"

#include "core/Exception.h"
#include "core/SharedLibrary.h"

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// libpq comes with Qt's driver and is asked for by name, as Database does: a desk on a
// register file loads neither it nor the libraries it brings.
struct Library
{
    decltype(&PQexec) exec = nullptr;
    decltype(&PQresultStatus) status = nullptr;
    decltype(&PQresultErrorMessage) error = nullptr;
    decltype(&PQntuples) rows = nullptr;
    decltype(&PQnfields) columns = nullptr;
    decltype(&PQfname) name = nullptr;
    decltype(&PQftype) type = nullptr;
    decltype(&PQgetisnull) isNull = nullptr;
    decltype(&PQgetvalue) value = nullptr;
    decltype(&PQgetlength) length = nullptr;
    decltype(&PQclear) clear = nullptr;

    bool complete() const
    {
        return exec && status && error && rows && columns && name && type && isNull && value && length &&
               clear;
    }
};

template <class F> void resolve(void* library, const char* symbol, F& to)
{
    to = reinterpret_cast<F>(sharedlibrary::symbol(library, symbol));
}

const Library& library()
{
    // Initialised once, even when threads arrive together. If the library does not open, every
    // pointer stays null for the rest of the run and complete() stays false.
    static const Library pq = [] {
        Library l;
#ifdef Q_OS_WIN
        void* handle = sharedlibrary::open("libpq.dll");
#else
        void* handle = sharedlibrary::open("libpq.so.5");
#endif
        if (!handle)
            return l;
        resolve(handle, "PQexec", l.exec);
        resolve(handle, "PQresultStatus", l.status);
        resolve(handle, "PQresultErrorMessage", l.error);
        resolve(handle, "PQntuples", l.rows);
        resolve(handle, "PQnfields", l.columns);
        resolve(handle, "PQfname", l.name);
        resolve(handle, "PQftype", l.type);
        resolve(handle, "PQgetisnull", l.isNull);
        resolve(handle, "PQgetvalue", l.value);
        resolve(handle, "PQgetlength", l.length);
        resolve(handle, "PQclear", l.clear);
        return l;
    }();
    return pq;
}

} // namespace

bool ServerPage::available()
{
    return library().complete();
}

ServerPage::ServerPage(pg_conn* connection, const QString& sql)
{
    const Library& pq = library();
    m_result = pq.exec(connection, sql.toUtf8().constData());
    // A statement that succeeds without returning rows has another status, PGRES_COMMAND_OK, and
    // is refused here too.
    if (!m_result || pq.status(m_result) != PGRES_TUPLES_OK) {
        const QString message =
            m_result ? QString::fromUtf8(pq.error(m_result)).trimmed() : u"нет связи с сервером"_s;
        // The destructor does not run when a constructor throws, so the result is cleared here,
        // after its error text has been copied into message.
        if (m_result)
            pq.clear(m_result);
        throw DatabaseError(u"Ошибка выполнения запроса: "_s + message + u"\n"_s + sql);
    }
    m_rows = pq.rows(m_result);
    m_columns = pq.columns(m_result);
}

ServerPage::~ServerPage()
{
    library().clear(m_result);
}

QString ServerPage::name(int column) const
{
    return QString::fromUtf8(library().name(m_result, column));
}

unsigned ServerPage::type(int column) const
{
    return library().type(m_result, column);
}

bool ServerPage::isNull(int row, int column) const
{
    return library().isNull(m_result, row, column) != 0;
}

QByteArrayView ServerPage::text(int row, int column) const
{
    const Library& pq = library();
    // The view points into m_result and must not outlive the page. A null cell looks like an empty
    // text here; isNull tells them apart.
    return {pq.value(m_result, row, column), pq.length(m_result, row, column)};
}

} // namespace korvel
