/*
 * Turns an attribute code into printable text. The row of the order passed to value() supplies
 * plain fields directly and, through Id, MasterId, ClientId, Type and Firm, the keys for reading
 * the related tables; a few codes use workshop settings or the whole register instead. Nothing is
 * kept between calls, so asking for ten attributes repeats the reads behind each of them. Missing
 * data mostly becomes empty text, which callers such as OrderHint test to leave a phrase out.
 */
#include "register/OrderAttribute.h"

#include "data/Addition.h"
#include "data/Database.h"
#include "settings/Settings.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A null field and a column the record does not have both come out as an empty string, since
// QSqlRecord::value returns an invalid variant for an unknown name.
QString text(const QSqlRecord& r, const QString& column)
{
    const QVariant v = r.value(column);
    return v.isNull() ? QString() : v.toString();
}

// A null or unreadable date gives empty text. The format follows the application's default locale,
// so the result is for display and not for SQL or parsing back.
QString dateText(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

} // namespace

OrderAttribute::OrderAttribute(const Database& db, const Settings& settings) : m_db(db), m_settings(settings)
{}

// The phrases are lower-case predicates, meant to follow a subject in a sentence.
QString OrderAttribute::statusWord(int status)
{
    switch (status) {
    case 1:
        return u"находится в ремонте"_s;
    case 2:
        return u"отремонтирован, но еще не выдан"_s;
    case 3:
        return u"находится на гарантии"_s;
    case 4:
        return u"находится в архиве"_s;
    case 5:
        return u"находится в корзине"_s;
    default:
        return {};
    }
}

// The dates may come in either order and the result is never negative; an invalid date gives 0.
// Example: 15.01 to 14.03 starts as 2 months, but day 14 is before day 15 and March has more days,
// so the result is 1; 15.03 would give 2.
int OrderAttribute::wholeMonths(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    const QDate start = std::min(from, to);
    const QDate end = std::max(from, to);
    int months = (end.year() - start.year()) * 12 + end.month() - start.month();
    // A month counts once its day is reached, or the end month has no such day: 31.01 plus
    // one month is 28.02 (29.02), as the guarantee end is clamped.
    if (months > 0 && end.day() < start.day() && end.day() < end.daysInMonth())
        --months;
    return months;
}

// The currency suffix is read from the settings on each call and appended with no separator of its
// own.
QString OrderAttribute::sum(Money value) const
{
    return value.text() + CurrencySuffix(m_settings);
}

// Reads one column of the first row. The text in otherwise stands only for a missing row: a row
// whose column is null gives an empty string.
QString OrderAttribute::lookup(const QString& sql, const QString& column, const QString& otherwise) const
{
    QSqlQuery q = m_db.query(sql);
    if (!q.next())
        return otherwise;
    const QVariant v = q.value(column);
    return v.isNull() ? QString() : v.toString();
}

