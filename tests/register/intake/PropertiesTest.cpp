/*
 * Checks how one order is read, shown and saved through OrderProperties and PropertiesDialog,
 * against real test databases. An Order builds the register with one order and the repair and
 * issue rows its status calls for, and a Dialog opens the properties dialog on it and records what
 * its callbacks receive. A test then edits through widgets or fills a PropertiesChanges, saves,
 * and reads the stored rows back to compare them. Messages the program shows are collected in
 * scripted(), which is shared between tests and so is emptied before each one. The data-driven
 * tests repeat the same steps per database engine, per account type or per order status.
 */
#include "core/Exception.h"
#include "data/OrderRow.h"
#include "data/RowGuard.h"
#include "photos/PhotoStore.h"
#include "photos/PhotoStrip.h"
#include "register/intake/OrderProperties.h"
#include "register/intake/PropertiesDialog.h"
#include "tests/register/intake/IntakeFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// Taken once at start-up, so the dates written to the rows and the texts expected from them are
// counted from the same day.
const QDate Today = QDate::currentDate();

// The fixture's register with one order described in full: under warranty, repaired with
// two parts, issued ten days ago with a warranty ending in two hundred days.
struct Order : IntakeFixture
{
    // The status decides which rows exist: 1 gives the order alone, 2 adds the repair and its two
    // parts, 3 and above add the issue row as well. With the default of 3 all of them are there.
    explicit Order(const QString& engine = u"sqlite"_s, int status = 3) : IntakeFixture(engine)
    {
        // This flag is what showsEverything expects to read as "в белом списке" in the client's
        // quality field.
        t->exec(u"UPDATE Clients SET TooGood = true WHERE Id = %1"_s.arg(ivanov));
        // The order goes in first because the repair, part and issue rows below carry its id as
        // their first value.
        id = t->append(u"MainTable"_s, OrderRow()
                                           .masterId(sidorov)
                                           .clientId(ivanov)
                                           .status(status)
                                           .getDate(QDate(2025, 3, 1))
                                           .type(tv)
                                           .firm(sony)
                                           .model(u"KV-2170"_s)
                                           .number(u"8012345"_s)
                                           .complection(u"пульт"_s)
                                           .diagnose(u"нет звука"_s)
                                           .attention1(true)
                                           .docNum(17)
                                           .memo(u"позвонить"_s)
                                           .values());
        if (status >= 2) {
            // Price and parts are chosen to show both number forms: 1500.5 must read "1500,5", and
            // the parts add up to 120 + 30.25 = 150.25.
            repaired = t->append(u"Repaired"_s, {id, QDate(2025, 3, 5), 1500.5, u"замена микросхемы"_s});
            t->append(u"Details"_s, {id, u"TDA2030"_s, 120.0});
            t->append(u"Details"_s, {id, u"Конденсатор"_s, 30.25});
        }
        // From issue to end is 210 days. Six calendar months are at most 184 days and seven at
        // least 212, so the span is six whole months whatever day the tests run, and "6 мес."
        // stays a stable expectation.
        if (status >= 3)
            sended = t->append(u"Sended"_s, {id, Today.addDays(-10), Today.addDays(200)});
    }

    // The id of the order row, which the dialog and OrderProperties are opened with.
    qint64 id = 0;
    // Stays 0 when the status is below 2, as no repair row is inserted; a test that reads the row
    // by this id needs status 2 or more.
    qint64 repaired = 0;
    // Stays 0 when the status is below 3, for the same reason.
    qint64 sended = 0;
};

// Sets just the two values these tests vary and leaves the rest of the state at its defaults.
// Account type 1 is one that may save, so a test has to ask for a refusal explicitly.
MainState mode(int selectionMode, int accountType = 1)
{
    MainState s;
    s.selectionMode = selectionMode;
    s.accountType = accountType;
    return s;
}

// Holds the dialog together with the lists its two callbacks append to. It works on the database
// and settings of the Order it is given, so that Order must be declared first and outlive it.
struct Dialog
{
    Dialog(Order& order, const MainState& state)
        : dialog(
              order.t.db(), order.settings, state, order.id, [this](int p) { progress << p; },
              [this](ReferenceList which) { opened << which; })
    {}

    // The default QWidget is enough for isEnabled() and for clicks; name the real class when its
    // own methods are needed.
    template <typename T = QWidget> T* get(const QString& name) { return child<T>(&dialog, name); }
    QString text(const QString& name) { return get<QLineEdit>(name)->text(); }
    QComboBox* combo(const QString& name) { return get<QComboBox>(name); }

    // Both lists must stay above the dialog member. Members are built in declaration order, and
    // the progress callback already writes here while the dialog is being constructed; placed
    // below, the lists would not exist yet.
    QList<int> progress;
    QList<ReferenceList> opened;
    PropertiesDialog dialog;
};

} // namespace

// A Q_OBJECT class defined in a .cpp needs its moc output included after it, which is what the
// last line of the file does.
class PropertiesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again for each data row. Without the
    // clearing, checks such as "exactly one message" would also count what an earlier row left
    // behind.
    void init() { scripted().clear(); }

    void showsEverything();
    void orderInRepair();
    void warrantyTexts_data();
    void warrantyTexts();
    void missingRows_data() { engines(); }
    void missingRows();

    void saveFieldByField_data() { engines(); }
    void saveFieldByField();
    void sameShortNameSavesTheFirst_data() { engines(); }
    void sameShortNameSavesTheFirst();
    void priceNotANumber_data() { engines(); }
    void priceNotANumber();
    void failedWriteLeavesTheOrder();
    void saveThroughTheDialog();
    void badPriceInTheDialogIsRefused();
    void saveRights_data();
    void saveRights();
    void otherDesksChangeIsNotOverwritten_data();
    void otherDesksChangeIsNotOverwritten();
    void linksLeaveListsAlone();
    void binModeOpensNothing();
    void tabsAndTextsHaveRoom();
    void photosTabByStatusAndRight_data();
    void photosTabByStatusAndRight();

