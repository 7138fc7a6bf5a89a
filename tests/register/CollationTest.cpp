/*
 * Checks that Russian text sorts alike by every road the program takes: the CompareRussian
 * function, the byte keys of RussianKey, and ORDER BY on each database engine. InRussianOrder is
 * the common yardstick: a test feeds in a shuffled copy and must get the list itself back. The
 * first tests need no database and pin single rules, the full list, and the agreement of keys with
 * the comparison. The later ones repeat per engine and go from a plain query up to the main
 * table's queries and the filter tree.
 */
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/RussianCollation.h"
#include "register/FilterSelection.h"
#include "register/MainTableQuery.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// In the order PostgreSQL's "ru-x-icu" gives them: case and the dots of Ё count only when
// all else is equal, blanks before letters, digits before Cyrillic, Cyrillic before Latin.
const QStringList InRussianOrder{
    u"1-й подъезд"_s, u"Абрамов"_s, u"акимов"_s,   u"Борисов"_s, u"Ёж"_s,    u"Ежов"_s,    u"елкин"_s,
    u"Елкин"_s,       u"Ёлкин"_s,   u"Иванов И"_s, u"Иванова"_s, u"щукин"_s, u"Яковлев"_s, u"Sony"_s,
};

// Mixes the list the same way on every call, so the result can also serve as the expected
// insertion order. After the reversal the swap exchanges щукин and Ёж, so the input is not simply
// the descending order. The list needs at least ten entries.
QStringList shuffled(QStringList list)
{
    std::reverse(list.begin(), list.end());
    std::swap(list[2], list[9]);
    return list;
}

// Adds one data row per engine, named after it, so a failure shows which engine sorted
// differently.
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

} // namespace

