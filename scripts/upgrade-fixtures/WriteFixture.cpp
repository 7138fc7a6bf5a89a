// write_fixture sqlite PATH
// write_fixture postgresql "host=... port=... user=..." DATABASE
//
// Writes a small register with the code of the commit it is built in (see
// scripts/make-upgrade-fixtures.sh): that version's schema, its sample data, and then what its
// own intake, order operations and accounts write, so that the receipt numbers of the later
// orders no longer equal their keys, some orders have none, and the keys have a gap.

#include "access/AccountsBook.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "register/SampleRegister.h"
#include "register/intake/Intake.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

// The first argument names the engine. For sqlite the second is the file path and nothing else is
// read; otherwise the second holds connection pairs and the third the database name.
ConnectionParams parseParams(const QStringList& args)
{
    ConnectionParams p;
    p.engine = args.at(1);
    if (p.engine == u"sqlite") {
        p.path = args.at(2);
        return p;
    }
    // Pairs are split at spaces, so a value cannot contain one. Only the first equals sign
    // separates: password=a=b gives a=b. Unknown keys are ignored.
    for (const QString& part : args.at(2).split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host")
            p.host = value;
        else if (key == u"port")
            p.port = value.toInt();
        else if (key == u"user")
            p.user = value;
        else if (key == u"password")
            p.password = value;
    }
    p.database = args.at(3);
    return p;
}

// Throws with the SQL text when the result is null. That also covers MIN over an empty table,
// which returns a row holding NULL.
qint64 idOf(Database& db, const QString& sql, const QVariantList& binds = {})
{
    const QVariant v = db.scalar(sql, binds);
    if (v.isNull())
        throw std::runtime_error((u"nothing for "_s + sql).toStdString());
    return v.toLongLong();
}

void writeRegister(Database& db)
{
    // The tables must exist before the samples go in, and the lookups below rely on the sample
    // staff, types, firms and clients.
    Schema::create(db);
    SampleRegister::fill(db, 48);

    // The INI file lives in a temporary folder that is removed on return, so the desk's own
    // settings play no part. The folder is declared first and so outlives the settings and the
    // intake that use it.
    QTemporaryDir dir;
    Settings settings(dir.filePath(u"korvel2.ini"_s));
    Intake intake(db, settings);
    OrderOperations ops(db);
    const QDate today = QDate::currentDate();
    const qint64 master = idOf(db, u"SELECT MIN(Id) FROM Users"_s);
    const qint64 tv = idOf(db, u"SELECT Id FROM Types WHERE Name = ?"_s, {u"Телевизор"_s});
    const qint64 oven = idOf(db, u"SELECT Id FROM Types WHERE Name = ?"_s, {u"Микроволновая печь"_s});
    const qint64 samsung = idOf(db, u"SELECT Id FROM Firms WHERE Name = ?"_s, {u"Samsung"_s});
    const qint64 rubin = idOf(db, u"SELECT Id FROM Firms WHERE Name = ?"_s, {u"Рубин"_s});
    const qint64 regular = idOf(db, u"SELECT MIN(Id) FROM Clients WHERE TooBad = false"_s);

    // Takes the order by value, so the number set here does not reach the caller's copy, which
    // later orders are built from. An empty number asks the intake for the next one; any outcome
    // but Ok ends the run.
    auto accept = [&](IntakeOrder order, const QString& number) {
        order.receiptNumber = number.isEmpty() ? QString::number(intake.nextReceiptNumber()) : number;
        const IntakeResult r = intake.finish(order);
        if (r.outcome != IntakeOutcome::Ok)
            throw std::runtime_error("intake refused");
        return r.orderId;
    };

    IntakeOrder a;
    a.intakeDate = today;
    a.masterId = master;
    a.typeId = tv;
    a.firmId = samsung;
    a.model = u"UE32F5000"_s;
    a.serialNumber = u"Z4KT3CAD501234"_s;
    a.completeness = u"пульт, подставка"_s;
    a.diagnose = u"нет изображения, звук есть"_s;
    a.notes = u"Позвонить после диагностики"_s;
    a.urgent = true;
    a.clientName = u"Кравцов Павел Андреевич"_s;
    a.address = u"ул.Садовая 14-3"_s;
    a.homePhone = u"22-18-40"_s;
    const qint64 first = accept(a, {});

    IntakeOrder b;
    b.intakeDate = today;
    b.typeId = oven;
    b.firmId = rubin;
    b.model = u"МВ-800"_s;
    b.diagnose = u"не греет"_s;
    // An existing client is named by key here, whereas the first order carries the client's name,
    // address and phone.
    b.clientId = regular;
    accept(b, {});

    // A new book of receipts begun at 500.
    IntakeOrder c = b;
    c.model = u"МВ-801"_s;
    c.diagnose = u"искрит внутри"_s;
    accept(c, u"500"_s);
    // Starts from the first order, keeping its master, type and firm. It is accepted after receipt
    // 500, so its number is asked for with that one already in the register.
    IntakeOrder d = a;
    d.clientName = u"Жукова Елена Викторовна"_s;
    d.address = u"ул.Мира 3-77"_s;
    d.homePhone.clear();
    d.workPhone = u"31-02-66"_s;
    d.urgent = false;
    d.model = u"LE-40"_s;
    d.notes.clear();
    accept(d, {});

    // The repair has to come before the issue, and a failed repair skips the issue. The price is
    // in kopecks: 185000 is 1850 roubles. The guarantee is reckoned six months from today.
    if (!ops.markRepaired(first, today, Money::fromKopecks(185000), u"замена T-CON платы"_s) ||
        !ops.issue(first, today, OrderOperations::guaranteeEnd(today, 6)))
        throw std::runtime_error("the order did not move on");
    ops.returnUnderWarranty(first); // a new order without a receipt number

    QList<qint64> archived;
    QSqlQuery q = db.query(u"SELECT Id FROM MainTable WHERE Status = 4 AND Erased = false ORDER BY Id"_s);
    while (q.next())
        archived << q.value(0).toLongLong();
    // Drops the finished result set, so no cursor stays open on MainTable while its rows are
    // changed below.
    q = QSqlQuery();
    if (archived.size() < 2)
        throw std::runtime_error("too few archived orders");
    // The two lowest keys are used: with 5, 9 and 12 archived, 5 goes to the bin and 9 is removed
    // for good, leaving a gap in the keys.
    ops.deleteToBin(archived.at(0), OrderOperations::KeepAllDeleted);
    ops.deleteForGood(archived.at(1));

    AccountsBook accounts(db);
    if (accounts.add(u"Админ"_s, u"k2-admin"_s, 1) != AccountRefusal::None ||
        accounts.add(u"Приёмщица"_s, u"k2-desk"_s, 2) != AccountRefusal::None)
        throw std::runtime_error("accounts refused");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program name: three entries are enough for sqlite, while postgresql
    // needs a fourth for the database.
    if (args.size() < 3 || (args.at(1) == u"postgresql" && args.size() < 4)) {
        std::fprintf(stderr,
                     "usage: write_fixture sqlite PATH | write_fixture postgresql CONNINFO DATABASE\n");
        return 2;
    }
    // Failures thrown while connecting or writing end here as one line on stderr and exit code 1;
    // wrong usage gives 2. What was written before the failure is not removed here.
    try {
        Database db(parseParams(args));
        db.open();
        writeRegister(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
