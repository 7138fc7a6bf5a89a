/*
 * Fills a test database and the workshop's settings with known values and hands them out in the
 * forms that MacroExpander and DocumentGenerator take. The constructor writes the settings, then
 * the rows that orders refer to, then the orders full and bare. attributes and intakeDate read an
 * order through row and return functions that keep the record, and generate passes them with the
 * parts and the currency suffix to a DocumentGenerator. addLongOrder adds an order of long texts
 * and replaces the settings with long ones.
 */
#include "tests/documents/OrderFixture.h"

#include "data/Addition.h"
#include "data/OrderRow.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"
#include "register/MainTableQuery.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace korvel::test {

// t comes first because the settings file lies in its folder, and summary works on its database
// together with those settings.
OrderFixture::OrderFixture(const QString& engine)
    : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s)), summary(t.db(), settings)
{
    settings.set(keys::OrgName, u"Мастерская \"Корвель\""_s);
    settings.set(keys::OrgAddress, u"г. Самара, ул. Ленина 10"_s);
    settings.set(keys::OrgPhone, u"33-44-55"_s);
    settings.set(keys::OrgFax, u"33-44-56"_s);
    settings.set(keys::OrgEMail, u"korvel@example.ru"_s);
    settings.set(keys::OrgDirector, u"Кузнецов В.А."_s);
    settings.set(keys::OrgAccounter, u"Орлова Е.Б."_s);

    Database& db = t.db();
    // The rows an order points to are added before it, since append returns the key that the order
    // stores. A firm in turn needs its category's key.
    const qint64 master = db.append(
        u"Users"_s, {u"Петров"_s, u"Сергей"_s, u"Николаевич"_s, u"ул. Песочная 1"_s, u"22-50-33"_s, 1, 30.0});
    const qint64 client = db.append(u"Clients"_s, {u"Сидорова Анна Павловна"_s, u"ул. Садовая 5-12"_s,
                                                   u"44-10-20"_s, u"55-30-40"_s, false, false});
    const qint64 category = db.append(u"Categories"_s, {u"Отечественные"_s});
    const qint64 firm = db.append(u"Firms"_s, {category, u"Рубин"_s});
    const qint64 type = db.append(u"Types"_s, {u"Телевизор"_s});
    full = db.append(u"MainTable"_s, OrderRow()
                                         .masterId(master)
                                         .clientId(client)
                                         .status(3)
                                         .getDate(QDate(2026, 2, 3))
                                         .type(type)
                                         .firm(firm)
                                         .model(u"714"_s)
                                         .number(u"SN123"_s)
                                         .complection(u"пульт, кабель"_s)
                                         .diagnose(u"нет изображения"_s)
                                         .docNum(154)
                                         .memo(u"срочно"_s)
                                         .values());
    db.append(u"Repaired"_s, {full, QDate(2026, 2, 10), 1200.0, u"замена строчного трансформатора"_s});
    // The guarantee runs from 12 February to 12 August 2026, which the tests expect as six months.
    db.append(u"Sended"_s, {full, QDate(2026, 2, 12), QDate(2026, 8, 12)});
    // Added out of name order on purpose of the list tests, which expect Блок питания, Кабель,
    // Транзистор.
    db.append(u"Details"_s, {full, u"Транзистор"_s, 45.0});
    db.append(u"Details"_s, {full, u"Блок питания"_s, 350.0});
    db.append(u"Details"_s, {full, u"Кабель"_s, 20.5});
    // The counterpart with as little as possible: client 999 is not among the clients added here,
    // no master or receipt number is set, the texts are null, and no work or parts follow.
    bare = db.append(u"MainTable"_s, OrderRow()
                                         .clientId(999)
                                         .getDate(QDate(2025, 12, 30))
                                         .type(type)
                                         .firm(firm)
                                         .model(QVariant())
                                         .number(QVariant())
                                         .complection(QVariant())
                                         .diagnose(QVariant())
                                         .values());
}

// Reads one order through the main table's own query. The order's Status goes into selectionMode
// first, and the clause then narrows the result to the one Id. A null Status counts as 0.
QSqlRecord OrderFixture::row(qint64 id)
{
    MainState state;
    state.selectionMode = t->scalar(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(id)).toInt();
    state.filterClause = u"(MainTable.Id = %1)"_s.arg(id);
    QSqlQuery q = t->query(MainTableQuery::build(state, {}, t->dialect()));
    // The record carries values only once the query stands on a row.
    q.next();
    return q.record();
}

MacroExpander::Attributes OrderFixture::attributes(qint64 id)
{
    // The record is read once, now, and copied into the function, so later changes to that row do
    // not reach it. summary is used through this, so the fixture must outlive the function.
    return [this, record = row(id)](int code) { return summary.value(record, code); };
}

MacroExpander::IntakeDate OrderFixture::intakeDate(qint64 id)
{
    // Taken as a date and not as text, so no locale's date format comes into it. The function
    // holds its own record and does not need the fixture.
    return [record = row(id)] { return record.value(u"GetDate"_s).toDate(); };
}

QString OrderFixture::currencySuffix() const
{
    return CurrencySuffix(settings);
}

QString OrderFixture::generate(const QString& programFolder, int tag, qint64 order)
{
    // The generator is given a way to make sheets and not a sheet; each call builds a new one that
    // writes to the default output folder under programFolder.
    DocumentGenerator generator(programFolder, [programFolder] {
        return std::make_unique<OoxmlSpreadsheet>(OoxmlSpreadsheet::defaultOutputFolder(programFolder));
    });
    // The same fixed day as in the expander's tests, so the documents do not change with the
    // calendar.
    generator.setToday([] { return QDate(2026, 3, 8); });
    return generator.generate(tag, {attributes(order), parts(order), currencySuffix(), intakeDate(order)});
}