private:
    // Kept out of the private slots section, because Qt Test would otherwise run it as a test. The
    // _data slots call it to get one row per engine, and the test fetches the name from the
    // "engine" column.
    static void engines()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
};

// Goes through the tabs of a fully described order and compares each shown text with the value the
// fixture stored. The dialog is never shown on screen: the fields are filled by its constructor.
void PropertiesTest::showsEverything()
{
    Order o;
    Dialog d(o, mode(3));
    QCOMPARE(d.dialog.windowTitle(), u"Свойства устройства (заказ №%1)"_s.arg(o.id));
    auto* tabs = d.get<QTabWidget>(u"tabs"_s);
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(0), u"Информация о заказе"_s);
    QCOMPARE(tabs->tabText(3), u"Гарантия на устройство"_s);
    QCOMPARE(tabs->tabText(4), u"Снимки"_s);
    QCOMPARE(tabs->tabText(5), u"Сообщения клиенту"_s);

    QCOMPARE(d.text(u"receiptEdit"_s), u"17"_s);
    QCOMPARE(d.text(u"stateEdit"_s), u"выдан и находится на гарантии"_s);
    // The "no master" entry leads the list, and the masters follow by name.
    QCOMPARE(items(d.combo(u"mastersList"_s)),
             (QStringList{u"не определен"_s, u"Андреев О.Б."_s, u"Сидоров П.И."_s}));
    QCOMPARE(d.combo(u"mastersList"_s)->currentText(), u"Сидоров П.И."_s);
    QCOMPARE(d.get<QDateEdit>(u"intakeDateEdit"_s)->date(), QDate(2025, 3, 1));
    QCOMPARE(items(d.combo(u"typesList"_s)), (QStringList{u"Магнитола"_s, u"Телевизор"_s}));
    QCOMPARE(d.combo(u"typesList"_s)->currentText(), u"Телевизор"_s);
    QCOMPARE(d.combo(u"firmsList"_s)->currentText(), u"Sony"_s);
    QCOMPARE(d.text(u"modelEdit"_s), u"KV-2170"_s);
    QCOMPARE(d.text(u"serialEdit"_s), u"8012345"_s);
    QVERIFY(d.get<QCheckBox>(u"urgentCheck"_s)->isChecked());
    QCOMPARE(d.text(u"completenessEdit"_s), u"пульт"_s);
    QCOMPARE(d.text(u"statedFaultEdit"_s), u"нет звука"_s);
    QCOMPARE(d.get<QPlainTextEdit>(u"notesEdit"_s)->toPlainText(), u"позвонить"_s);

    QCOMPARE(d.text(u"clientNameEdit"_s), u"Иванов Иван"_s);
    QCOMPARE(d.text(u"clientAddressEdit"_s), u"ул.Ленина 5"_s);
    QCOMPARE(d.text(u"clientHomePhoneEdit"_s), u"21-21-21"_s);
    QCOMPARE(d.text(u"clientWorkPhoneEdit"_s), u"22-22-22"_s);
    QCOMPARE(d.text(u"clientQualityEdit"_s), u"в белом списке"_s);

    auto* parts = d.get<QListWidget>(u"partsList"_s);
    QCOMPARE(parts->count(), 2);
    QCOMPARE(parts->item(0)->text(), u"1. TDA2030 (120 руб.)"_s);
    QCOMPARE(parts->item(1)->text(), u"2. Конденсатор (30,25 руб.)"_s);
    QCOMPARE(d.text(u"partsCountEdit"_s), u"2 шт."_s);
    // The sum of the two parts, 120 + 30.25, with a decimal comma and without needless zeros, as
    // in the lines of the list above.
    QCOMPARE(d.text(u"partsSumEdit"_s), u"150,25 руб."_s);
    QCOMPARE(d.text(u"workEdit"_s), u"замена микросхемы"_s);
    QCOMPARE(d.text(u"priceEdit"_s), u"1500,5"_s);
    QVERIFY(d.get(u"priceEdit"_s)->isEnabled());

    QCOMPARE(d.get<QDateEdit>(u"sendDateEdit"_s)->date(), Today.addDays(-10));
    QVERIFY(d.get(u"sendDateEdit"_s)->isEnabled());
    QCOMPARE(d.text(u"presenceEdit"_s), u"присутствует"_s);
    QCOMPARE(d.text(u"monthsEdit"_s), u"6 мес."_s);
    // The end date is compared in the locale's short form, so the expectation follows the
    // machine's regional settings.
    QCOMPARE(d.text(u"warrantyEndEdit"_s), QLocale().toString(Today.addDays(200), QLocale::ShortFormat));
    QCOMPARE(d.text(u"remainingEdit"_s), u"200 дней"_s);

    // These fields are for reading. The save leaves their columns alone, as saveFieldByField
    // confirms for the completeness and the receipt number.
    for (const QString& field :
         {u"receiptEdit"_s, u"stateEdit"_s, u"completenessEdit"_s, u"clientNameEdit"_s,
          u"clientAddressEdit"_s, u"clientHomePhoneEdit"_s, u"clientWorkPhoneEdit"_s, u"clientQualityEdit"_s,
          u"partsCountEdit"_s, u"partsSumEdit"_s, u"presenceEdit"_s, u"monthsEdit"_s, u"warrantyEndEdit"_s,
          u"remainingEdit"_s})
        QVERIFY2(d.get<QLineEdit>(field)->isReadOnly(), qPrintable(field));
    for (const QString& field :
         {u"modelEdit"_s, u"serialEdit"_s, u"statedFaultEdit"_s, u"workEdit"_s, u"priceEdit"_s})
        QVERIFY2(!d.get<QLineEdit>(field)->isReadOnly(), qPrintable(field));
    // The whole sequence has arrived by the time the constructor returns, and it ends with 0 after
    // 100, so a progress bar is not left full.
    QCOMPARE(d.progress, (QList<int>{25, 50, 75, 100, 0}));
}

