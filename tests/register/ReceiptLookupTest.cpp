/*
 * Checks how ReceiptLookup::find turns the text typed for a receipt number into an outcome, an
 * order key and the list mode, month and year where that order shows. One test fills a database
 * with orders in different states, gives six of them receipt numbers that differ from their own
 * keys, and runs a table of typed texts against it. The table covers found, hidden and unknown
 * orders as well as empty, malformed and overlong input. The messages for the desk are checked
 * last, on the same data.
 */
#include "register/ReceiptLookup.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainState.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDate>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;
using Outcome = ReceiptLookup::Outcome;

namespace {

// Adds an order that differs from the others only in status, intake date and two flags, and
// returns its key. No receipt number is set here; the test writes those later, once the keys are
// known.
qint64 addOrder(Database& db, int status, QDate intake, bool warrantyCase = false, bool erased = false)
{
    return db.append(u"MainTable"_s, OrderRow()
                                         .status(status)
                                         .getDate(intake)
                                         .model(u"KV"_s)
                                         .number(QVariant())
                                         .complection(QVariant())
                                         .diagnose(QVariant())
                                         .attention2(warrantyCase)
                                         .erased(erased)
                                         .values());
}

} // namespace

class ReceiptLookupTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs the whole scenario once per engine.
    void numbersFindTheirModeAndPeriod_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }

    // Every order, found by the number on its receipt, shows in the mode its status names, the bin before
    // all, in the month and year of its intake; one returned under guarantee shows nowhere and is told.
    void numbersFindTheirModeAndPeriod()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        Database& db = t.db();
        const qint64 inRepair = addOrder(db, 1, QDate(2026, 12, 3));
        const qint64 archived = addOrder(db, 4, QDate(2019, 2, 28));
        // Has status 2 and is erased: the expected ModeBin shows that the erased mark outranks the
        // status.
        const qint64 binned = addOrder(db, 2, QDate(2025, 7, 1), false, true);
        const qint64 underWarranty = addOrder(db, 3, QDate(2026, 1, 31));
        // Same status and date as the order before it, with the warranty flag as the sole
        // difference, so the Hidden outcome can only come from that flag.
        const qint64 returned = addOrder(db, 3, QDate(2026, 1, 31), true);
        // The flag alone hides nothing: with status 1 the order is still found in ModeInRepair.
        const qint64 warrantyRepair = addOrder(db, 1, QDate(2026, 1, 31), true);
        const qint64 withoutNumber = addOrder(db, 1, QDate(2026, 12, 3));
        // Each receipt carries the key of the next order: a lookup by key finds the wrong one.
        const qint64 numbered[] = {inRepair, archived, binned, underWarranty, returned, warrantyRepair};
        // Maps an order to the key of its successor, wrapping at the end: inRepair gets the key of
        // archived, and warrantyRepair, at index 5, gets numbered[6 % 6], the key of inRepair. The
        // id must be one of the six in numbered.
        const auto numberOf = [&](qint64 id) {
            const auto at = std::find(std::cbegin(numbered), std::cend(numbered), id) - std::cbegin(numbered);
            return numbered[(at + 1) % std::size(numbered)];
        };
        // Runs before the lookups, and as a second step, because a number can be the key of an
        // order inserted later.
        for (const qint64 id : numbered)
            db.exec(u"UPDATE MainTable SET DocNum = ? WHERE Id = ?"_s, {numberOf(id), id});

        // One typed text with the full expected result. Mode, month and year stay 0 unless the
        // order is found, while a hidden order still reports its id.
        struct Case
        {
            QString typed;
            Outcome outcome;
            qint64 id;
            int mode, month, year;
        };
        // Blanks and line ends around the number and leading zeros are ignored, but a blank inside
        // it is not. The key of withoutNumber is typed as if it were a receipt number and must
        // stay unknown. 2147483647, the largest signed 32-bit value, is still looked up; one more
        // is TooLong, and so are thirty digits, which would not fit 64 bits either.
        const Case cases[] = {
            {QString::number(numberOf(inRepair)), Outcome::Found, inRepair, ModeInRepair, 12, 2026},
            {u"  %1\r\n"_s.arg(numberOf(archived)), Outcome::Found, archived, ModeArchive, 2, 2019},
            {u"000%1"_s.arg(numberOf(binned)), Outcome::Found, binned, ModeBin, 7, 2025},
            {QString::number(numberOf(underWarranty)), Outcome::Found, underWarranty, ModeWarranty, 1, 2026},
            {QString::number(numberOf(warrantyRepair)), Outcome::Found, warrantyRepair, ModeInRepair, 1,
             2026},
            {QString::number(numberOf(returned)), Outcome::Hidden, returned, 0, 0, 0},
            {QString::number(withoutNumber), Outcome::Unknown, 0, 0, 0, 0},
            {u"999999"_s, Outcome::Unknown, 0, 0, 0, 0},
            {u""_s, Outcome::Empty, 0, 0, 0, 0},
            {u"   "_s, Outcome::Empty, 0, 0, 0, 0},
            {u"12a"_s, Outcome::NotANumber, 0, 0, 0, 0},
            {u"-5"_s, Outcome::NotANumber, 0, 0, 0, 0},
            {u"1 2"_s, Outcome::NotANumber, 0, 0, 0, 0},
            {u"٣"_s, Outcome::NotANumber, 0, 0, 0, 0}, // a digit, but not one a receipt carries
            {u"2147483647"_s, Outcome::Unknown, 0, 0, 0, 0},
            {u"2147483648"_s, Outcome::TooLong, 0, 0, 0, 0},
            {u"123456789012345678901234567890"_s, Outcome::TooLong, 0, 0, 0, 0},
        };
        for (const Case& c : cases) {
            const ReceiptLookup r = ReceiptLookup::find(db, c.typed);
            // Kept in a variable because QVERIFY2 takes a plain char pointer, which must stay
            // valid for each check below; it names the typed text on failure.
            const QByteArray what = c.typed.toUtf8();
            QVERIFY2(r.outcome == c.outcome, what.constData());
            QVERIFY2(r.id == c.id, what.constData());
            QVERIFY2(r.mode == c.mode && r.month == c.month && r.year == c.year, what.constData());
            // Only an order that cannot be shown, or input that is wrong, has something to say.
            QVERIFY2(r.message.isEmpty() == (c.outcome == Outcome::Found || c.outcome == Outcome::Empty),
                     what.constData());
        }
        // Unknown numbers are repeated in the message, so the desk can compare them with the
        // paper.
        QCOMPARE(ReceiptLookup::find(db, u"999999"_s).message,
                 u"Заказ с номером квитанции 999999 не найден!"_s);
        // The desk is told the number on its paper, not the order's key.
        QCOMPARE(ReceiptLookup::find(db, QString::number(numberOf(returned))).message,
                 u"Аппарат по квитанции %1 возвращен на гарантийный ремонт и в списке \"по гарантии\" "
                 u"не показывается."_s.arg(numberOf(returned)));
    }
};

// Expands to the program's entry point for this one test class.
KORVEL_TEST_MAIN(ReceiptLookupTest)
#include "ReceiptLookupTest.moc"
