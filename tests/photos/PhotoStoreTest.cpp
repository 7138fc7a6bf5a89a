// The photos of an order in the register, on both engines: the bytes come back as written,
// the list keeps intake before repair before issue, the per-order limit holds, the totals
// add up; an order in the bin keeps its photos and an order deleted for good takes them.

#include "photos/PhotoStore.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/operations/OrderOperations.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// The picture is half as high as it is wide, so 1200 gives 1200 by 600. Different widths or
// colours give pictures whose bytes can be told apart.
ImportedPhoto photo(int width, QColor colour = Qt::green)
{
    QImage image(width, width / 2, QImage::Format_RGB32);
    image.fill(colour);
    return PhotoImport::fromImage(image);
}

// Declares the column that the tests fetch with QFETCH and adds one row per engine, so each test
// using it runs once on every engine offered.
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

} // namespace

// Tests that touch the database create their own, so counts and totals start from nothing and
// don't depend on which test ran before.
class PhotoStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void photosComeBackAsWritten_data() { addEngines(); }
    void photosComeBackAsWritten()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const qint64 order = t->append(u"MainTable"_s, OrderRow().model(u"KV-1"_s).values());
        const qint64 other = t->append(u"MainTable"_s, OrderRow().model(u"KV-2"_s).values());
        PhotoStore store(t.db());
        const ImportedPhoto big = photo(1200, Qt::red);
        const ImportedPhoto small = photo(300);
        // Bytes of every value, zero included, must survive BLOB and bytea alike.
        QVERIFY(big.picture.contains('\0'));
        const QDateTime when(QDate(2026, 12, 31), QTime(18, 5, 30));
        // The photos are added out of their listed order, issue first, so a list sorted merely by
        // id or by time of writing would fail the comparison below.
        const qint64 atIssue = store.add(order, PhotoKind::Issue, small, 12, when);
        const qint64 atIntake = store.add(order, PhotoKind::Intake, big, 12, when.addSecs(-3600));
        const qint64 atRepair = store.add(order, PhotoKind::Repair, small, 12, when);
        // This one is both taken later and written later than the first intake photo, so it must
        // come second within its kind.
        const qint64 secondAtIntake = store.add(order, PhotoKind::Intake, small, 12, when);
        store.add(other, PhotoKind::Intake, small, 12, when);

        const QList<PhotoEntry> list = store.list(order);
        QList<qint64> ids;
        for (const PhotoEntry& e : list)
            ids << e.id;
        QCOMPARE(ids, (QList<qint64>{atIntake, secondAtIntake, atRepair, atIssue}));
        QCOMPARE(list.first().kind, PhotoKind::Intake);
        QCOMPARE(list.first().taken, when.addSecs(-3600));
        QCOMPARE(list.first().thumbnail, big.thumbnail);
        QCOMPARE(list.last().kind, PhotoKind::Issue);
        QCOMPARE(store.picture(atIntake), big.picture);
        // The last argument is an upper bound: one gives the earliest intake photo alone, while
        // five gives the two there are.
        QCOMPARE(store.pictures(order, PhotoKind::Intake, 1), QList<QByteArray>{big.picture});
        QCOMPARE(store.pictures(order, PhotoKind::Intake, 5),
                 (QList<QByteArray>{big.picture, small.picture}));
        QCOMPARE(store.count(order), 4);
        QCOMPARE(store.count(other), 1);

        // Totals cover the whole register: four photos of one order and one of the other. Bytes
        // count thumbnails as well as pictures, here one big photo and four small ones.
        const PhotoStore::Totals totals = PhotoStore::totals(t.db());
        QCOMPARE(totals.photos, 5);
        QCOMPARE(totals.orders, 2);
        QCOMPARE(totals.bytes, big.picture.size() + big.thumbnail.size() +
                                   4 * (small.picture.size() + small.thumbnail.size()));

        store.remove(atRepair);
        QCOMPARE(store.count(order), 3);
        // Asking for a photo that is gone gives an empty array and no exception.
        QVERIFY(store.picture(atRepair).isEmpty());
        store.removeAllOf(order);
        QCOMPARE(store.count(order), 0);
        QCOMPARE(store.count(other), 1);
    }

    // The limit counts every kind; a refused photo leaves nothing behind, another desk sees
    // the same count.
    void theLimitPerOrderHolds_data() { addEngines(); }
    void theLimitPerOrderHolds()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const qint64 order = t->append(u"MainTable"_s, OrderRow().values());
        PhotoStore store(t.db());
        const ImportedPhoto p = photo(200);
        // The limit is an argument of each add() call, not something the store remembers. Two
        // photos of different kinds fill a limit of two, so the third is refused whatever its
        // kind.
        store.add(order, PhotoKind::Intake, p, 2);
        store.add(order, PhotoKind::Repair, p, 2);
        try {
            store.add(order, PhotoKind::Issue, p, 2);
            QFAIL("a third photo was taken");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), u"К заказу можно приложить не больше 2 снимков."_s);
        }
        // A store over a second connection refuses as well, so the limit must be checked against
        // the rows in the database and not against a counter kept in one object.
        const auto desk = t.secondDesk();
        QCOMPARE(PhotoStore(*desk).count(order), 2);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, PhotoStore(*desk).add(order, PhotoKind::Issue, p, 2));
        // A refused picture never reaches the table.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 store.add(order, PhotoKind::Issue, PhotoImport::fromImage(QImage()), 10));
        // The limit of 10 left room, so the refusal came from the empty image itself, and the
        // count is unchanged.
        QCOMPARE(store.count(order), 2);
    }

    void theBinKeepsPhotosAndFinalDeletionRemovesThem_data() { addEngines(); }
    void theBinKeepsPhotosAndFinalDeletionRemovesThem()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        OrderOperations ops(t.db());
        PhotoStore store(t.db());
        const ImportedPhoto p = photo(200);
        // The three orders meet different ends: the first is deleted for good, the second goes
        // when the bin is emptied, and the third is restored.
        QList<qint64> orders;
        for (int i = 0; i < 3; ++i) {
            orders << t->append(u"MainTable"_s, OrderRow().docNum(i + 1).values());
            store.add(orders.last(), PhotoKind::Intake, p, 12);
            store.add(orders.last(), PhotoKind::Repair, p, 12);
        }
        for (qint64 o : orders)
            QVERIFY(ops.deleteToBin(ops.readState(o), 100));
        for (qint64 o : orders)
            QCOMPARE(store.count(o), 2);

        // The state is read again before every operation, because the move to the bin has changed
        // the order since the last reading.
        QVERIFY(ops.restoreFromBin(ops.readState(orders[2])));
        QCOMPARE(store.count(orders[2]), 2);

        QVERIFY(ops.deleteForGood(ops.readState(orders[0])));
        QCOMPARE(store.count(orders[0]), 0);
        QCOMPARE(store.count(orders[1]), 2);
        // The bin's queue let go at its head, and emptied.
        ops.emptyBin();
        // Emptying takes the photos of the order still in the bin and leaves those of the restored
        // one. The total of two shows that no photo rows remain for the deleted orders.
        QCOMPARE(store.count(orders[1]), 0);
        QCOMPARE(store.count(orders[2]), 2);
        QCOMPARE(PhotoStore::totals(t.db()).photos, 2);
    }

    void sizesReadInTheDesksForm_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Units step by 1024, so 1023 is still shown in bytes, without a decimal.
        QTest::newRow("none") << qint64(0) << u"0 байт"_s;
        QTest::newRow("under a kilobyte") << qint64(1023) << u"1023 байт"_s;
        // 1536 / 1024 = 1.5, written with a decimal comma.
        QTest::newRow("kilobytes") << qint64(1536) << u"1,5 КБ"_s;
        // 3355443 / 1048576 is a hair under 3.2, so the result must be rounded to one decimal, not
        // cut to 3,1.
        QTest::newRow("megabytes") << qint64(3355443) << u"3,2 МБ"_s;
        QTest::newRow("gigabytes") << qint64(1181116006) << u"1,1 ГБ"_s;
        // Gigabytes are the largest unit: 2^41 / 2^30 = 2048, with a no-break space between the
        // thousands so the number can't be split across lines.
        QTest::newRow("terabytes stay gigabytes") << (qint64(2) << 40) << u"2\u00A0048,0 ГБ"_s;
    }
    void sizesReadInTheDesksForm()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(PhotoStore::sizeText(bytes), text);
    }
};

KORVEL_TEST_MAIN(PhotoStoreTest)
#include "PhotoStoreTest.moc"