// An order with status 1 has neither a repair nor an issue row. Their fields must be closed, and
// saving must not create the rows.
void PropertiesTest::orderInRepair()
{
    Order o(u"sqlite"_s, 1);
    // The two columns mark "not set" differently: 0 for the master, NULL for the receipt number.
    // Both must be shown in words and come back unchanged from the save at the end.
    o.t->exec(u"UPDATE MainTable SET MasterId = 0, DocNum = NULL WHERE Id = %1"_s.arg(o.id));
    Dialog d(o, mode(1));
    QCOMPARE(d.text(u"receiptEdit"_s), u"не задан"_s);
    QCOMPARE(d.text(u"stateEdit"_s), u"находится в ремонте"_s);
    QCOMPARE(d.combo(u"mastersList"_s)->currentText(), u"не определен"_s);
    QCOMPARE(d.get<QListWidget>(u"partsList"_s)->count(), 0);
    QCOMPARE(d.text(u"partsCountEdit"_s), u"0 шт."_s);
    QCOMPARE(d.text(u"partsSumEdit"_s), u"0 руб."_s);
    for (const QString& field : {u"workEdit"_s, u"priceEdit"_s, u"sendDateEdit"_s, u"presenceEdit"_s,
                                 u"monthsEdit"_s, u"warrantyEndEdit"_s, u"remainingEdit"_s})
        QVERIFY2(!d.get(field)->isEnabled(), qPrintable(field));
    // Their captions are closed too.
    int closedCaptions = 0;
    for (QLabel* label : d.dialog.findChildren<QLabel*>())
        if (!label->isEnabled())
            ++closedCaptions;
    // One closed caption for each of the seven fields checked above. The search covers the labels
    // of the whole dialog, so any other disabled label would break this count.
    QCOMPARE(closedCaptions, 7);

    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(o.count(u"Repaired"_s), 0);
    QCOMPARE(o.count(u"Sended"_s), 0);
    QCOMPARE(o.row(u"MainTable"_s, o.id).value(u"MasterId"_s).toLongLong(), 0);
    // A save that wrote the shown "не задан", or a 0, back into the column would fail here.
    QVERIFY(o.row(u"MainTable"_s, o.id).value(u"DocNum"_s).isNull());
}

// Both dates are given as distances from today: issuedDaysAgo counts back and endsInDays counts
// forward, so a negative endsInDays means the warranty is already over.
void PropertiesTest::warrantyTexts_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("issuedDaysAgo");
    QTest::addColumn<int>("endsInDays");
    QTest::addColumn<QString>("presence");
    QTest::addColumn<QString>("remaining");
    for (const QString& e : TestDatabase::engines()) {
        // The bytes need a named variable, because n points into them and is used by the four rows
        // below; a temporary would be gone after its own statement.
        const QByteArray engine = e.toLocal8Bit();
        const char* n = engine.constData();
        // The last day still counts as covered: an end date of today gives "0 дней", and
        // "кончилась" begins the day after.
        QTest::addRow("%s: ends today", n) << e << 60 << 0 << u"присутствует"_s << u"0 дней"_s;
        QTest::addRow("%s: ended yesterday", n) << e << 60 << -1 << u"присутствует"_s << u"кончилась"_s;
        // Issued 3 days ago with an end at -3 days puts both dates on the same day. A warranty of
        // zero length is what changes the presence text; the row above, which ended after 59 days,
        // still says "присутствует".
        QTest::addRow("%s: no warranty given", n)
            << e << 3 << -3 << u"отсутствует или закончилась"_s << u"кончилась"_s;
        QTest::addRow("%s: under a month left", n) << e << 200 << 25 << u"присутствует"_s << u"25 дней"_s;
    }
}

void PropertiesTest::warrantyTexts()
{
    QFETCH(QString, engine);
    QFETCH(int, issuedDaysAgo);
    QFETCH(int, endsInDays);
    QFETCH(QString, presence);
    QFETCH(QString, remaining);
    // Any status from 3 up creates the issue row that the next statement rewrites.
    Order o(engine, 4);
    o.t->exec(u"UPDATE Sended SET SendDate = ?, GuarantyDate = ? WHERE Id = %1"_s.arg(o.sended),
              {Today.addDays(-issuedDaysAgo), Today.addDays(endsInDays)});
    // The day is passed in, so the remaining time is counted from the same Today that the row's
    // dates were built from.
    const IssueInfo info = OrderProperties(o.t.db(), o.settings, o.id).issue(Today);
    QVERIFY(info.exists);
    QCOMPARE(info.sendDate, Today.addDays(-issuedDaysAgo));
    QCOMPARE(info.presence, presence);
    QCOMPARE(info.remaining, remaining);
    QCOMPARE(info.endDate, QLocale().toString(Today.addDays(endsInDays), QLocale::ShortFormat));
}

