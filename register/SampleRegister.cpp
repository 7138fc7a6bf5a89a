/*
 * Fills a register with invented but mutually consistent data, all within one db.transaction call.
 * Parents go in first, because the keys returned by db.append are what later rows refer to:
 * masters, categories, firms, types and prices, then clients, then orders with their parts, repair
 * and issue records. A warranty return, the bin and the phone book are derived or added at the
 * end. One seeded generator drives every random choice, so adding, removing or moving a draw
 * changes all the data after it.
 */
#include "register/SampleRegister.h"

#include "data/Database.h"
#include "data/OrderRow.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

struct Firm
{
    QString name;
    // An index into categoryNames and categoryIds, not a database key.
    int category;
};

class Sampler
{
public:
    explicit Sampler(unsigned seed) : m_random(seed) {}
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return int(m_random.bounded(n)); }
    // chance(70) is true for draws 0 to 69; 0 never succeeds and 100 always does.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty. The result refers into the list, so when a temporary list is
    // passed, the value has to be copied within the same expression, as the callers below do.
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

private:
    QRandomGenerator m_random;
};

const QStringList lastNames = {u"Иванов"_s,  u"Петров"_s,   u"Сидоров"_s, u"Кузнецов"_s, u"Смирнов"_s,
                               u"Попов"_s,   u"Васильев"_s, u"Соколов"_s, u"Михайлов"_s, u"Новиков"_s,
                               u"Фёдоров"_s, u"Морозов"_s,  u"Волков"_s,  u"Алексеев"_s, u"Лебедев"_s,
                               u"Семёнов"_s, u"Егоров"_s,   u"Павлов"_s,  u"Козлов"_s,   u"Степанов"_s};
const QStringList firstNames = {u"Александр"_s, u"Сергей"_s, u"Дмитрий"_s,  u"Андрей"_s, u"Алексей"_s,
                                u"Николай"_s,   u"Юрий"_s,   u"Владимир"_s, u"Игорь"_s,  u"Олег"_s};
const QStringList fatherNames = {u"Иванович"_s,   u"Петрович"_s,      u"Сергеевич"_s,
                                 u"Николаевич"_s, u"Александрович"_s, u"Викторович"_s};
const QStringList streets = {u"ул.Ленина"_s,     u"ул.Гагарина"_s,  u"ул.Мира"_s,      u"ул.Советская"_s,
                             u"ул.Садовая"_s,    u"ул.Пушкина"_s,   u"ул.Заводская"_s, u"ул.Лесная"_s,
                             u"ул.Набережная"_s, u"ул.Молодёжная"_s};
const QStringList faults = {u"не включается"_s,     u"нет изображения"_s,
                            u"нет звука"_s,         u"самопроизвольно выключается"_s,
                            u"полосы на экране"_s,  u"не греет"_s,
                            u"не крутит барабан"_s, u"шумит при работе"_s,
                            u"не читает диски"_s,   u"не реагирует на пульт"_s};
const QStringList works = {u"замена конденсаторов в блоке питания"_s,
                           u"замена строчного трансформатора"_s,
                           u"пайка платы"_s,
                           u"замена магнетрона"_s,
                           u"замена подшипников"_s,
                           u"замена ТЭНа"_s,
                           u"чистка и смазка механизма"_s,
                           u"замена лазерной головки"_s,
                           u"прошивка процессора"_s,
                           u"замена кнопок пульта"_s};
const QStringList parts = {u"Конденсатор 470мкФ 25В"_s,
                           u"Транзистор КТ805"_s,
                           u"Предохранитель 2А"_s,
                           u"Строчный трансформатор"_s,
                           u"Магнетрон"_s,
                           u"Подшипник 6204"_s,
                           u"ТЭН 2 кВт"_s,
                           u"Лазерная головка"_s,
                           u"Микросхема TDA2030"_s,
                           u"Резистор 1 кОм"_s,
                           u"Диодный мост"_s,
                           u"Шлейф"_s};
