#include "register/OrderAttribute.h"
#include "data/Database.h"
#include "register/MainTableQuery.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// A small register: one fully described order (42 after the fillers), and a bare one.
struct Fixture
{
    explicit Fixture(const QString& engine) : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        Database& db = t.db();
        master = db.append(
            u"Users"_s, {u"Белов"_s, u"Андрей"_s, u"Сергеевич"_s, u"ул.Лесная 3"_s, u"22-50-33"_s, 2, 40.0});
        const qint64 cat = db.append(u"Categories"_s, {u"Импорт"_s});
        const qint64 firm = db.append(u"Firms"_s, {cat, u"Sony"_s});
        const qint64 type = db.append(u"Types"_s, {u"Телевизор"_s});
        client = db.append(u"Clients"_s, {u"Иванов Иван Иванович"_s, u"ул.Мира 1-2"_s, u"21-21-21"_s,
                                          QString(), true, true});
        full = db.append(u"MainTable"_s,
                         {master, client, 3, QDate(2026, 1, 15), type, firm, u"KV-2170"_s, u"8012345"_s,
                          u"пульт"_s, u"нет звука"_s, true, false, false, 17, u"позвонить"_s});
        db.append(u"Repaired"_s, {full, QDate(2026, 1, 20), 1500.5, u"замена микросхемы"_s});
        db.append(u"Details"_s, {full, u"TDA2030"_s, 120.0});
        db.append(u"Details"_s, {full, u"Конденсатор"_s, 30.0});
        db.append(u"Sended"_s, {full, QDate(2026, 1, 15), QDate(2026, 7, 15)});
        bare =
            db.append(u"MainTable"_s, {0, 999, 1, QDate(2024, 5, 2), 999, 999, QVariant(), QVariant(),
                                       QVariant(), QVariant(), false, false, false, QVariant(), QVariant()});
    }

    QSqlRecord row(qint64 id)
    {
        MainState state;
        state.selectionMode = int(t->scalar(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(id)).toInt());
        state.filterClause = u"(MainTable.Id = %1)"_s.arg(id);
        QSqlQuery q = t->query(MainTableQuery::build(state, {}, t->dialect()));
        q.next();
        return q.record();
    }

    TestDatabase t;
    Settings settings;
    qint64 master = 0, client = 0, full = 0, bare = 0;
};

} // namespace

class OrderAttributeTest : public QObject
{
    Q_OBJECT

private slots:
    void describedOrder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        const QList<QPair<int, QString>> cases = {
            {0, u"ID"_s},
            {1, u"15.01.2026"_s},
            {2, u"Белов А.С."_s},
            {3, u"Белов Андрей Сергеевич"_s},
            {4, u"22-50-33"_s},
            {5, u"позвонить"_s},
            {6, u"Телевизор"_s},
            {8, u"Sony"_s},
            {9, u"KV-2170"_s},
            {10, u"8012345"_s},
            {11, u"Телевизор Sony KV-2170"_s},
            {12, u"нет звука"_s},
            {13, u"пульт"_s},
            {14, u"находится на гарантии"_s},
            {16, u"Иванов Иван Иванович"_s},
            {17, u"ул.Мира 1-2"_s},
            {18, u"21-21-21"_s},
            {19, u""_s},
            {20, u"2"_s}, // black and white at once: white wins
            {21, u"17"_s},
            {22, u"1500,5 руб."_s},
            {23, u"замена микросхемы"_s},
            {24, u"20.01.2026"_s},
            {25, u"1650,5 руб."_s},
            {26, u"15.01.2026"_s},
            {27, u"5 мес."_s}, // 181 days are 5.95 months
            {28, u"15.07.2026"_s},
            {29, u"150 руб."_s},
            {30, u"2"_s},
            {31, u"Мастерская «Корвель»"_s},
            {36, u"Петров П.П."_s},
            {38, u"2024"_s},
            {39, u"2026"_s},
            {40, u"как есть"_s},
            {-1, u"как есть"_s},
        };
        for (const QString& e : TestDatabase::engines())
            for (const auto& [code, expected] : cases)
                QTest::addRow("%s code %d", qPrintable(e), code) << e << code << expected;
    }
    void describedOrder()
    {
        QFETCH(QString, engine);
        QFETCH(int, code);
        QFETCH(QString, expected);
        Fixture f(engine);
        f.settings.set(keys::OrgName, u"Мастерская «Корвель»"_s);
        f.settings.set(keys::OrgDirector, u"Петров П.П."_s);
        if (expected == u"ID")
            expected = QString::number(f.full);
        OrderAttribute attr(f.t.db(), f.settings);
        QCOMPARE(attr.value(f.row(f.full), code, u"как есть"_s), expected);
        // The keys for the price lookup are the stored numbers.
        if (code == 7)
            QCOMPARE(attr.value(f.row(f.full), code),
                     f.t->scalar(u"SELECT Type FROM MainTable WHERE Id = %1"_s.arg(f.full)).toString());
    }

    void bareOrderGivesEmptyTextsAndZeroSums_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void bareOrderGivesEmptyTextsAndZeroSums()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.settings.set(keys::MoneyValue, u"грн."_s);
        OrderAttribute attr(f.t.db(), f.settings);
        const QSqlRecord row = f.row(f.bare);
        for (int code : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 23, 24, 26, 27, 28})
            QVERIFY2(attr.value(row, code, u"x"_s).isEmpty(), qPrintable(u"code %1"_s.arg(code)));
        QCOMPARE(attr.value(row, 16), u"не определен"_s);
        QCOMPARE(attr.value(row, 22), u"0 грн."_s);
        QCOMPARE(attr.value(row, 25), u"0 грн."_s);
        QCOMPARE(attr.value(row, 29), u"0 грн."_s);
        QCOMPARE(attr.value(row, 30), u"0"_s);
        QCOMPARE(attr.value(row, 14), u"находится в ремонте"_s);
    }

    void emptyRegisterHasNoIntakeYears()
    {
        TestDatabase t;
        Settings s(t.dir().filePath(u"k.ini"_s));
        OrderAttribute attr(t.db(), s);
        QCOMPARE(attr.value(QSqlRecord(), 38, u"x"_s), QString());
        QCOMPARE(attr.value(QSqlRecord(), 39, u"x"_s), QString());
    }

    void wholeMonths_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("months");
        QTest::newRow("common year half") << QDate(2026, 1, 15) << QDate(2026, 7, 15) << 5;
        QTest::newRow("leap year half") << QDate(2024, 1, 15) << QDate(2024, 7, 15) << 5;
        QTest::newRow("a year") << QDate(2025, 3, 1) << QDate(2026, 3, 1) << 11;
        QTest::newRow("reversed") << QDate(2026, 7, 15) << QDate(2026, 1, 15) << 5;
        QTest::newRow("same day") << QDate(2026, 7, 15) << QDate(2026, 7, 15) << 0;
        QTest::newRow("31 days") << QDate(2026, 1, 1) << QDate(2026, 2, 1) << 1;
    }
    void wholeMonths()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, months);
        QCOMPARE(OrderAttribute::wholeMonths(from, to), months);
    }
};

KORVEL_TEST_MAIN(OrderAttributeTest)
#include "OrderAttributeTest.moc"