// The order points at rows that do not exist. Reading must give empty values instead of failing,
// and saving must neither create rows nor lose the ids it could not show.
void PropertiesTest::missingRows()
{
    QFETCH(QString, engine);
    // Issued, yet without its repair and issue rows; its client, type and firm are gone.
    Order o(engine, 1);
    // The status is raised to 4 only now. The Order was built with status 1, so its constructor
    // inserted no repair or issue row.
    o.t->exec(u"UPDATE MainTable SET Status = 4, ClientId = 999, Type = 999, Firm = 999, MasterId = 999 "
              u"WHERE Id = %1"_s.arg(o.id));
    OrderProperties p(o.t.db(), o.settings, o.id);
    QVERIFY(!p.repair().exists);
    QVERIFY(!p.issue(Today).exists);
    // With no issue row the text is empty, not "кончилась", which is kept for a warranty that did
    // exist.
    QCOMPARE(p.issue(Today).remaining, QString());
    QCOMPARE(OrderProperties::qualityText(p.attribute(OrderSummaryCode::ClientPriority)), QString());
    QCOMPARE(p.masterName(), QString());

    // On SQLite the save goes through the dialog, on the other engines straight through
    // OrderProperties. Both branches write the same model, so the checks after them are shared.
    if (engine == u"sqlite") {
        Dialog d(o, mode(4));
        QCOMPARE(d.text(u"clientNameEdit"_s), u"не определен"_s);
        QCOMPARE(d.text(u"clientQualityEdit"_s), QString());
        // An id that is not in the list leaves nothing selected. That differs from a stored master
        // of 0, which selects "не определен" in orderInRepair.
        QCOMPARE(d.combo(u"typesList"_s)->currentIndex(), -1);
        QCOMPARE(d.combo(u"firmsList"_s)->currentIndex(), -1);
        QCOMPARE(d.combo(u"mastersList"_s)->currentIndex(), -1);
        QCOMPARE(d.text(u"priceEdit"_s), QString());
        QVERIFY(!d.get(u"priceEdit"_s)->isEnabled());
        QVERIFY(!d.get(u"sendDateEdit"_s)->isEnabled());
        // A date edit always holds some date, so that it looks blank can be seen from its text
        // alone.
        QCOMPARE(d.get<QDateEdit>(u"sendDateEdit"_s)->text().trimmed(), QString());
        d.get<QLineEdit>(u"modelEdit"_s)->setText(u"Новая"_s);
        d.dialog.save();
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    } else {
        // Master, type and firm are left unset, matching the empty selections in the dialog. The
        // checks at the end expect 999 to survive in all three columns.
        PropertiesChanges c;
        c.model = u"Новая"_s;
        c.intakeDate = QDate(2025, 3, 1);
        c.saveRepair = true; // even when asked, there is no row to write into
        c.price = u"100"_s;
        c.saveIssue = true;
        c.sendDate = Today;
        p.save(c);
    }
    // Nothing was created, and what had no choice in its list kept its value.
    QCOMPARE(o.count(u"Repaired"_s), 0);
    QCOMPARE(o.count(u"Sended"_s), 0);
    const QSqlRecord row = o.row(u"MainTable"_s, o.id);
    QCOMPARE(row.value(u"Model"_s).toString(), u"Новая"_s);
    QCOMPARE(row.value(u"Type"_s).toLongLong(), 999);
    QCOMPARE(row.value(u"Firm"_s).toLongLong(), 999);
    QCOMPARE(row.value(u"MasterId"_s).toLongLong(), 999);
}

