/*
 * Exercises the firm, type, client and staff books on a database and checks both what they return
 * and what the tables hold afterwards. Each test gets its engine name from the row made by its
 * _data partner and opens its own TestDatabase with it. Rows are mostly added through the books,
 * while raw SQL reads back or plants what the books would not show or write. Setting a price and
 * updating a client or a master take the result of a watch call made just before, passed along
 * with the new data. The class has no fields, so the tests hand nothing to each other.
 */
#include "core/Exception.h"
#include "reference/ClientsBook.h"
#include "reference/FirmsBook.h"
#include "reference/StaffBook.h"
#include "reference/TypesBook.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::addOrder;
using korvel::test::TestDatabase;

namespace {

// Reads one number straight from the tables, so a check does not depend on the book being tested.
// toInt() gives 0 for a value it cannot convert, so pass queries that yield a number, such as
// COUNT(*).
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Keeps the order and the repeated names, so one comparison checks filter, sorting and number of
// rows together.
QStringList names(const QList<ClientRow>& rows)
{
    QStringList result;
    for (const ClientRow& r : rows)
        result << r.data.name;
    return result;
}

} // namespace

// Qt Test runs the private slots in turn. For a slot with a partner ending in _data it calls the
// partner first, then the slot once for each data row, here once per engine.
class BooksTest : public QObject
{
    Q_OBJECT

private slots:
    void firmNamesAreUniqueOverTheBook_data() { test::addEngineColumn(); }
    // A firm name may occur once in the whole book, not once per category. Refused names come back
    // as an empty optional, not as an exception.
    void firmNamesAreUniqueOverTheBook()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        FirmsBook book(t.db());
        const std::optional<qint64> video = book.addCategory(u"Видеотехника"_s);
        const std::optional<qint64> audio = book.addCategory(u"Аудиотехника"_s);
        QVERIFY(video && audio);
        QVERIFY(!book.addCategory(u"Видеотехника"_s));
        QVERIFY(book.addCategory(u"видеотехника"_s)); // exact names only

        const std::optional<qint64> sony = book.addFirm(*video, u"Sony"_s);
        QVERIFY(sony);
        QVERIFY(book.addFirm(*video, u"Akai"_s));
        QVERIFY(!book.addFirm(*audio, u"Sony"_s)); // taken in another category
        QVERIFY(book.addFirm(*audio, u"Рубин"_s));