QString OrderFixture::sourceDocuments()
{
    // The environment variable wins; the path built into the program serves when it is unset or
    // empty.
    QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR");
    if (source.isEmpty())
        source = QStringLiteral(KORVEL_SOURCE_DIR_FALLBACK);
    return QDir(source).filePath(u"Documents"_s);
}

void OrderFixture::installTemplates(const QString& programFolder)
{
    QDir().mkpath(QDir(programFolder).filePath(u"Documents"_s));
    // QFile::copy does not replace an existing file, so a template already in programFolder stays
    // as it is.
    for (const QString& name : QDir(sourceDocuments()).entryList({u"*.xltx"_s}, QDir::Files))
        QFile::copy(QDir(sourceDocuments()).filePath(name),
                    QDir(programFolder).filePath(u"Documents/"_s + name));
}

// To be called from a test's _data function, as it adds a column and rows to the current test's
// table. The column is an int, hence the casts.
void OrderFixture::addDocumentTags()
{
    QTest::addColumn<int>("tag");
    QTest::newRow("acceptance") << int(DocumentGenerator::Getting);
    QTest::newRow("issue") << int(DocumentGenerator::Sending);
    QTest::newRow("warning") << int(DocumentGenerator::Attention);
    QTest::newRow("ready") << int(DocumentGenerator::Success);
}

// The settings are replaced for the whole fixture, so documents made afterwards for the other
// orders carry the long texts too. Returns the new order's key.
qint64 OrderFixture::addLongOrder(int parts)
{
    settings.set(keys::OrgName,
                 u"Общество с ограниченной ответственностью «Сервисный центр Корвель-Электроника»"_s);
    settings.set(keys::OrgAddress,
                 u"443110, Самарская область, г. Самара, Московское шоссе, д. 117, корп. 3, офис 248"_s);
    settings.set(keys::OrgPhone, u"+7 (846) 333-44-55, +7 (927) 123-45-67"_s);
    settings.set(keys::OrgFax, u"+7 (846) 333-44-56"_s);
    settings.set(keys::OrgEMail, u"priemka.servisnyj-centr@korvel-elektronika.ru"_s);
    settings.set(keys::OrgDirector, u"Кузнецов-Оболенский Владимир Анатольевич"_s);
    settings.set(keys::OrgAccounter, u"Орлова-Вишневецкая Екатерина Борисовна"_s);

    Database& db = t.db();
    const qint64 master = db.append(u"Users"_s, {u"Петров-Водкин"_s, u"Константин"_s, u"Сергеевич"_s,
                                                 u"ул. Песочная 1"_s, u"+7 (927) 222-50-33"_s, 1, 30.0});
    const qint64 client = db.append(
        u"Clients"_s, {u"Константинопольский-Преображенский Вячеслав Александрович"_s,
                       u"Самарская область, г. Новокуйбышевск, ул. Первомайская, д. 117, корп. 3, кв. 248"_s,
                       u"+7 (846) 344-10-20"_s, u"+7 (927) 555-30-40 доб. 1234"_s, false, false});
    const qint64 category = db.append(u"Categories"_s, {u"Импортные"_s});
    const qint64 firm = db.append(u"Firms"_s, {category, u"Samsung Electronics"_s});
    const qint64 type = db.append(u"Types"_s, {u"Телевизор жидкокристаллический"_s});
    // The values are given by position here, so they must follow the columns of MainTable; a
    // change to the table has to be repeated in this list.
    const qint64 order = db.append(
        u"MainTable"_s,
        {master, client, 3, QDate(2026, 2, 3), type, firm, u"UE55TU8000UXRU Crystal UHD 4K Smart"_s,
         u"0A3K3CDN600123X"_s,
         u"пульт дистанционного управления, кабель питания, подставка, два винта крепления подставки"_s,
         u"нет изображения, звук есть; через 10 минут работы выключается, индикатор мигает шесть раз"_s,
         false, false, false, 102345,
         u"клиент просит позвонить перед ремонтом и согласовать стоимость свыше пяти тысяч"_s});
    db.append(u"Repaired"_s, {order, QDate(2026, 2, 10), 87654.32,
                              u"замена блока питания BN44-00932B, замена светодиодных линеек подсветки"_s});
    db.append(u"Sended"_s, {order, QDate(2026, 2, 12), QDate(2026, 8, 12)});
    // All but one at 12 345,67 and the rest on the last, so the total is 1 234 567,89 for 100.
    const Money each = Money::fromStored(12345.67);
    const Money total = Money::fromStored(1234567.89);
    for (int k = 1; k <= parts; ++k) {
        // Counted in whole kopecks so the total is met exactly. For 100 parts the last costs
        // 123456789 - 99 * 1234567 = 1234656 kopecks, or 12 346,56. A single part takes the whole
        // total. With 101 parts 89 kopecks are left for the last, and beyond that its price would
        // be negative.
        const Money price =
            k < parts ? each : Money::fromKopecks(total.kopecks() - each.kopecks() * (parts - 1));
        // The number is padded to three digits, C001 to C100, so that sorting by name keeps the
        // parts in the order they were added.
        db.append(u"Details"_s,
                  {order, u"Конденсатор К50-35 470 мкФ 25 В, позиция C%1"_s.arg(k, 3, 10, QChar(u'0')),
                   price.kopecks() / 100.0});
    }
    return order;
}

} // namespace korvel::test