// Changes each editable value at once and reads the columns back one by one, then saves a second
// time with the master and the model cleared.
void PropertiesTest::saveFieldByField()
{
    QFETCH(QString, engine);
    Order o(engine, 3);
    // Read before the save: the warranty's end must stay where it is although the issue date
    // moves.
    const QDate guaranty = o.row(u"Sended"_s, o.sended).value(u"GuarantyDate"_s).toDate();
    OrderProperties p(o.t.db(), o.settings, o.id);
    PropertiesChanges c;
    c.masterName = u"Андреев О.Б."_s;
    c.intakeDate = QDate(2025, 2, 14);
    c.typeName = u"Магнитола"_s;
    c.firmName = u"Горизонт"_s;
    c.model = u"РМ-204"_s;
    c.serialNumber = u"77"_s;
    c.urgent = false;
    c.notes = u"перезвонить\nв пятницу"_s;
    c.statedFault = u"не включается"_s;
    c.saveRepair = true;
    c.work = u"замена предохранителя"_s;
    // Typed with a comma and stored as the number 250.75.
    c.price = u"250,75"_s;
    c.saveIssue = true;
    c.sendDate = QDate(2025, 3, 20);
    p.save(c);

    const QSqlRecord order = o.row(u"MainTable"_s, o.id);
    QCOMPARE(order.value(u"MasterId"_s).toLongLong(), o.andreev);
    QCOMPARE(order.value(u"GetDate"_s).toDate(), QDate(2025, 2, 14));
    QCOMPARE(order.value(u"Type"_s).toLongLong(), o.radio);
    QCOMPARE(order.value(u"Firm"_s).toLongLong(), o.horizont);
    QCOMPARE(order.value(u"Model"_s).toString(), u"РМ-204"_s);
    QCOMPARE(order.value(u"Number"_s).toString(), u"77"_s);
    QCOMPARE(order.value(u"Attention1"_s).toBool(), false);
    QCOMPARE(order.value(u"MemoField"_s).toString(), u"перезвонить\nв пятницу"_s);
    QCOMPARE(order.value(u"Diagnose"_s).toString(), u"не включается"_s);
    // What the dialog does not edit stays.
    QCOMPARE(order.value(u"Complection"_s).toString(), u"пульт"_s);
    QCOMPARE(order.value(u"DocNum"_s).toInt(), 17);
    QCOMPARE(order.value(u"Status"_s).toInt(), 3);
    QCOMPARE(order.value(u"ClientId"_s).toLongLong(), o.ivanov);

    const QSqlRecord repaired = o.row(u"Repaired"_s, o.repaired);
    QCOMPARE(repaired.value(u"Diagnose"_s).toString(), u"замена предохранителя"_s);
    QCOMPARE(repaired.value(u"Price"_s).toDouble(), 250.75);
    // The repair date is not among the changes, so it keeps the fixture's value.
    QCOMPARE(repaired.value(u"RepairDate"_s).toDate(), QDate(2025, 3, 5));
    const QSqlRecord sended = o.row(u"Sended"_s, o.sended);
    QCOMPARE(sended.value(u"SendDate"_s).toDate(), QDate(2025, 3, 20));
    QCOMPARE(sended.value(u"GuarantyDate"_s).toDate(), guaranty);

    // "не определен" takes the master off; cleared texts are stored as empty texts.
    PropertiesChanges cleared = c;
    cleared.masterName = OrderProperties::noMaster();
    cleared.model = QString();
    // With both switches off the repair and issue rows are left out of the save, although cleared
    // still carries their texts and date from c.
    cleared.saveRepair = false;
    cleared.saveIssue = false;
    p.save(cleared);
    const QSqlRecord after = o.row(u"MainTable"_s, o.id);
    QCOMPARE(after.value(u"MasterId"_s).toLongLong(), 0);
    // The model was given as a null QString. It has to be stored as an empty text and not as NULL,
    // hence the two separate checks.
    QVERIFY(!after.value(u"Model"_s).isNull());
    QCOMPARE(after.value(u"Model"_s).toString(), QString());
}

void PropertiesTest::sameShortNameSavesTheFirst()
{
    QFETCH(QString, engine);
    Order o(engine, 1);
    // Two masters shortened alike; in full-name order "Сидоров Павел" comes first.
    const qint64 pavel =
        o.t->append(u"Users"_s, {u"Сидоров"_s, u"Павел"_s, u"Иванович"_s, QString(), QString(), 1, 0.0});
    OrderProperties p(o.t.db(), o.settings, o.id);
    // Pavel was added after the fixture's own "Сидоров П.И.", so a lookup that went by order of
    // entry would return the other one.
    QCOMPARE(p.masterIdByName(u"Сидоров П.И."_s), pavel);
    QCOMPARE(p.masterIdByName(u"Андреев О.Б."_s), o.andreev);
    // The "no master" entry gives 0, the value that takes the master off an order, while a name
    // nobody has gives a result that tests false.
    QCOMPARE(p.masterIdByName(OrderProperties::noMaster()), 0);
    QVERIFY(!p.masterIdByName(u"Никто Н.Н."_s));
}

// First the prices that must be refused as a whole, then the spellings that must be accepted. The
// same changes object is reused and only its price differs from round to round.
void PropertiesTest::priceNotANumber()
{
    QFETCH(QString, engine);
    Order o(engine, 2);
    OrderProperties p(o.t.db(), o.settings, o.id);
    PropertiesChanges c;
    c.intakeDate = QDate(2025, 3, 1);
    c.model = u"Другая"_s;
    c.saveRepair = true;
    c.work = u"прошивка"_s;
    // Nothing at all is written, not even the fields before the price.
    for (const QString& typed : {u"сто"_s, u"12,345"_s, u"-5"_s, u"1 500"_s, u"1,2,3"_s, u"1000000000"_s}) {
        // The samples cover a word, three decimals, a negative, a space between thousands and two
        // separators. The last one is plain digits and is refused for its size.
        c.price = typed;
        QVERIFY_THROWS_EXCEPTION(Exception, p.save(c));
        QCOMPARE(o.row(u"MainTable"_s, o.id).value(u"Model"_s).toString(), u"KV-2170"_s);
        QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Diagnose"_s).toString(), u"замена микросхемы"_s);
        QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Price"_s).toDouble(), 1500.5);
    }
    // Either separator, up to two decimals, stored to the kopeck.
    for (const auto& [typed, kopecks] : {std::pair{u"10.1"_s, 1010}, {u"20,25"_s, 2025}, {u"7"_s, 700}}) {
        // A single decimal counts tens of kopecks: "10.1" is 10 roubles 10 kopecks, so 1010 and
        // not 1001. The comparison is made in whole kopecks to keep floating-point rounding out of
        // it.
        c.price = typed;
        p.save(c);
        QCOMPARE(Money::fromStored(o.row(u"Repaired"_s, o.repaired).value(u"Price"_s)).kopecks(), kopecks);
    }
}