        // The lower-case category counts as a separate one, which makes three. They come in the
        // order of adding, since by name "Аудиотехника" would be first. The refused second Sony
        // adds nothing, so the firm counts are 2, 1 and 0.
        const QList<CategoryRow> categories = book.categories();
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories.at(0).name, u"Видеотехника"_s);
        QCOMPARE(categories.at(0).firmCount, 2);
        QCOMPARE(categories.at(1).firmCount, 1);
        QCOMPARE(categories.at(2).firmCount, 0);

        // Two orders for Sony, the second one lying in the bin. Both must be counted, hence
        // orderCount 2 below.
        addOrder(t.db(), test::Order().firm(*sony));
        addOrder(t.db(), test::Order().firm(*sony).status(4).inBin());
        // Firms, unlike categories, are sorted by name: Akai was added after Sony and still comes
        // first.
        const QList<FirmRow> firms = book.firms(*video);
        QCOMPARE(firms.size(), 2);
        QCOMPARE(firms.at(0).name, u"Akai"_s);
        QCOMPARE(firms.at(0).orderCount, 0);
        QCOMPARE(firms.at(1).name, u"Sony"_s);
        QCOMPARE(firms.at(1).orderCount, 2);

        // Sony joins "Рубин" in the audio category, which makes two firms there and leaves Akai
        // alone in video.
        book.moveFirm(*sony, *audio);
        QCOMPARE(book.firms(*audio).size(), 2);
        QCOMPARE(book.categories().at(0).firmCount, 1);
    }

    void quickSearchFindsAFirmByItsBeginning_data() { test::addEngineColumn(); }
    void quickSearchFindsAFirmByItsBeginning()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        FirmsBook book(t.db());
        const qint64 a = *book.addCategory(u"А"_s);
        const qint64 b = *book.addCategory(u"Б"_s);
        book.addFirm(a, u"Samsung"_s);
        // The id is kept to tell this firm from the next one, which has the same letters around a
        // percent sign.
        const qint64 rubin = *book.addFirm(b, u"Рубин"_s);
        book.addFirm(b, u"Ру%бин"_s);

        // Mixed case on purpose: the search must ignore case for Cyrillic letters too. "Ру%бин"
        // does not begin with "руб", so just one firm can match.
        const std::optional<FirmRow> found = book.firstFirmStartingWith(u"рУб"_s);
        QVERIFY(found);
        QCOMPARE(found->id, rubin);
        QCOMPARE(found->category, b);
        // Taken as a pattern, "Ру%" would also fit "Рубин", which was added earlier. Getting the
        // other firm shows that the sign is compared as a plain character.
        QCOMPARE(book.firstFirmStartingWith(u"Ру%"_s)->name, u"Ру%бин"_s); // no wildcards
        // As a pattern the underscore would stand for one character and fit both firms of this
        // category.
        QVERIFY(!book.firstFirmStartingWith(u"Ру_"_s));
        QVERIFY(!book.firstFirmStartingWith(u"Xerox"_s));
        // Empty text finds nothing, although by plain logic every name begins with it.
        QVERIFY(!book.firstFirmStartingWith(QString()));
    }

    void deletingACategoryTakesItsFirmsAndPrices_data() { test::addEngineColumn(); }
    void deletingACategoryTakesItsFirmsAndPrices()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        FirmsBook firms(t.db());
        TypesBook types(t.db());
        const qint64 video = *firms.addCategory(u"Видеотехника"_s);
        const qint64 audio = *firms.addCategory(u"Аудиотехника"_s);
        const qint64 sony = *firms.addFirm(video, u"Sony"_s);
        const qint64 akai = *firms.addFirm(video, u"Akai"_s);
        firms.addFirm(audio, u"Рубин"_s);
        const qint64 tv = *types.addType(u"Телевизор"_s);
        const qint64 vcr = *types.addType(u"Видеомагнитофон"_s);
        // Two prices belong to the video category and one to audio. The last one must outlive the
        // deletion, and sharing the type "Телевизор" with a deleted price shows that prices go by
        // category and not by type.
        types.setPrice(types.watchPrice(tv, video), tv, video, u"500"_s);
        types.setPrice(types.watchPrice(vcr, video), vcr, video, u"350,5"_s);
        types.setPrice(types.watchPrice(tv, audio), tv, audio, u"200"_s);

        // One firm in use, even only from the bin, keeps the whole category.
        const qint64 order = addOrder(t.db(), test::Order().firm(akai).status(2).inBin());
        // The order refers to Akai alone, so Sony is free by itself, yet their common category
        // counts as in use.
        QVERIFY(firms.categoryHasFirmInUse(video));
        QVERIFY(firms.firmInUse(akai));
        QVERIFY(!firms.firmInUse(sony));
        QVERIFY(!firms.categoryHasFirmInUse(audio));

        // Being in the bin does not release the firm, so the order row has to leave the table
        // before the category becomes free.
        t->exec(u"DELETE FROM MainTable WHERE Id = %1"_s.arg(order));
        QVERIFY(!firms.categoryHasFirmInUse(video));
        firms.deleteCategory(video);
        // The tables are counted directly, because rows left behind under a deleted category would
        // not show in a list made by category. One category and the firm "Рубин" remain.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Categories"_s), 1);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Firms WHERE Category = %1"_s.arg(video)), 0);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Firms"_s), 1);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Prices WHERE CategoryId = %1"_s.arg(video)), 0);
        // The price 200 is kept as 20000 kopecks, 100 to the ruble, and is unchanged by the
        // deletion next to it.
        QCOMPARE(types.price(tv, audio), std::optional<Money>(Money::fromKopecks(20000)));

        // Deletes a single firm by the id found through its first letters. It was the last one, so
        // the table ends up empty.
        firms.deleteFirm(firms.firstFirmStartingWith(u"Руб"_s)->id);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Firms"_s), 0);
    }

    void pricesAreSetChangedAndCleared_data() { test::addEngineColumn(); }
    void pricesAreSetChangedAndCleared()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        TypesBook book(t.db());
        // The category is written straight into the table, as this test needs just its id for the
        // prices.
        const qint64 cat = t->append(u"Categories"_s, {u"Импорт"_s});
        const qint64 tv = *book.addType(u"Телевизор"_s);
        QVERIFY(!book.addType(u"Телевизор"_s));

        // A price that was not set is nullopt, which callers must keep apart from a price of zero.
        QCOMPARE(book.price(tv, cat), std::nullopt);
        // The text uses a decimal comma: "1500,5" is 1500 rubles and 50 kopecks, or 150050
        // kopecks.
        book.setPrice(book.watchPrice(tv, cat), tv, cat, u"1500,5"_s);
        QCOMPARE(book.price(tv, cat), std::optional<Money>(Money::fromKopecks(150050)));
        book.setPrice(book.watchPrice(tv, cat), tv, cat, u"1200"_s);
        QCOMPARE(book.price(tv, cat), std::optional<Money>(Money::fromKopecks(120000)));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Prices"_s), 1); // updated, not added

        // Text that is not a number throws and must leave the stored price alone, so the 1200 set
        // before is still read afterwards.
        QVERIFY_THROWS_EXCEPTION(Exception, book.setPrice(book.watchPrice(tv, cat), tv, cat, u"дорого"_s));
        QCOMPARE(book.price(tv, cat), std::optional<Money>(Money::fromKopecks(120000)));

        book.setPrice(book.watchPrice(tv, cat), tv, cat, u"0,0"_s); // zero written another way is a price
        QCOMPARE(book.price(tv, cat), std::optional<Money>(Money::fromKopecks(0)));
        book.setPrice(book.watchPrice(tv, cat), tv, cat, u"0"_s); // the text "0" removes it
        QCOMPARE(book.price(tv, cat), std::nullopt);
        // Clearing deletes the row itself and does not leave one behind with an empty price.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Prices"_s), 0);
        book.setPrice(book.watchPrice(tv, cat), tv, cat, u"0"_s); // and clearing twice is harmless
    }

    void typesAreRenamedByNameAndDeletedWithTheirPrices_data() { test::addEngineColumn(); }
    void typesAreRenamedByNameAndDeletedWithTheirPrices()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        TypesBook book(t.db());
        const qint64 c1 = t->append(u"Categories"_s, {u"Импорт"_s});
        const qint64 c2 = t->append(u"Categories"_s, {u"Отечественные"_s});
        const qint64 tv = *book.addType(u"Телевизор"_s);
        const qint64 radio = *book.addType(u"Радиоприемник"_s);
        book.setPrice(book.watchPrice(tv, c1), tv, c1, u"100"_s);
        book.setPrice(book.watchPrice(tv, c2), tv, c2, u"80"_s);
        book.setPrice(book.watchPrice(radio, c2), radio, c2, u"40"_s);

        // The key is the pair of type and category, in that order. Pairs without a price are
        // absent from the result, so use contains() to ask: value() would give a default Money for
        // them.
        const auto prices = book.prices();
        QCOMPARE(prices.size(), 3);
        QCOMPARE(prices.value({tv, c2}), Money::fromKopecks(8000));
        QCOMPARE(prices.value({radio, c2}), Money::fromKopecks(4000));
        QVERIFY(!prices.contains({radio, c1}));

        // The caller passes the name it last saw along with the new one. The rename goes through
        // only while the stored name still matches, which guards against overwriting somebody
        // else's change.
        book.renameType(tv, u"Телевизор"_s, u"Телевизор ЖК"_s);
        // A name the list no longer shows is not written over.
        QVERIFY_THROWS_EXCEPTION(RowChanged, book.renameType(radio, u"Нет такого"_s, u"Что-то"_s));
        // Types keep their order of adding: by name "Радиоприемник" would come before "Телевизор
        // ЖК". The failed rename has changed nothing and added no type.
        QCOMPARE(book.types().at(0).name, u"Телевизор ЖК"_s);
        QCOMPARE(book.types().size(), 2);

        addOrder(t.db(), test::Order().type(radio).status(3));
        QVERIFY(book.typeInUse(radio));
        QVERIFY(!book.typeInUse(tv));
        // Two of the three prices belong to this type and go with it. The one for the other type
        // stays.
        book.deleteType(tv);
        QCOMPARE(book.types().size(), 1);
        QCOMPARE(book.prices().size(), 1);
        QVERIFY(book.prices().contains({radio, c2}));
    }

    void clientsListFiltersAndSorts_data() { test::addEngineColumn(); }
    void clientsListFiltersAndSorts()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        ClientsBook book(t.db());
        // Names, addresses and marks are chosen so that sorting by name and by address gives
        // different orders, and one name starts with a small letter to test the prefix.
        book.addClient({u"Иванов И.И."_s, u"Лесная 1"_s, u"111"_s, QString(), ClientMark::None});
        book.addClient({u"Ивашкин П.П."_s, u"Абрикосовая 5"_s, QString(), u"222"_s, ClientMark::Black});
        book.addClient({u"Петров А.А."_s, u"Школьная 3"_s, QString(), QString(), ClientMark::White});
        book.addClient({u"иволгин С.С."_s, u"Береговая 2"_s, QString(), QString(), ClientMark::White});
        book.addClient({u"Иванов И.И."_s, u"Заречная 7"_s, QString(), QString(), ClientMark::None});

        // Two clients may share a name; the prefix ignores letter case.
        QCOMPARE(book.list(QString(), ClientFilter::All, 0, 1).size(), 5);
        QCOMPARE(names(book.list(u"ИВО"_s, ClientFilter::All, 0, 1)), QStringList({u"иволгин С.С."_s}));
        // The third argument picks the sort column, 0 for name and 1 for address. The fourth is
        // the direction, where 1 is ascending and 2 descending, so "Ивашкин" comes before "Иванов"
        // here.
        QCOMPARE(names(book.list(u"Ива"_s, ClientFilter::All, 0, 2)),
                 QStringList({u"Ивашкин П.П."_s, u"Иванов И.И."_s, u"Иванов И.И."_s}));
        // The addresses run Абрикосовая, Береговая, Заречная, Лесная. The two clients with the
        // same name are therefore ordered by Заречная and Лесная, which names() cannot show.
        QCOMPARE(names(book.list(u"Ив"_s, ClientFilter::All, 1, 1)), // by address
                 QStringList({u"Ивашкин П.П."_s, u"иволгин С.С."_s, u"Иванов И.И."_s, u"Иванов И.И."_s}));
        QCOMPARE(names(book.list(QString(), ClientFilter::BlackList, 0, 1)),
                 QStringList({u"Ивашкин П.П."_s}));
        // Prefix and filter must both hold: "Петров" is white-listed too but does not begin with
        // "И".
        QCOMPARE(names(book.list(u"И"_s, ClientFilter::WhiteList, 0, 1)), QStringList({u"иволгин С.С."_s}));
        // The quote and the dashes have a meaning in SQL. Here they must be compared as ordinary
        // characters, giving an empty list and no error.
        QCOMPARE(book.list(u"Ива'--"_s, ClientFilter::All, 0, 1).size(), 0);
    }

    void marksAreWrittenAsAPair_data() { test::addEngineColumn(); }
    void marksAreWrittenAsAPair()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        ClientsBook book(t.db());
        const qint64 id = book.addClient({u"Сидоров"_s, u"Речная 4"_s, u"1"_s, u"2"_s, ClientMark::None});
        // Reads both flags from the table on each call, since client() folds them into one mark
        // and would hide a wrong pair. The query stands before its first row until next() is
        // called.
        const auto pair = [&] {
            QSqlQuery q = t->query(u"SELECT TooBad, TooGood FROM Clients WHERE Id = %1"_s.arg(id));
            q.next();
            return std::pair{q.value(0).toBool(), q.value(1).toBool()};
        };
        QCOMPARE(pair(), std::pair(false, false));
        QVERIFY(PutClientOnBlackList(t.db(), id));
        QCOMPARE(pair(), std::pair(true, false));
        // Moving from one list to the other must also clear the old flag, or the pair would become
        // (true, true).
        QVERIFY(PutClientOnWhiteList(t.db(), id));
        QCOMPARE(pair(), std::pair(false, true));
        QVERIFY(ClearClientMarks(t.db(), id));
        QCOMPARE(pair(), std::pair(false, false));
        QVERIFY(!PutClientOnBlackList(t.db(), id + 100)); // no such client
        // The call for the unknown id returned false and also must not have marked the existing
        // client.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Clients WHERE TooBad = true"_s), 0);

        // Both set (an old row) reads as white-listed.
        t->exec(u"UPDATE Clients SET TooBad = true, TooGood = true WHERE Id = %1"_s.arg(id));
        QCOMPARE(book.client(id)->mark, ClientMark::White);

        // An update replaces the whole record: the second phone was "2" and becomes empty. It also
        // writes both flags, turning the pair (true, true) planted above into (true, false).
        book.updateClient(book.watch(id),
                          {u"Сидоров С."_s, u"Новая 1"_s, u"3"_s, QString(), ClientMark::Black});
        const ClientData data = *book.client(id);
        QCOMPARE(data.name, u"Сидоров С."_s);
        QCOMPARE(data.address, u"Новая 1"_s);
        QCOMPARE(data.phoneH, u"3"_s);
        QCOMPARE(data.phoneW, QString());
        QCOMPARE(data.mark, ClientMark::Black);
        QCOMPARE(pair(), std::pair(true, false));

        QVERIFY(!book.inUse(id));
        // An order in the bin still counts as use, just as it does for firms.
        addOrder(t.db(), test::Order().client(id).status(4).inBin());
        QVERIFY(book.inUse(id));
    }

    void staffListIsOrderedByFullName_data() { test::addEngineColumn(); }
    void staffListIsOrderedByFullName()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        StaffBook book(t.db());
        const qint64 petrov =
            book.addMaster({u"Петров"_s, u"Петр"_s, u"Петрович"_s, u"Лесная 1"_s, u"123"_s, 2, 35});
        const qint64 abramov =
            book.addMaster({u"Абрамов"_s, u"Олег"_s, QString(), QString(), QString(), 1, 1500.5});
        // Written with SQL to get a row with no first name or patronymic given.
        t->exec(u"INSERT INTO Users (LastName, CashType, CashValue) VALUES ('Ветров', 1, 0)"_s);

        const QList<MasterRow> rows = book.list();
        // Sorted by name and not by adding, as "Петров" was added first and comes last.
        QCOMPARE(rows.size(), 3);
        // The full name is three parts joined by two spaces, and the spaces stay when a part is
        // missing. One missing part leaves one space at the end, two leave two.
        QCOMPARE(rows.at(0).name, u"Абрамов Олег "_s);
        QCOMPARE(rows.at(0).id, abramov);
        QCOMPARE(rows.at(1).name, u"Ветров  "_s); // missing names still give a line
        QCOMPARE(rows.at(2).name, u"Петров Петр Петрович"_s);
        QCOMPARE(rows.at(2).data.phone, u"123"_s);
        QCOMPARE(rows.at(2).data.address, u"Лесная 1"_s);
        QCOMPARE(rows.at(2).data.cashType, 2);
        QCOMPARE(rows.at(2).data.cashValue, 35.0);
        QCOMPARE(book.master(abramov)->cashValue, 1500.5);

        book.updateMaster(book.watch(petrov),
                          {u"Петров"_s, u"Павел"_s, u"Петрович"_s, u"Лесная 2"_s, u"321"_s, 3, 10});
        const MasterData changed = *book.master(petrov);
        QCOMPARE(changed.firstName, u"Павел"_s);
        QCOMPARE(changed.cashType, 3);
        QCOMPARE(changed.cashValue, 10.0);

        // Puts "Петров" in use through an order in the bin, while "Абрамов" has none and can be
        // deleted, leaving two of the three lines.
        addOrder(t.db(), test::Order().master(petrov).status(1).inBin());
        QVERIFY(book.inUse(petrov));
        QVERIFY(!book.inUse(abramov));
        book.deleteMaster(abramov);
        QCOMPARE(book.list().size(), 2);
    }
};

// The include after this line brings in the code moc generates for the class. It is needed because
// a Q_OBJECT class defined in a .cpp file has no header through which that code would be built.
KORVEL_TEST_MAIN(BooksTest)
#include "BooksTest.moc"