class CollationTest : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("Ё beside Е, not after Я") << u"Ёлкин"_s << u"Жуков"_s;
        QTest::newRow("case ignored first") << u"Абрамов"_s << u"акимов"_s;
        // Letters are equal here, so case decides, and only then; the row above shows case being
        // ignored while the letters still differ.
        QTest::newRow("lower case first on a tie") << u"акимов"_s << u"Акимов"_s;
        QTest::newRow("Е before Ё on a tie") << u"Елкин"_s << u"Ёлкин"_s;
        QTest::newRow("prefix first") << u"Иван"_s << u"Иванов"_s;
        QTest::newRow("blank before a letter") << u"Иванов И"_s << u"Иванова"_s;
        QTest::newRow("digits before letters") << u"9"_s << u"а"_s;
        QTest::newRow("Cyrillic before Latin") << u"Я"_s << u"A"_s;
        QTest::newRow("empty first") << QString() << u"а"_s;
        QTest::newRow("Ukrainian і after и") << u"и"_s << u"і"_s;
    }
    // Checks both directions, so a comparison that answers negative for everything fails, and a
    // text compared with itself must give exactly 0.
    void pairs()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVERIFY(CompareRussian(before, after) < 0);
        QVERIFY(CompareRussian(after, before) > 0);
        QCOMPARE(CompareRussian(before, before), 0);
    }

    // std::sort does not keep the order of equal elements, so the exact result relies on the
    // comparison never giving 0 for two different entries. Even елкин, Елкин and Ёлкин must be
    // told apart.
    void sortsAListAsTheServerDoes()
    {
        QStringList list = shuffled(InRussianOrder);
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return CompareRussian(a, b) < 0; });
        QCOMPARE(list, InRussianOrder);
    }

    // Wherever two keys differ, they order the texts as the comparison does: blanks, signs,
    // digits, Cyrillic, Latin, other letters, text beyond three bytes of UTF-8, bytes that
    // are no UTF-8. Texts alike but for case and Ё share a key.
    void keysOrderAsTheComparison()
    {
        QList<QByteArray> texts;
        for (const QString& t : InRussianOrder + QStringList{QString(), u"-"_s, u"a-b"_s, u"a b"_s, u"ab"_s,
                                                             u"10"_s, u"9"_s, u"١"_s, u"α"_s, u"Z"_s, u"z"_s,
                                                             u"😀"_s, u"і"_s, u"Ёж "_s, u"ежик"_s})
            texts << t.toUtf8();
        // Broken UTF-8: a byte that never occurs in it, a lead byte without its continuation, and
        // a three-byte sequence cut after two.
        texts << QByteArray("a\xff") << QByteArray("a\xc3") << QByteArray("\xe2\x82");
        auto keyOf = [](const QByteArray& text) {
            // RussianKey writes into the caller's buffer and returns the length used, to which the
            // key is then cut. The buffer allows three key bytes for each byte of text, so a key
            // may not grow beyond that.
            QByteArray key(3 * text.size(), Qt::Uninitialized);
            key.resize(RussianKey(text.constData(), int(text.size()), key.data()));
            return key;
        };
        // Comparisons may return any positive or negative number, so only their signs can be
        // matched.
        auto sign = [](int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; };
        int told = 0;
        for (const QByteArray& a : std::as_const(texts))
            for (const QByteArray& b : std::as_const(texts)) {
                const QByteArray ka = keyOf(a);
                const QByteArray kb = keyOf(b);
                // Equal keys promise nothing about the order, because case and Ё are left for the
                // full comparison to settle.
                if (ka == kb)
                    continue;
                ++told;
                QVERIFY2(sign(ka.compare(kb)) ==
                             sign(CompareRussian(a.constData(), int(a.size()), b.constData(), int(b.size()))),
                         (a + " / " + b).constData());
            }
        // Guards against keys that are all alike, which would skip every pair and pass. The 32
        // texts form 1024 ordered pairs, and more than 32 * 30 = 960 must have differing keys. The
        // 32 pairs of a text with itself never do, which leaves room for at most 31 others.
        QVERIFY(told > texts.size() * (texts.size() - 2));
        QCOMPARE(keyOf(u"Елкин"_s.toUtf8()), keyOf(u"ёлкин"_s.toUtf8()));
    }

    void bothEnginesSortInRussianOrder_data() { addEngines(); }
    void bothEnginesSortInRussianOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        for (const QString& name : shuffled(InRussianOrder))
            t->append(u"Types"_s, {name});
        QStringList read;
        // The dialect supplies the collated sort expression for the engine in use, so the same
        // test body serves them all.
        QSqlQuery q = t->query(u"SELECT Name FROM Types ORDER BY "_s + t->dialect().collated(u"Name"_s));
        while (q.next())
            read << q.value(0).toString();
        QCOMPARE(read, InRussianOrder);
    }

    void mainTableSortsClientsInRussianOrder_data() { addEngines(); }
    void mainTableSortsClientsInRussianOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Maps order ids to client names, because the grid query at the end is read by Id alone.
        QHash<qint64, QString> clientOf;
        for (const QString& name : shuffled(InRussianOrder)) {
            const qint64 client =
                t->append(u"Clients"_s, {name, QString(), QString(), QString(), false, false});
            // The client's name is stored as the model too, so sorting by either column must give
            // the same list. All orders share one date.
            const qint64 order = t->append(u"MainTable"_s, OrderRow()
                                                               .clientId(client)
                                                               .getDate(QDate(2026, 3, 1))
                                                               .model(name)
                                                               .number(QVariant())
                                                               .complection(QVariant())
                                                               .diagnose(QVariant())
                                                               .values());
            clientOf.insert(order, name);
        }
        // Runs the main table query with the given sort expression and reads one result column in
        // row order. Direction 1 is ascending and 2 descending.
        auto listed = [&](const QString& sortSql, int direction, const QString& column) {
            MainState s;
            s.selectionMode = 1;
            s.sortDirection = direction;
            QStringList names;
            QSqlQuery q = t->query(MainTableQuery::build(s, sortSql, t->dialect()));
            while (q.next())
                names << q.value(column).toString();
            return names;
        };
        // The descending result can be the exact reverse because no two names compare as equal.
        QStringList descending = InRussianOrder;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(listed(u"ClientName"_s, 1, u"ClientName"_s), InRussianOrder);
        QCOMPARE(listed(u"ClientName"_s, 2, u"ClientName"_s), descending);
        // A text column of the order itself, and columns that are no text, which get no collation.
        QCOMPARE(listed(u"MainTable.Model"_s, 1, u"Model"_s), InRussianOrder);
        // The dates are all equal, so the row order is open and only the number of rows is
        // checked.
        QCOMPARE(listed(u"MainTable.GetDate"_s, 1, u"ClientName"_s).size(), InRussianOrder.size());
        // Ids follow the order of insertion, which is the shuffled one.
        QCOMPARE(listed(u"MainTable.Id"_s, 1, u"ClientName"_s), shuffled(InRussianOrder));
        // The grid's narrow query sorts the same.
        MainState s;
        s.selectionMode = 1;
        QStringList grid;
        QSqlQuery q =
            t->query(MainTableQuery::buildForGrid(s, u"ClientName"_s, t->dialect(), {u"ClientName"_s}));
        // An id that is not in the map yields an empty name, which makes the comparison below
        // fail.
        while (q.next())
            grid << clientOf.value(q.value(u"Id"_s).toLongLong());
        QCOMPARE(grid, InRussianOrder);
    }

    void filterTreeListsInRussianOrder_data() { addEngines(); }
    void filterTreeListsInRussianOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        for (const QString& name : shuffled(InRussianOrder)) {
            t->append(u"Types"_s, {name});
            t->append(u"Firms"_s, {1, name});
            // All masters share the first name and patronymic, so the surname alone decides their
            // order.
            t->append(u"Users"_s, {name, u"Иван"_s, u"Петрович"_s, QString(), QString(), 1, 0.0});
        }
        // Loaded after the rows are in place, so one selection covers types, firms and masters.
        const FilterSelection s = FilterSelection::load(t.db());
        for (FilterSelection::Branch branch : {FilterSelection::Types, FilterSelection::Firms}) {
            QStringList names;
            for (const FilterItem& item : s.branch(branch).items)
                names << item.text;
            QCOMPARE(names, InRussianOrder);
        }
        QStringList masters;
        // Removes the five characters of the initials, turning "Абрамов И.П." back into "Абрамов".
        for (const FilterItem& item : s.branch(FilterSelection::Masters).items)
            masters << item.text.chopped(5); // " И.П."
        QCOMPARE(masters, InRussianOrder);
    }
};

KORVEL_TEST_MAIN(CollationTest)
#include "CollationTest.moc"