// The save must be one unit: when its last write fails, the writes already made have to disappear
// too.
void PropertiesTest::failedWriteLeavesTheOrder()
{
    Order o(u"sqlite"_s, 2);
    // The register refuses the last write of the save, after the order's own columns.
    o.t->exec(u"CREATE TRIGGER refusePrice BEFORE UPDATE OF Price ON Repaired "
              u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    // ABORT undoes just the statement that hit the trigger and leaves the surrounding transaction
    // open. The order's columns therefore come back only if the save itself rolls back.
    OrderProperties p(o.t.db(), o.settings, o.id);
    PropertiesChanges c;
    c.intakeDate = QDate(2025, 4, 1);
    c.model = u"Другая"_s;
    c.saveRepair = true;
    c.work = u"прошивка"_s;
    // A valid price, so the save gets past the price check and as far as the database.
    c.price = u"100"_s;
    QVERIFY_THROWS_EXCEPTION(Exception, p.save(c));
    const QSqlRecord order = o.row(u"MainTable"_s, o.id);
    QCOMPARE(order.value(u"Model"_s).toString(), u"KV-2170"_s);
    QCOMPARE(order.value(u"GetDate"_s).toDate(), QDate(2025, 3, 1));
    QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Diagnose"_s).toString(), u"замена микросхемы"_s);
}

// The same save as a user makes it, by keyboard and mouse. The window must be shown and exposed
// before the keys are sent.
void PropertiesTest::saveThroughTheDialog()
{
    Order o;
    Dialog d(o, mode(3));
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    // The list is sorted and the order starts on Сидоров, so one step up lands on Андреев.
    QTest::keyClick(d.combo(u"mastersList"_s), Qt::Key_Up); // Андреев
    QTest::keyClick(d.combo(u"firmsList"_s), Qt::Key_Home); // Горизонт, first in Russian order
    QLineEdit* model = d.get<QLineEdit>(u"modelEdit"_s);
    // Selecting everything first makes the typed text replace the old one instead of being added
    // to it.
    model->selectAll();
    QTest::keyClicks(model, u"KV-29"_s);
    QTest::mouseClick(d.get(u"urgentCheck"_s), Qt::LeftButton);
    QLineEdit* price = d.get<QLineEdit>(u"priceEdit"_s);
    price->selectAll();
    QTest::keyClicks(price, u"2000"_s);
    d.get<QDateEdit>(u"sendDateEdit"_s)->setDate(Today.addDays(-2));
    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);

    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    QVERIFY(scripted().messages.isEmpty());
    const QSqlRecord order = o.row(u"MainTable"_s, o.id);
    QCOMPARE(order.value(u"MasterId"_s).toLongLong(), o.andreev);
    QCOMPARE(order.value(u"Firm"_s).toLongLong(), o.horizont);
    // From here on untouched fields are checked between the edited ones: type, intake date, notes
    // and the work done must come back as they were.
    QCOMPARE(order.value(u"Type"_s).toLongLong(), o.tv);
    QCOMPARE(order.value(u"Model"_s).toString(), u"KV-29"_s);
    QCOMPARE(order.value(u"Attention1"_s).toBool(), false);
    QCOMPARE(order.value(u"GetDate"_s).toDate(), QDate(2025, 3, 1));
    QCOMPARE(order.value(u"MemoField"_s).toString(), u"позвонить"_s);
    QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Price"_s).toDouble(), 2000.0);
    QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Diagnose"_s).toString(), u"замена микросхемы"_s);
    QCOMPARE(o.row(u"Sended"_s, o.sended).value(u"SendDate"_s).toDate(), Today.addDays(-2));
}

// A refused price must cost the user nothing but the message: the dialog stays open and the
// register is unchanged. Correcting the price in the same dialog then lets the save through.
void PropertiesTest::badPriceInTheDialogIsRefused()
{
    Order o;
    Dialog d(o, mode(3));
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    QLineEdit* model = d.get<QLineEdit>(u"modelEdit"_s);
    model->selectAll();
    QTest::keyClicks(model, u"KV-29"_s);
    QLineEdit* price = d.get<QLineEdit>(u"priceEdit"_s);
    price->selectAll();
    // Three decimals, one more than the price may have.
    QTest::keyClicks(price, u"2000,555"_s);
    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);

    QVERIFY(d.dialog.isVisible());
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages.constFirst().text, OrderProperties::badPriceMessage());
    QVERIFY(scripted().messages.constFirst().warning);
    // The new model was valid, yet it must not be saved ahead of the refused price.
    QCOMPARE(o.row(u"MainTable"_s, o.id).value(u"Model"_s).toString(), u"KV-2170"_s);
    QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Price"_s).toDouble(), 1500.5);

    price->selectAll();
    QTest::keyClicks(price, u"2000.55"_s);
    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    // 2000.55 in whole kopecks, typed this time with a point instead of a comma.
    QCOMPARE(Money::fromStored(o.row(u"Repaired"_s, o.repaired).value(u"Price"_s)).kopecks(), 200055);
}

void PropertiesTest::otherDesksChangeIsNotOverwritten_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("change"); // desk B's statement; %1 the order, %2 its repair row
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<QString>("model"); // shown after the refusal
    struct Case
    {
        const char* name;
        QString change;
        QStringList fields;
        bool gone;
        QString model;
    };
    // In each case fields lists the captions the refusal must name. It is empty for the deleted
    // order, where the message is a different one, and model is what the dialog shows after it has
    // reloaded.
    const Case cases[] = {
        {"model",
         u"UPDATE MainTable SET Model = 'KV-2171' WHERE Id = %1"_s,
         {u"Модель"_s},
         false,
         u"KV-2171"_s},
        {"urgency and notes",
         u"UPDATE MainTable SET Attention1 = false, MemoField = 'не звонить' WHERE Id = %1"_s,
         {u"срочный ремонт"_s, u"Примечание"_s},
         false,
         u"KV-2170"_s},
        {"repair price",
         u"UPDATE Repaired SET Price = 1600 WHERE Id = %2"_s,
         {u"Цена ремонта"_s},
         false,
         u"KV-2170"_s},
        {"returned to rework",
         u"DELETE FROM Repaired WHERE Id = %2"_s,
         {u"Найденная неисправность"_s, u"Цена ремонта"_s},
         false,
         u"KV-2170"_s},
        {"order deleted", u"DELETE FROM MainTable WHERE Id = %1"_s, {}, true, QString()},
    };
    // Every case is run on every engine, and the engine's name is put in the row's title to tell
    // them apart.
    for (const QString& engine : TestDatabase::engines())
        for (const Case& c : cases)
            QTest::newRow(qPrintable(engine + u' ' + QString::fromLatin1(c.name)))
                << engine << c.change << c.fields << c.gone << c.model;
}