QString OrderAttribute::value(const QSqlRecord& order, int code, const QString& fallback) const
{
    // Kept as text because the order number is printed as it stands; the queries below convert it
    // back to a number, which also keeps arbitrary text out of the SQL.
    QString id = text(order, u"Id"_s);
    // A null key reads as 0 here and in the client key below, so the lookup runs for key 0 instead
    // of failing.
    const qint64 masterId = order.value(u"MasterId"_s).toLongLong();
    const qint64 clientId = order.value(u"ClientId"_s).toLongLong();

    // The form runs only on a query already positioned on the master's row. Without that check a
    // missing master would print as the bare punctuation of the short form, and OrderHint could
    // not tell from an empty string that nobody is assigned.
    auto master = [&](const std::function<QString(const QSqlQuery&)>& form) {
        QSqlQuery q = m_db.query(u"SELECT * FROM Users WHERE Id = %1"_s.arg(masterId));
        return q.next() ? form(q) : QString();
    };
    auto initial = [](const QVariant& v) { return v.toString().left(1); };
    auto client = [&](const QString& column, const QString& otherwise) {
        return lookup(u"SELECT * FROM Clients WHERE Id = %1"_s.arg(clientId), column, otherwise);
    };
    auto repaired = [&](const QString& column) {
        return lookup(u"SELECT * FROM Repaired WHERE HardwareId = %1"_s.arg(id.toLongLong()), column,
                      QString());
    };
    // Returns the query before its first row: each caller must call next() and handle false, which
    // means the order has no issue record.
    auto sended = [&]() {
        return m_db.query(u"SELECT * FROM Sended WHERE HardwareId = %1"_s.arg(id.toLongLong()));
    };
    // The total comes back in the form Money::sumOf produces, so it is read with fromKopecksValue.
    // A single stored price, as in repairPrice below, goes through fromStored; the two readers are
    // not interchangeable.
    auto partsSum = [&]() {
        return Money::fromKopecksValue(m_db.scalar(
            u"SELECT %1 AS SumPrice FROM Details WHERE HardwareId = %2"_s.arg(Money::sumOf(u"Price"_s))
                .arg(id.toLongLong())));
    };
    auto repairPrice = [&]() {
        return Money::fromStored(
            m_db.scalar(u"SELECT Price FROM Repaired WHERE HardwareId = %1"_s.arg(id.toLongLong())));
    };

    // The lambdas above touch the database only when a case calls them, so a code answered from
    // the row or the settings costs no query.
    switch (code) {
    case OrderSummaryCode::OrderNumber:
        return id;
    case OrderSummaryCode::IntakeDate:
        return dateText(order.value(u"GetDate"_s));
    case OrderSummaryCode::MasterShort:
        return master([&](const QSqlQuery& q) {
            return q.value(u"LastName"_s).toString() + u' ' + initial(q.value(u"FirstName"_s)) + u'.' +
                   initial(q.value(u"FatherName"_s)) + u'.';
        });
    case OrderSummaryCode::MasterFull:
        return master([](const QSqlQuery& q) {
            return q.value(u"LastName"_s).toString() + u' ' + q.value(u"FirstName"_s).toString() + u' ' +
                   q.value(u"FatherName"_s).toString();
        });
    case OrderSummaryCode::MasterPhone:
        return master([](const QSqlQuery& q) { return q.value(u"Phone"_s).toString(); });
    case OrderSummaryCode::Notes:
        return text(order, u"MemoField"_s);
    case OrderSummaryCode::TypeName:
        return lookup(u"SELECT * FROM Types WHERE Id = %1"_s.arg(order.value(u"Type"_s).toLongLong()),
                      u"Name"_s, QString());
    // A null type prints as "0" here, unlike the receipt number below, where null prints as empty.
    case OrderSummaryCode::TypeKey:
        return QString::number(order.value(u"Type"_s).toLongLong());
    case OrderSummaryCode::FirmName:
        return lookup(u"SELECT * FROM Firms WHERE Id = %1"_s.arg(order.value(u"Firm"_s).toLongLong()),
                      u"Name"_s, QString());
    case OrderSummaryCode::Model:
        return text(order, u"Model"_s);
    case OrderSummaryCode::SerialNumber:
        return text(order, u"Number"_s);
    case OrderSummaryCode::DeviceName:
        return text(order, u"Name"_s);
    case OrderSummaryCode::StatedFault:
        return text(order, u"Diagnose"_s);
    case OrderSummaryCode::Completeness:
        return text(order, u"Complection"_s);
    case OrderSummaryCode::StatusWord:
        return statusWord(order.value(u"Status"_s).toInt());
    case OrderSummaryCode::FirmCategoryKey:
        return lookup(u"SELECT * FROM Firms WHERE Id = %1"_s.arg(order.value(u"Firm"_s).toLongLong()),
                      u"Category"_s, QString());
    // The substitute wording appears only when no client row exists; a client with a null name
    // prints as empty.
    case OrderSummaryCode::ClientName:
        return client(u"Name"_s, u"не определен"_s);
    case OrderSummaryCode::ClientAddress:
        return client(u"Address"_s, QString());
    case OrderSummaryCode::ClientHomePhone:
        return client(u"PhoneH"_s, QString());
    case OrderSummaryCode::ClientWorkPhone:
        return client(u"PhoneW"_s, QString());
    // Gives "0", "1" for TooBad or "2" for TooGood, and empty text without a client. TooGood is
    // tested last, so it wins when both flags are set. OrderHint compares against these exact
    // strings.
    case OrderSummaryCode::ClientPriority: {
        QSqlQuery q = m_db.query(u"SELECT * FROM Clients WHERE Id = %1"_s.arg(clientId));
        if (!q.next())
            return {};
        QString mark = u"0"_s;
        if (q.value(u"TooBad"_s).toBool())
            mark = u"1"_s;
        if (q.value(u"TooGood"_s).toBool())
            mark = u"2"_s;
        return mark;
    }
    // Null must stay empty: an order can lack a receipt number, and toLongLong would print it as
    // 0.
    case OrderSummaryCode::ReceiptNumber:
        return order.value(u"DocNum"_s).isNull() ? QString()
                                                 : QString::number(order.value(u"DocNum"_s).toLongLong());
    case OrderSummaryCode::RepairPrice: {
        return sum(repairPrice());
    }
    // Diagnose of Repaired holds the work done, while the column of the same name in MainTable is
    // the stated fault.
    case OrderSummaryCode::WorkDone:
        return repaired(u"Diagnose"_s);
    case OrderSummaryCode::RepairDate: {
        QSqlQuery q = m_db.query(u"SELECT * FROM Repaired WHERE HardwareId = %1"_s.arg(id.toLongLong()));
        return q.next() ? dateText(q.value(u"RepairDate"_s)) : QString();
    }
    // The amounts are added as Money before formatting, so the suffix appears once: a repair at
    // 350 with parts at 20 and 30 gives 400.
    case OrderSummaryCode::FullPrice: {
        return sum(repairPrice() + partsSum());
    }
    case OrderSummaryCode::IssueDate: {
        QSqlQuery q = sended();
        return q.next() ? dateText(q.value(u"SendDate"_s)) : QString();
    }
    // No issue record gives empty text, but a record lacking either date gives "0 мес.", because
    // wholeMonths returns 0 for an invalid date. Issue on 10.03 with the guarantee ending on 10.09
    // gives "6 мес.".
    case OrderSummaryCode::WarrantyLength: {
        QSqlQuery q = sended();
        if (!q.next())
            return {};
        return QString::number(
                   wholeMonths(q.value(u"SendDate"_s).toDate(), q.value(u"GuarantyDate"_s).toDate())) +
               u" мес."_s;
    }
    case OrderSummaryCode::WarrantyEnd: {
        QSqlQuery q = sended();
        return q.next() ? dateText(q.value(u"GuarantyDate"_s)) : QString();
    }
    case OrderSummaryCode::PartsTotal: {
        return sum(partsSum());
    }
    // COUNT(Price) skips rows whose price is null, so this counts priced rows of Details.
    case OrderSummaryCode::PartsCount: {
        const QVariant n = m_db.scalar(
            u"SELECT COUNT(Price) AS DetailCount FROM Details WHERE HardwareId = %1"_s.arg(id.toLongLong()));
        return QString::number(n.isNull() ? 0 : n.toLongLong());
    }
    case OrderSummaryCode::WorkshopName:
        return m_settings.get(keys::OrgName);
    case OrderSummaryCode::WorkshopAddress:
        return m_settings.get(keys::OrgAddress);
    case OrderSummaryCode::WorkshopPhone:
        return m_settings.get(keys::OrgPhone);
    case OrderSummaryCode::WorkshopFax:
        return m_settings.get(keys::OrgFax);
    case OrderSummaryCode::WorkshopEMail:
        return m_settings.get(keys::OrgEMail);
    case OrderSummaryCode::Director:
        return m_settings.get(keys::OrgDirector);
    case OrderSummaryCode::ChiefAccountant:
        return m_settings.get(keys::OrgAccounter);
    // These two codes ignore the order and look at the whole of MainTable; an empty table gives
    // null and so empty text.
    case OrderSummaryCode::FirstIntakeYear:
    case OrderSummaryCode::LastIntakeYear: {
        const QString agg = code == OrderSummaryCode::FirstIntakeYear ? u"MIN"_s : u"MAX"_s;
        const QVariant v =
            // The year of the extreme date, not the extreme of the years: the index finds it.
            m_db.scalar(u"SELECT %1 FROM MainTable"_s.arg(m_db.dialect().yearOf(agg + u"(GetDate)"_s)));
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    }
    // Only an unknown code reaches the fallback. A known code with no data does not use it.
    default:
        return fallback;
    }
}

} // namespace korvel
