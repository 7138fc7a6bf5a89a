/*
 * Carries SQL to SQLite or PostgreSQL over one named Qt connection. query() runs a statement
 * directly when it has no binds and through prepare() otherwise; exec(), scalar(), append() and
 * setField() build on it, while the cursors step the SQLite library itself. Engine errors met by
 * Database go through fail(), which looks at the connection first, so m_lost is current when the
 * exception leaves. Once it is set, statements are refused until reconnect() succeeds. open() has
 * to come first, and it also gives each new SQLite connection its functions and collation.
 */
#include "data/Database.h"

#include "core/Exception.h"
#include "core/SharedLibrary.h"
#include "data/RussianCollation.h"
#include "data/Schema.h"
#include "settings/SettingsKeys.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

static_assert(keys::PageCache.fallback == DefaultPageCacheMiB);

namespace {

// Qt keeps connections in one registry by name, so each Database takes its own number; the first
// becomes korvel-0.
QAtomicInt connectionCounter;

[[noreturn]] void throwEngineError(const QString& what, const QString& engineMessage, const QString& sql)
{
    throw DatabaseError(what + u": "_s + engineMessage.trimmed() + u"\n"_s + sql);
}

// Unicode-aware lower case for SQLite, so logins compare without regard to case in Cyrillic too.
int sqliteRussian(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // SQLite gives lengths in bytes and promises no terminating zero, so both lengths must go
    // along with the pointers.
    return CompareRussian(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

void sqliteLower(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray lowered = QString::fromUtf8(text).toLower().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; lowered is destroyed when this
    // function returns.
    sqlite3_result_text(context, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
}

} // namespace

// Only names the connection; open() registers it with Qt. The dialect is chosen from m_params
// because params has already been moved from, which relies on m_params being declared before
// m_dialect.
Database::Database(ConnectionParams params)
    : m_params(std::move(params)), m_dialect(Dialect::forEngine(m_params.engine)),
      m_connectionName(u"korvel-%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

// Closes before removing the name from Qt's registry. Queries made from this connection should be
// gone by then, since Qt warns about a connection removed while in use and they stop working.
Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::openSqlite(const QString& path)
{
    ConnectionParams p;
    p.engine = u"sqlite"_s;
    p.path = path;
    auto db = std::make_unique<Database>(p);
    db->open();
    return db;
}

QSqlDatabase Database::handle() const
{
    // The false keeps Qt from opening a closed connection on its own; otherwise merely asking for
    // the handle could hide a loss.
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::open()
{
    if (isOpen())
        return;
    // After close() the name is still registered, so reconnect() reuses that entry and sets its
    // parameters again.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(m_dialect->driver(), m_connectionName);
    if (m_dialect->isFileBased()) {
        db.setDatabaseName(m_params.path);
        db.setConnectOptions(m_params.readOnly ? u"QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"_s
                                               : u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    } else {
        db.setHostName(m_params.host);
        db.setPort(m_params.port);
        db.setDatabaseName(m_params.database);
        db.setUserName(m_params.user);
        db.setPassword(m_params.password);
        // A dropped network shows as a broken connection within seconds rather than after
        // the system's quarter of an hour, and a server that is away is not waited for long.
        db.setConnectOptions(u"connect_timeout=3;keepalives=1;keepalives_idle=10;keepalives_interval=3;"
                             u"keepalives_count=3;tcp_user_timeout=15000"_s);
    }
    if (!db.open())
        fail(u"Не удалось открыть базу данных"_s, db.lastError().text(),
             m_dialect->isFileBased() ? m_params.path : m_params.host + u'/' + m_params.database);
    // From here on a closed server handle means a loss; noticeLoss() uses this flag to tell it
    // from a connection not yet opened or closed on purpose.
    m_opened = true;
    registerFunctions();
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = handle();
    if (db.isOpen())
        db.close();
    m_opened = false;
    m_transactionDepth = 0;
}

// Checks from cheapest to dearest: the remembered flag, the driver's open state, then libpq's own
// status. A loss once seen stays set until reconnect() clears it, even if a later look would find
// nothing wrong.
bool Database::noticeLoss() const
{
    if (m_lost)
        return true;
    if (m_dialect->isFileBased() || !m_opened)
        return false;
    // The driver closes a connection itself when it sees the server end it.
    if (!isOpen()) {
        m_lost = true;
        return true;
    }
    const QVariant v = handle().driver()->handle();
    // The variant holds a driver-specific pointer, so its type name is checked before the cast
    // below; another type is not taken for a loss.
    if (qstrcmp(v.typeName(), "PGconn*") != 0)
        return false;
    // libpq comes with Qt's driver and is asked for by name: a desk on a register file then
    // loads neither it nor the dozen libraries it brings at start.
    using StatusOf = ConnStatusType (*)(const PGconn*);
    // Looked up once per run. If the library or symbol is not found the pointer stays null, and
    // only a null connection then counts as lost at this step.
    static const auto statusOf = [] {
#ifdef Q_OS_WIN
        void* library = sharedlibrary::open("libpq.dll");
#else
        void* library = sharedlibrary::open("libpq.so.5");
#endif
        return library ? reinterpret_cast<StatusOf>(sharedlibrary::symbol(library, "PQstatus")) : nullptr;
    }();
    PGconn* connection = *static_cast<PGconn* const*>(v.data());
    m_lost = connection == nullptr || (statusOf && statusOf(connection) == CONNECTION_BAD);
    return m_lost;
}

bool Database::connectionAlive()
{
    return !noticeLoss();
}

// The flag is cleared before open() and must be set again by hand on failure: close() has reset
// m_opened, so the noticeLoss() call inside fail() would report no loss and later statements would
// no longer be refused with the loss message.
void Database::reconnect()
{
    close();
    m_lost = false;
    try {
        open();
    } catch (...) {
        m_lost = true; // still no server: statements keep failing at once
        throw;
    }
}

void Database::failWhenLost(const QString& sql) const
{
    if (m_lost)
        fail(u"Нет связи с сервером базы данных"_s, u"соединение потеряно, ждём его восстановления"_s, sql);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && handle().isOpen();
}

sqlite3* Database::sqliteHandle() const
{
    if (!m_dialect->isFileBased() || !isOpen())
        return nullptr;
    const QVariant v = handle().driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

// Functions and collations belong to a single SQLite connection, so open() calls this each time.
// On the server engine sqliteHandle() is null and nothing happens.
void Database::registerFunctions()
{
    sqlite3* sqlite = sqliteHandle();
    if (!sqlite)
        return;
    sqlite3_create_function(sqlite, "korvel_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            &sqliteLower, nullptr, nullptr);
    sqlite3_create_collation(sqlite, RussianCollationName, SQLITE_UTF8, nullptr, &sqliteRussian);
    // 48 MiB becomes cache_size = -49152. The product is taken in 64 bits so a large setting
    // cannot overflow; zero or less leaves SQLite's own default.
    if (m_params.pageCacheMiB > 0) {
        // A negative size counts KiB rather than pages.
        const QByteArray pragma =
            "PRAGMA cache_size = -" + QByteArray::number(qint64(m_params.pageCacheMiB) * 1024);
        sqlite3_exec(sqlite, pragma.constData(), nullptr, nullptr, nullptr);
    }
}

void Database::fail(const QString& what, const QString& engineMessage, const QString& sql) const
{
    // Looked at before throwing, so that whoever catches the error can already ask
    // connectionLost().
    noticeLoss();
    throwEngineError(what, engineMessage, sql);
}

void Database::failAndRelease(QSqlQuery& q, const QString& sql) const
{
    // Let go of the failed statement first: PostgreSQL cannot free it once the
    // transaction is aborted, and would warn about it while the error unwinds.
    const QString message = q.lastError().text();
    // The message was copied above because the empty query that replaces the failed one carries no
    // error.
    q = QSqlQuery();
    fail(u"Ошибка выполнения запроса"_s, message, sql);
}

// Returns the statement bound but not yet run. Values fill the question marks in list order, and
// forward-only reading spares Qt from caching rows already passed.
QSqlQuery Database::prepare(const QString& sql, const QVariantList& binds) const
{
    failWhenLost(sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(u"Ошибка в запросе"_s, q.lastError().text(), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    return q;
}

QSqlQuery Database::query(const QString& sql, const QVariantList& binds) const
{
    if (binds.isEmpty()) {
        failWhenLost(sql);
        // Unprepared: PostgreSQL cannot prepare DDL, and a one-off statement gains nothing.
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            failAndRelease(q, sql);
        announceWrite(sql);
        return q;
    }
    QSqlQuery q = prepare(sql, binds);
    if (!q.exec())
        failAndRelease(q, sql);
    announceWrite(sql);
    return q;
}

// Takes the table name from the start of the statement: "UPDATE Orders SET ..." announces Orders,
// while a SELECT matches nothing. It runs after the write has succeeded, and a notification that
// fails throws out of query() just as a failed write does.
void Database::announceWrite(const QString& sql) const
{
    if (m_params.engine == u"sqlite"_s)
        return; // other programs on the file see its change counter move
    static const QRegularExpression write(u"^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+(\\w+)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(sql);
    if (!m.hasMatch())
        return;
    const QString notify = u"SELECT pg_notify(?, ?)"_s;
    QSqlQuery n = prepare(notify, {QString::fromLatin1(ChangeChannel), m.captured(1)});
    if (!n.exec())
        failAndRelease(n, notify);
}

// The statement handed to row() stands on the current row only; text or blob pointers read from it
// die at the next step, so the callback must copy what it keeps.
bool Database::eachSqliteRow(const QString& sql, const std::function<void(sqlite3_stmt*)>& row) const
{
    const std::unique_ptr<SqliteCursor> cursor = sqliteCursor(sql);
    if (!cursor)
        return false;
    while (cursor->next())
        row(cursor->statement());
    return true;
}

// Keys 3 and 15 give "3,15". An empty list gives an empty string, and PostgreSQL rejects IN (), so
// callers need to handle having no keys.
QString Database::keyList(const QList<qint64>& keys)
{
    QString list;
    list.reserve(keys.size() * 8);
    for (const qint64 key : keys) {
        if (!list.isEmpty())
            list += u',';
        list += QString::number(key);
    }
    return list;
}

std::unique_ptr<SqliteCursor> Database::sqliteCursor(const QString& sql) const
{
    sqlite3* sqlite = sqliteHandle();
    if (!sqlite)
        return nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(sqlite, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        // On a failed prepare the statement is null, and finalizing null does nothing.
        sqlite3_finalize(statement);
        fail(u"Ошибка в запросе"_s, QString::fromUtf8(sqlite3_errmsg(sqlite)), sql);
    }
    // Plain new, because the constructor is private and friendship with Database does not extend
    // to make_unique.
    return std::unique_ptr<SqliteCursor>(new SqliteCursor(sqlite, statement, sql));
}

SqliteCursor::SqliteCursor(sqlite3* connection, sqlite3_stmt* statement, QString sql)
    : m_connection(connection), m_statement(statement), m_sql(std::move(sql))
{}

SqliteCursor::~SqliteCursor()
{
    sqlite3_finalize(m_statement);
}

bool SqliteCursor::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwEngineError(u"Ошибка выполнения запроса"_s, QString::fromUtf8(sqlite3_errmsg(m_connection)), m_sql);
}

void Database::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = query(sql, binds);
    // Ends the statement now, so that any rows left unread do not hold SQLite's read lock.
    q.finish();
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q = query(sql, binds);
    // A NULL in the first column and a missing row both give a null variant; isNull() does not
    // tell them apart.
    return q.next() ? q.value(0) : QVariant();
}

// The key column is dropped by mid(1), so for columns Id, Name, Note two values are expected and
// the text ends in (Name, Note) VALUES (?, ?). A wrong count throws before anything reaches the
// engine.
qint64 Database::append(const QString& table, const QVariantList& valuesAfterKey)
{
    const QStringList columns = Schema::columnNames(table).mid(1);
    if (columns.size() != valuesAfterKey.size())
        throw DatabaseError(u"Таблица %1: ожидалось %2 значений, передано %3"_s.arg(table)
                                .arg(columns.size())
                                .arg(valuesAfterKey.size()));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, columns.join(u", "_s), marks.join(u", "_s));
    // Where the insert itself returns the key it is read as a row, with -1 if none comes;
    // otherwise the driver is asked for the last inserted key.
    if (m_dialect->insertReturnsKey()) {
        sql += m_dialect->returningKey();
        QSqlQuery q = query(sql, valuesAfterKey);
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    QSqlQuery q = query(sql, valuesAfterKey);
    return q.lastInsertId().toLongLong();
}

void Database::setField(const QString& table, qint64 id, const QString& column, const QVariant& value)
{
    // Table and column names come from the program's own code, never from a user.
    exec(u"UPDATE %1 SET %2 = ? WHERE Id = %3"_s.arg(table, column).arg(id), {value});
}

// A nested call neither commits nor rolls back. Its exception undoes earlier writes only if it
// travels out of the outermost work.
void Database::transaction(const std::function<void()>& work)
{
    if (m_transactionDepth > 0) { // nested: the outer transaction decides
        work();
        return;
    }
    failWhenLost(QString());
    QSqlDatabase db = handle();
    for (const QString& statement : m_dialect->beginTransaction()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QString message = q.lastError().text();
            q = QSqlQuery();
            db.rollback(); // when an earlier statement opened it
            fail(u"Не удалось начать транзакцию"_s, message, statement);
        }
    }
    // Raised only after every opening statement has succeeded, so a failed start leaves the depth
    // at zero.
    ++m_transactionDepth;
    try {
        work();
    } catch (...) {
        m_transactionDepth = 0;
        if (db.isOpen()) // a lost connection took the transaction with it
            db.rollback();
        throw;
    }
    // Cleared before the commit, so the next transaction() starts afresh even when this commit
    // fails. SQLite can refuse a commit and leave the transaction open, hence the rollback; the
    // message is read first because the rollback may replace it.
    m_transactionDepth = 0;
    if (!db.commit()) {
        const QString message = db.lastError().text();
        db.rollback();
        fail(u"Не удалось завершить транзакцию"_s, message, QString());
    }
}

} // namespace korvel