// Two desks hold the same order. Desk A's save must notice that the rows no longer match what its
// dialog loaded, refuse, reload, and then succeed on the fresh values.
void PropertiesTest::otherDesksChangeIsNotOverwritten()
{
    QFETCH(QString, engine);
    QFETCH(QString, change);
    QFETCH(QStringList, fields);
    QFETCH(bool, gone);
    QFETCH(QString, model);
    Order o(engine, 2);
    Dialog d(o, mode(2));
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    // Desk A edits; meanwhile desk B writes the same order.
    QLineEdit* serial = d.get<QLineEdit>(u"serialEdit"_s);
    serial->selectAll();
    QTest::keyClicks(serial, u"A-1"_s);
    QLineEdit* price = d.get<QLineEdit>(u"priceEdit"_s);
    price->selectAll();
    QTest::keyClicks(price, u"1700"_s);
    o.t.secondDesk()->exec(change.arg(o.id).arg(o.repaired));
    // Both rows are read after desk B's write and before desk A's save, so they hold exactly what
    // the refused save must leave behind.
    const QSqlRecord orderBefore = o.row(u"MainTable"_s, o.id);
    const QSqlRecord repairBefore = o.row(u"Repaired"_s, o.repaired);
    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);

    // Refused and told; nothing of desk A's edit was written.
    QCOMPARE(scripted().messages.size(), 1);
    const ShownMessage told = scripted().messages.constFirst();
    QCOMPARE(told.text, gone ? RowChanged::goneText() : RowChanged::changedText(fields));
    QCOMPARE(told.caption, u"Свойства устройства"_s);
    QVERIFY(told.warning);
    QCOMPARE(o.row(u"MainTable"_s, o.id), orderBefore);
    QCOMPARE(o.row(u"Repaired"_s, o.repaired), repairBefore);
    // With the order gone there is nothing to reload, so the dialog closes as rejected and the
    // rest of the test does not apply.
    if (gone) {
        QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!d.dialog.isVisible());
        return;
    }
    // The dialog stays and shows what stands now, desk A's typing included.
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.text(u"modelEdit"_s), model);
    // The stored number is back and the typed "A-1" is dropped: after a refusal the user has to
    // enter the edit again.
    QCOMPARE(d.text(u"serialEdit"_s), u"8012345"_s);
    // The reload must refill the list, not add to it; a second filling on top of the first would
    // double this count.
    QCOMPARE(d.combo(u"typesList"_s)->count(), o.count(u"Types"_s));
    // A field the record does not have gives an invalid value, so this is false when the repair
    // row is no longer there. The price field must then be closed.
    const bool repairStands = repairBefore.value(u"Id"_s).isValid();
    QCOMPARE(d.get(u"priceEdit"_s)->isEnabled(), repairStands);
    if (repairStands)
        QCOMPARE(d.text(u"priceEdit"_s), Money::fromStored(repairBefore.value(u"Price"_s)).text());
    QCOMPARE(d.get<QCheckBox>(u"urgentCheck"_s)->isChecked(), orderBefore.value(u"Attention1"_s).toBool());

    // Saved again over the fresh values, it goes through and keeps desk B's work.
    serial->selectAll();
    QTest::keyClicks(serial, u"A-2"_s);
    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    // Still the single message of the refusal: the second save raised none.
    QCOMPARE(scripted().messages.size(), 1);
    const QSqlRecord after = o.row(u"MainTable"_s, o.id);
    QCOMPARE(after.value(u"Number"_s).toString(), u"A-2"_s);
    // The model shown after the reload was saved along with the rest, so desk B's value has to be
    // the one that stays.
    QCOMPARE(after.value(u"Model"_s).toString(), model);
    QCOMPARE(after.value(u"MemoField"_s), orderBefore.value(u"MemoField"_s));
    if (repairStands)
        QCOMPARE(o.row(u"Repaired"_s, o.repaired).value(u"Price"_s).toDouble(),
                 repairBefore.value(u"Price"_s).toDouble());
    else
        QCOMPARE(o.count(u"Repaired"_s), 0);
}

void PropertiesTest::saveRights_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << 1 << true;
    QTest::newRow("dispatcher") << 2 << true;
    QTest::newRow("chief") << 3 << false;
}