// The empty entry is deliberate data: with five equally likely entries, about one order in five
// has no completeness note.
const QStringList completeness = {u"без пульта"_s, u"пульт"_s, u"пульт, шнур питания"_s, u""_s,
                                  u"коробка, документы"_s};

} // namespace

// Nothing is cleared first: the rows are added to whatever the database holds, and receipt numbers
// start from 1 on each call. Dates are relative to the current day, so the same seed on another
// day gives shifted dates.
void SampleRegister::fill(Database& db, int orders, unsigned seed)
{
    Sampler rnd(seed);
    const QDate today = QDate::currentDate();

    db.transaction([&] {
        // Masters: each pay scheme, one of them on a fixed salary.
        const QList<QVariantList> masters = {
            {u"Григорьев"_s, u"Виктор"_s, u"Павлович"_s, u"ул.Мира 12-4"_s, u"22-41-07"_s, 1, 15000.0},
            {u"Белов"_s, u"Андрей"_s, u"Сергеевич"_s, u"ул.Лесная 3-18"_s, u"22-50-33"_s, 2, 40.0},
            {u"Орлов"_s, u"Николай"_s, u"Иванович"_s, u"ул.Садовая 7-2"_s, u"23-11-90"_s, 2, 35.0},
            {u"Тихонов"_s, u"Олег"_s, u"Юрьевич"_s, u"ул.Пушкина 40-61"_s, u"21-07-15"_s, 3, 10.0},
        };
        QList<qint64> masterIds;
        for (const QVariantList& m : masters)
            masterIds << db.append(u"Users"_s, m);

        const QStringList categoryNames = {u"Импортная техника"_s, u"Отечественная техника"_s,
                                           u"Бытовая техника"_s};
        QList<qint64> categoryIds;
        for (const QString& c : categoryNames)
            categoryIds << db.append(u"Categories"_s, {c});

        const QList<Firm> firms = {{u"Samsung"_s, 0}, {u"LG"_s, 0},          {u"Sony"_s, 0},
                                   {u"Philips"_s, 0}, {u"Panasonic"_s, 0},   {u"Горизонт"_s, 1},
                                   {u"Рубин"_s, 1},   {u"Электроника"_s, 1}, {u"Bosch"_s, 2},
                                   {u"Indesit"_s, 2}, {u"Атлант"_s, 2}};
        QList<qint64> firmIds;
        // Runs parallel to firmIds, so one index f gives both the firm's key and its category
        // index, which the repair price needs later.
        QList<int> firmCategory;
        for (const Firm& f : firms) {
            firmIds << db.append(u"Firms"_s, {categoryIds.at(f.category), f.name});
            firmCategory << f.category;
        }

        const QStringList typeNames = {u"Телевизор"_s,          u"Видеомагнитофон"_s,
                                       u"Микроволновая печь"_s, u"Стиральная машина"_s,
                                       u"Музыкальный центр"_s,  u"DVD-проигрыватель"_s};
        QList<qint64> typeIds;
        for (const QString& t : typeNames)
            typeIds << db.append(u"Types"_s, {t});
        // Prices for most type and category pairs; a few stay unset on purpose.
        QHash<QPair<int, int>, double> prices;
        for (int t = 0; t < typeIds.size(); ++t) {
            for (int c = 0; c < categoryIds.size(); ++c) {
                // Skips the pairs whose indexes add up to 4, namely (2,2), (3,1) and (4,0),
                // leaving 15 of the 18 pairs priced.
                if ((t + c) % 5 == 4)
                    continue;
                // Spreads prices in steps of 50 between 300 and 850 without a random draw: t = 1
                // and c = 2 give 13 % 12 = 1 and so 350.
                const double price = 300 + 50 * ((t * 7 + c * 3) % 12);
                // Keyed by list indexes, not by the database keys used in the Prices row below.
                prices.insert({t, c}, price);
                db.append(u"Prices"_s, {typeIds.at(t), categoryIds.at(c), price});
            }
        }

        // About one client per three orders, within limits: 30 orders still get 20 clients, 3000
        // get 1000, and 300000 get 40000.
        const int clientCount = qBound(20, orders / 3, 40000);
        QList<qint64> clientIds;
        for (int i = 0; i < clientCount; ++i) {
            const QString name =
                rnd.pick(lastNames) + u' ' + rnd.pick(firstNames) + u' ' + rnd.pick(fatherNames);
            const QString address = rnd.pick(streets) + u' ' + QString::number(1 + rnd.below(90)) + u'-' +
                                    QString::number(1 + rnd.below(120));
            // The last two groups are padded to two digits: draws of 5, 7 and 40 give "25-07-40".
            // The other clients get a null string.
            const QString home = rnd.chance(70) ? u"2%1-%2-%3"_s.arg(rnd.below(10))
                                                      .arg(rnd.below(100), 2, 10, QChar(u'0'))
                                                      .arg(rnd.below(100), 2, 10, QChar(u'0'))
                                                : QString();
            const QString work = rnd.chance(30) ? u"3%1-%2-%3"_s.arg(rnd.below(10))
                                                      .arg(rnd.below(100), 2, 10, QChar(u'0'))
                                                      .arg(rnd.below(100), 2, 10, QChar(u'0'))
                                                : QString();
            const bool bad = rnd.chance(4);
            // Drawn only for clients not marked bad, so the two marks never meet on one client.
            const bool good = !bad && rnd.chance(6);
            clientIds << db.append(u"Clients"_s, {name, address, home, work, bad, good});
        }

        // Orders spread over the last five years, the newest today; newer ones are still in
        // the workshop, older ones mostly issued.
        const int spanDays = 5 * 365;
        // Receipt numbers run from 1 in order of intake and are counted apart from the key the
        // database assigns.
        int docNum = 0;
        for (int i = 0; i < orders; ++i) {
            // Age falls evenly from 1825 days for the first order to 0 for the last; with 11
            // orders, i = 5 gives 1825 - 912 = 913. The product is taken in 64 bits because it
            // would overflow an int beyond roughly 1.18 million orders, and a single order avoids
            // dividing by zero.
            const int age = orders > 1 ? spanDays - int(qint64(spanDays) * i / (orders - 1)) : 0;
            const QDate got = today.addDays(-age);
            int status;
            // Repeated entries in the middle list act as weights: one in six still in repair, two
            // in six repaired, three in six under guarantee. Past 45 days, 3% wait for issue, and
            // the rest split 90 to 10 between archive and guarantee.
            if (age < 14)
                status = rnd.chance(70) ? 1 : 2;
            else if (age < 45)
                status = rnd.pick(QList<int>{1, 2, 2, 3, 3, 3});
            else
                status = rnd.chance(3) ? 2 : (rnd.chance(90) ? 4 : 3);
            const int t = rnd.below(int(typeIds.size()));
            const int f = rnd.below(int(firmIds.size()));
            const bool newest = i == orders - 1;
            if (newest)
                status = 1; // the last device in is waiting for a master
            // Key 0 means no master. Only orders still in repair can have it: the newest one for
            // certain, the others in 15% of cases.
            const qint64 master = (status == 1 && (newest || rnd.chance(15))) ? 0 : rnd.pick(masterIds);
            const qint64 client = rnd.pick(clientIds);
            const QString model = u"%1-%2"_s.arg(QChar(u'A' + rnd.below(26))).arg(100 + rnd.below(9900));
            const QString number = QString::number(1000000 + rnd.below(8999999));
            const bool urgent = rnd.chance(8);
            const qint64 id = db.append(
                u"MainTable"_s, {master, client, status, got, typeIds.at(t), firmIds.at(f), model, number,
                                 rnd.pick(completeness), rnd.pick(faults), urgent, false, false, ++docNum,
                                 rnd.chance(5) ? u"Клиент просил позвонить перед выдачей"_s : QString()});
            // Parts do not depend on the status: two orders in five get one to three of them,
            // priced from 20 to 610 in steps of 10.
            if (rnd.chance(40)) {
                const int n = 1 + rnd.below(3);
                for (int k = 0; k < n; ++k)
                    db.append(u"Details"_s, {id, rnd.pick(parts), double(20 + 10 * rnd.below(60))});
            }
            // The two early exits keep the child rows in step with the status: 1 has neither
            // record, 2 has a repair only, 3 and 4 have both repair and issue.
            if (status == 1)
                continue;
            // The cap at today here and on the issue date below keeps recent orders out of the
            // future while preserving the order of intake, repair and issue.
            const QDate repaired = qMin(today, got.addDays(1 + rnd.below(10)));
            // The three pairs left unpriced above fall back to 500, for example type 2 from a firm
            // of category 2.
            const double price = prices.value({t, firmCategory.at(f)}, 500.0);
            db.append(u"Repaired"_s, {id, repaired, price, rnd.pick(works)});
            if (status == 2)
                continue;
            const QDate sent = qMin(today, repaired.addDays(rnd.below(12)));
            const int months = status == 3 ? 6 : rnd.pick(QList<int>{0, 1, 3, 6});
            QDate guaranty = sent.addMonths(months);
            // The guarantee end has to agree with the status: under guarantee it lies after today,
            // in the archive it does not. A status 3 order issued 200 days ago has outlived its
            // six months, so its end moves to 30 days from now.
            if (status == 3 && guaranty <= today)
                guaranty = today.addDays(30);
            if (status == 4 && guaranty > today)
                guaranty = today;
            db.append(u"Sended"_s, {id, sent, guaranty});
        }

        // A warranty return: the issued order is marked, and a new order without a receipt
        // number carries the repair.
        const QVariant returned = db.scalar(u"SELECT MAX(Id) FROM MainTable WHERE Status = 3"_s);
        // MAX gives null when no order is under guarantee, as can happen in a small sample; the
        // return is then left out.
        if (!returned.isNull()) {
            // With this mark and status 3, ReceiptLookup reports the original order as Hidden.
            db.setField(u"MainTable"_s, returned.toLongLong(), u"Attention2"_s, true);
            // The new order copies the client, the device and also the original intake date, so
            // both fall in the same period of the register.
            QSqlQuery q = db.query(u"SELECT * FROM MainTable WHERE Id = %1"_s.arg(returned.toLongLong()));
            if (q.next())
                db.append(u"MainTable"_s, OrderRow()
                                              .masterId(q.value(u"MasterId"_s))
                                              .clientId(q.value(u"ClientId"_s))
                                              .getDate(q.value(u"GetDate"_s))
                                              .type(q.value(u"Type"_s))
                                              .firm(q.value(u"Firm"_s))
                                              .model(q.value(u"Model"_s))
                                              .number(q.value(u"Number"_s))
                                              .complection(q.value(u"Complection"_s))
                                              .diagnose(q.value(u"Diagnose"_s))
                                              .attention1(q.value(u"Attention1"_s))
                                              .attention2(true)
                                              .values());
        }

        // A few orders in the recycle bin, oldest first in its queue.
        QSqlQuery archived = db.query(u"SELECT Id FROM MainTable WHERE Status = 4 ORDER BY Id"_s);
        // Keys are gathered before any row is changed, so no update runs between two reads of the
        // query. The limit is 5 for 1000 orders and 3 for 400; fewer are binned if the archive
        // runs out first.
        QList<qint64> binned;
        while (archived.next() && binned.size() < qMax(3, orders / 200))
            if (rnd.chance(10))
                binned << archived.value(0).toLongLong();
        for (qint64 id : binned) {
            // The status stays 4 and only the flag moves the order to the bin. The Deleted rows
            // follow in ascending key order, which makes the queue oldest first.
            db.setField(u"MainTable"_s, id, u"Erased"_s, true);
            db.append(u"Deleted"_s, {id});
        }

        // The key of this tab ties the phone entry to it; the second tab stays empty.
        const qint64 tab = db.append(u"PhoneTabs"_s, {u"Поставщики"_s});
        db.append(u"Phones"_s, {tab, u"Радиодетали"_s, u"ул.Заводская 5"_s, u"24-00-11"_s, QString(),
                                u"parts@example.ru"_s, u"www.example.ru"_s, u"Скидка 5% по карте"_s});
        db.append(u"PhoneTabs"_s, {u"Личные"_s});
    });
}

} // namespace korvel
