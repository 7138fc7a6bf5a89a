/*
 * Reads one long list through a named server-side cursor on a connection of its own. start opens a
 * transaction and declares the cursor, fetch and fetchPage each take the next rows from that same
 * cursor, and finish rolls the transaction back. m_reading records that a transaction was begun,
 * and finish goes by it alone.
 */
#include "data/ServerCursor.h"

#include "core/Exception.h"

#include <QSqlDriver>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString CursorName = u"korvel_list"_s;

QString fetchSql(int count)
{
    return u"FETCH FORWARD %1 FROM %2"_s.arg(count).arg(CursorName);
}

} // namespace

ServerCursor::ServerCursor(const ConnectionParams& params) : m_db(params)
{
    m_db.open();
}

ServerCursor::~ServerCursor()
{
    finish();
}

void ServerCursor::start(const QString& sql)
{
    finish();
    if (!m_db.isOpen())
        m_db.open();
    m_db.exec(u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
    // Set before the DECLARE, so that when the server refuses it the finish below does roll the
    // transaction back.
    m_reading = true;
    try {
        m_db.exec(u"DECLARE %1 NO SCROLL CURSOR FOR\n"_s.arg(CursorName) + sql);
    } catch (...) {
        finish();
        throw;
    }
}

QSqlQuery ServerCursor::fetch(int count)
{
    return m_db.query(fetchSql(count));
}

std::unique_ptr<ServerPage> ServerCursor::fetchPage(int count)
{
    const QVariant v = m_db.handle().driver()->handle();
    // Qt 6 names the handle's type after the struct behind libpq's typedef.
    const bool connection = qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0;
    if (!connection || !ServerPage::available())
        throw DatabaseError(u"Ошибка выполнения запроса: клиентская библиотека сервера недоступна\n"_s +
                            fetchSql(count));
    // The variant holds a pg_conn pointer, so data() is the address of that pointer.
    return std::make_unique<ServerPage>(*static_cast<pg_conn* const*>(v.data()), fetchSql(count));
}

void ServerCursor::finish() noexcept
{
    if (!m_reading)
        return;
    m_reading = false;
    try {
        m_db.exec(u"ROLLBACK"_s); // it only read; the cursor ends with it
    } catch (...) {
        m_db.close();
    }
}

} // namespace korvel