// The right is tested at the moment of saving: the dialog opens and can be edited under each
// account type, and a refusal shows a warning and leaves the dialog open.
void PropertiesTest::saveRights()
{
    QFETCH(int, accountType);
    QFETCH(bool, allowed);
    Order o;
    Dialog d(o, mode(3, accountType));
    d.dialog.show();
    d.get<QLineEdit>(u"modelEdit"_s)->setText(u"Изменено"_s);
    QTest::mouseClick(d.get(u"saveButton"_s), Qt::LeftButton);
    QCOMPARE(o.row(u"MainTable"_s, o.id).value(u"Model"_s).toString(),
             allowed ? u"Изменено"_s : u"KV-2170"_s);
    QCOMPARE(d.dialog.isVisible(), !allowed);
    if (allowed) {
        QVERIFY(scripted().messages.isEmpty());
    } else {
        QCOMPARE(lastMessage(), u"Ошибка: У Вас отсутствуют права на использование данной функции!"_s);
        QVERIFY(scripted().messages.constLast().warning);
    }
}

// The three captions act as links. A click reports which reference list to open through the
// callback, and the dialog's own lists must not be reloaded by it.
void PropertiesTest::linksLeaveListsAlone()
{
    Order o;
    Dialog d(o, mode(3));
    d.dialog.show();
    // A third master is added while the dialog is open, so a reload would be noticed: the list
    // would grow from 3 entries, "не определен" and two masters, to 4.
    o.t->append(u"Users"_s, {u"Абрамов"_s, u"Ян"_s, u"Ильич"_s, QString(), QString(), 1, 0.0});
    const QStringList links = {u"mastersLink"_s, u"typesLink"_s, u"firmsLink"_s};
    const QStringList texts = {u"Список мастеров..."_s, u"Список типов..."_s, u"Список производителей..."_s};
    for (qsizetype i = 0; i < links.size(); ++i) {
        auto* link = d.get<QLabel>(links.at(i));
        QCOMPARE(link->text(), texts.at(i));
        QVERIFY(!link->font().underline());
        // The enter and leave events are sent directly, so the underline check does not depend on
        // where the real pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->font().underline());
        QTest::mouseClick(link, Qt::LeftButton);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().underline());
    }
    QCOMPARE(d.opened,
             (QList<ReferenceList>{ReferenceList::Staff, ReferenceList::Types, ReferenceList::Firms}));
    QCOMPARE(d.combo(u"mastersList"_s)->count(), 3);
    QVERIFY(d.dialog.isVisible());
}

// In selection mode 5 run() must return false without showing a window.
void PropertiesTest::binModeOpensNothing()
{
    Order o;
    bool opened = false;
    // A guard against hanging: if a modal dialog did open, its event loop would fire this timer,
    // which notes the fact and closes the window so that run() can return and the test can fail.
    QTimer::singleShot(50, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    QVERIFY(!PropertiesDialog::run(o.t.db(), o.settings, mode(5), o.id, {}, {}, nullptr));
    // When run() returns at once the timer is still pending. Waiting 80 ms lets the 50 ms shot
    // fire while opened is still in scope, and only then is the flag worth reading.
    QTest::qWait(80);
    QVERIFY(!opened);
}

// Every tab's title is in sight, and a diagnosis of a few words reads whole.
void PropertiesTest::tabsAndTextsHaveRoom()
{
    Order o;
    Dialog d(o, mode(3));
    d.dialog.show();
    // The sizes are measured on an exposed window, once the layout has given the tabs and fields
    // their real widths.
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    const QTabBar* bar = d.get<QTabWidget>(u"tabs"_s)->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        QVERIFY2(bar->tabRect(i).right() < bar->width(), qPrintable(bar->tabText(i)));
    auto* fault = d.get<QLineEdit>(u"statedFaultEdit"_s);
    const QString text = u"не включается, щелчки в блоке питания"_s;
    // The extra 10 pixels leave room for the field's frame and margins around the text.
    QVERIFY(fault->fontMetrics().horizontalAdvance(text) + 10 < fault->width());
}

// The photos tab shows the order's photos, adds new ones as the order's state suggests, and
// is closed to an account that may not save.
void PropertiesTest::photosTabByStatusAndRight_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("open");
    // The order's status picks the kind for new photos: 1 gives intake, 2 repair, 3 issue.
    QTest::newRow("in repair") << 1 << 1 << int(PhotoKind::Intake) << true;
    QTest::newRow("repaired") << 2 << 2 << int(PhotoKind::Repair) << true;
    QTest::newRow("issued") << 3 << 1 << int(PhotoKind::Issue) << true;
    // The kind still follows the status here; what the account loses is the adding.
    QTest::newRow("an account that may not save") << 3 << 3 << int(PhotoKind::Issue) << false;
}

void PropertiesTest::photosTabByStatusAndRight()
{
    QFETCH(int, status);
    QFETCH(int, accountType);
    QFETCH(int, kind);
    QFETCH(bool, open);
    Order o(u"sqlite"_s, status);
    PhotoStore store(o.t.db());
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    // Put straight into the store before the dialog opens, so the strip starts with one photo
    // whatever the account may do.
    store.add(o.id, PhotoKind::Intake, PhotoImport::fromImage(frame), 12);
    Dialog d(o, mode(status, accountType));
    auto* strip = d.get<PhotoStrip>(u"photoStrip"_s);
    QCOMPARE(strip->count(), 1);
    QCOMPARE(int(strip->kind()), kind);
    // addImage() returns how many photos were added, so a closed tab answers 0 and the store keeps
    // its single photo.
    QCOMPARE(strip->addImage(frame), open ? 1 : 0);
    QCOMPARE(store.count(o.id), open ? 2 : 1);
    if (open)
        QCOMPARE(int(store.list(o.id).constLast().kind), kind);
    // Written at once: leaving by "выход" keeps them.
    d.dialog.reject();
    QCOMPARE(store.count(o.id), open ? 2 : 1);
}

KORVEL_TEST_MAIN(PropertiesTest)
#include "PropertiesTest.moc"
