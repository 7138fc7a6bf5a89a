/*
 * Reads the reference lists, proposes and checks receipt numbers, finds customers and streets on
 * file, and writes a new repair order. finish runs validate and, if that gives Ok, write, which
 * adds the order and, where needed, its customer in one transaction. Nothing read is kept between
 * calls, so each answer reflects the database at that moment. Refusals are shown to the user here
 * and returned as an outcome, so a caller need not show them again. The number can be taken
 * between check and write, so write deals with that case once more.
 */
#include "register/intake/Intake.h"

#include "core/Exception.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/OrderRow.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Matched exactly, letter case included: an address with "Ул." or "улица" gets no completion.
const QString StreetMark = u"ул."_s;
const QString IntakeCaption = u"Добавление устройства"_s;
const QString GapCaption = u"Поиск пропусков"_s;

// A typed text inside a LIKE pattern matches itself only.
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The escape character is escaped too, or a typed "!" would act on the character after it.
        // "5%_a!" becomes "5!%!_a!!"; the query has to name the same character in its ESCAPE
        // clause.
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out;
}

// Keeps a null column apart from an empty text, a difference that callers can test with isNull.
QVariant textOrNull(const QVariant& v)
{
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

// What a field holds, as a text column stores it: an empty field gives an empty text.
QString stored(const QString& text)
{
    return text.isNull() ? u""_s : text;
}

// Blanks around the number are allowed: " 12 " gives 12. An empty text, "12a" or a value too large
// for an int gives no number.
std::optional<int> parseNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

Intake::Intake(Database& db, const Settings& settings) : m_db(db), m_settings(settings) {}

bool Intake::booksReady(const Database& db)
{
    const int firms = db.scalar(u"SELECT COUNT(*) FROM Firms"_s).toInt();
    const int types = db.scalar(u"SELECT COUNT(*) FROM Types"_s).toInt();
    if (firms > 0 && types > 0)
        return true;
    ShowInfo(u"У Вас не готовы справочники типов и фирм.\rСначала заполните их."_s, IntakeCaption, true);
    return false;
}

// The query must return the Id in its first column and the caption in its second; its order
// becomes the order of the list.
QList<NamedItem> Intake::items(const QString& sql) const
{
    QList<NamedItem> list;
    QSqlQuery q = m_db.query(sql);
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    return list;
}

QList<NamedItem> Intake::masters() const
{
    // A null part would make the whole joined caption null, hence the COALESCE on each name. The
    // sort expression repeats the caption, so the two must be changed together; the closing 1
    // means the first column, the Id, and settles equal captions.
    return items(
        u"SELECT Id, COALESCE(LastName, '') || ' ' || substr(COALESCE(FirstName, ''), 1, 1) || '.' || "
        u"substr(COALESCE(FatherName, ''), 1, 1) || '.' AS ShortName FROM Users ORDER BY %1, 1"_s.arg(
            m_db.dialect().collated(
                u"(COALESCE(LastName, '') || ' ' || substr(COALESCE(FirstName, ''), 1, 1) || "
                u"'.' || substr(COALESCE(FatherName, ''), 1, 1) || '.')"_s)));
}

QList<NamedItem> Intake::firms() const
{
    return items(u"SELECT Id, Name FROM Firms ORDER BY %1, Id"_s.arg(m_db.dialect().collated(u"Name"_s)));
}

QList<NamedItem> Intake::types() const
{
    return items(u"SELECT Id, Name FROM Types ORDER BY %1, Id"_s.arg(m_db.dialect().collated(u"Name"_s)));
}

// MAX is null on a table without numbers, and counting then starts at 1. Gaps are ignored: 1, 2
// and 7 give 8.
int Intake::nextReceiptNumber() const
{
    const QVariant last = m_db.scalar(u"SELECT MAX(DocNum) FROM MainTable"_s);
    return last.isNull() ? 1 : last.toInt() + 1;
}

// Follows the sorted numbers as long as each is one above the last, and proposes the number after
// that first run. 5, 6, 8 gives 7, and an unbroken 5, 6, 7 gives 8. Numbers below the smallest are
// not considered.
std::optional<int> Intake::findGap() const
{
    QList<int> numbers;
    QSqlQuery q = m_db.query(u"SELECT DocNum FROM MainTable WHERE DocNum IS NOT NULL ORDER BY DocNum"_s);
    while (q.next())
        numbers.append(q.value(0).toInt());
    if (numbers.size() < 2) {
        ShowInfo(u"Слишком мало использовано квитанций для поиска."_s, GapCaption, true);
        return std::nullopt;
    }
    int last = numbers.constFirst();
    for (qsizetype i = 1; i < numbers.size() && numbers.at(i) == last + 1; ++i)
        last = numbers.at(i);
    const int candidate = last + 1;
    // Looked up once more, because another desk may have written this number after the list was
    // read.
    if (receiptNumberUsed(candidate)) {
        ShowInfo(u"Пропусков в номерах квитанций не найдено."_s, GapCaption, true);
        return std::nullopt;
    }
    return candidate;
}

bool Intake::receiptNumberUsed(int number) const
{
    return m_db.scalar(u"SELECT COUNT(*) FROM MainTable WHERE DocNum = %1"_s.arg(number)).toInt() > 0;
}

// A text that is not a whole number gets the same message as an empty field. A free number returns
// true without a message.
bool Intake::checkNumber(const QString& text) const
{
    const std::optional<int> number = parseNumber(text);
    if (!number) {
        ShowInfo(u"Заполните, пожалуйста, поле \"номер квитанции\"."_s, u"Что же Вы хотите проверять?"_s,
                 true);
        return false;
    }
    if (receiptNumberUsed(*number)) {
        ShowInfo(u"Квитанция с таким номером уже существует!"_s, u"Проверка номера квитанции"_s, true);
        return false;
    }
    return true;
}

QString Intake::workload(qint64 masterId) const
{
    // Id 0 is the undefined row that the wizard puts on top of the masters, not a user, so there
    // is nothing to count.
    if (masterId == 0)
        return u"нет"_s;
    const int count =
        m_db.scalar(u"SELECT COUNT(*) FROM MainTable WHERE MasterId = %1 AND Status = 1"_s.arg(masterId))
            .toInt();
    return QString::number(count) + u" шт."_s;
}

// The price hangs on the firm's category, not on the firm itself: the firm gives the category, and
// category and type together give the price. A firm that is unknown or has no category is looked
// up under -1.
QString Intake::priceText(qint64 typeId, qint64 firmId) const
{
    const QVariant category = m_db.scalar(u"SELECT Category FROM Firms WHERE Id = %1"_s.arg(firmId));
    const qint64 categoryId = category.isNull() ? -1 : category.toLongLong();
    const QVariant price = m_db.scalar(
        u"SELECT Price FROM Prices WHERE CategoryId = %1 AND TypeId = %2"_s.arg(categoryId).arg(typeId));
    if (price.isNull())
        return u"не задана"_s;
    return Money::fromStored(price).text() + CurrencySuffix(m_settings);
}

QList<ClientMatch> Intake::clientsStartingWith(const QString& prefix) const
{
    QList<ClientMatch> list;
    // An empty prefix would match the start of each name and list all customers.
    if (prefix.isEmpty())
        return list;
    // Compares the first characters of the name, as many as were typed, instead of using LIKE, so
    // a typed "%" or "_" needs no escaping. The prefix is bound twice: once for its length, once
    // for the comparison.
    const QString match = m_db.dialect().equalsIgnoringCase(u"substr(Name, 1, length(CAST(? AS TEXT)))"_s,
                                                            u"CAST(? AS TEXT)"_s);
    QSqlQuery q = m_db.query(u"SELECT Id, Name, Address, PhoneH, PhoneW, TooBad, TooGood FROM Clients "
                             u"WHERE "_s +
                                 match + u" ORDER BY "_s + m_db.dialect().collated(u"Name"_s) + u", Id"_s,
                             {prefix, prefix});
    while (q.next()) {
        ClientMatch c;
        c.id = q.value(0).toLongLong();
        c.name = q.value(1).toString();
        c.address = textOrNull(q.value(2));
        c.homePhone = textOrNull(q.value(3));
        c.workPhone = textOrNull(q.value(4));
        c.blackListed = q.value(5).toBool();
        c.whiteListed = q.value(6).toBool();
        list.append(c);
    }
    return list;
}

// Returns what is missing from the street being typed, taken from the first fitting address on
// file. With "ул.Са" typed and "ул.Садовая 7" on file, it gives "довая ", with the blank, so that
// the house number can follow.
QString Intake::streetCompletion(const QString& address) const
{
    const qsizetype mark = address.indexOf(StreetMark);
    if (mark < 0)
        return {};
    const QString street = address.mid(mark + StreetMark.size());
    // A blank after the mark, as in "ул.Садовая 7", means the street is already finished.
    if (street.isEmpty() || street.contains(u' '))
        return {};
    const QString wanted = StreetMark + street;
    // LIKE may ignore letter case on one engine and not on the other; the exact match below
    // makes both pick the same address.
    QSqlQuery q = m_db.query(u"SELECT Address FROM Clients WHERE Address LIKE ? ESCAPE '!' ORDER BY "_s +
                                 m_db.dialect().collated(u"Address"_s),
                             {u"%"_s + likeLiteral(wanted) + u"%"_s});
    while (q.next()) {
        const QString found = q.value(0).toString();
        const qsizetype at = found.indexOf(wanted);
        if (at < 0)
            continue;
        // Starts behind the mark, so it still holds the typed part: "Садовая 7" is cut after its
        // blank to "Садовая ", and the two typed letters are dropped on return.
        QString rest = found.mid(at + StreetMark.size());
        const qsizetype blank = rest.indexOf(u' ');
        if (blank >= 0)
            rest.truncate(blank + 1);
        return rest.mid(street.size());
    }
    return {};
}

// Stops at the first refusal, so the user gets one message at a time: model, number present, whole
// number, number free. The parsed number goes back in the result for write to use.
IntakeResult Intake::validate(const IntakeOrder& order) const
{
    IntakeResult result;
    if (order.model.trimmed().isEmpty()) {
        ShowInfo(u"Вы не заполнили обязательные поля!"_s, u"Внимание"_s, true);
        result.outcome = IntakeOutcome::ModelMissing;
        return result;
    }
    if (order.receiptNumber.trimmed().isEmpty()) {
        ShowInfo(u"Укажите, пожалуйста, номер квитанции."_s, IntakeCaption, true);
        result.outcome = IntakeOutcome::NumberMissing;
        return result;
    }
    const std::optional<int> number = parseNumber(order.receiptNumber);
    if (!number) {
        ShowInfo(u"Номер квитанции должен быть целым числом."_s, IntakeCaption, true);
        result.outcome = IntakeOutcome::NumberNotInteger;
        return result;
    }
    result.receiptNumber = *number;
    if (receiptNumberUsed(*number)) {
        ShowInfo(u"Такой номер квитанции уже существует!"_s, IntakeCaption, true);
        result.outcome = IntakeOutcome::NumberUsed;
    }
    return result;
}

IntakeResult Intake::write(const IntakeOrder& order, int receiptNumber)
{
    IntakeResult result;
    result.receiptNumber = receiptNumber;
    // The error itself is not examined. After a failure the number is looked up again: if it is in
    // use, this becomes an ordinary refusal, otherwise the exception goes on to the caller.
    try {
        m_db.transaction([&] {
            result.clientId = order.clientId;
            // 0 stands for a customer not yet on file. The record has to be appended before the
            // order, which stores its Id.
            if (result.clientId == 0)
                result.clientId = m_db.append(u"Clients"_s, {stored(order.clientName), stored(order.address),
                                                             stored(order.homePhone), stored(order.workPhone),
                                                             false, false});
            result.orderId = m_db.append(u"MainTable"_s, OrderRow()
                                                             .masterId(order.masterId)
                                                             .clientId(result.clientId)
                                                             .getDate(order.intakeDate)
                                                             .type(order.typeId)
                                                             .firm(order.firmId)
                                                             .model(stored(order.model))
                                                             .number(stored(order.serialNumber))
                                                             .complection(stored(order.completeness))
                                                             .diagnose(stored(order.diagnose))
                                                             .attention1(order.urgent)
                                                             .docNum(receiptNumber)
                                                             .memo(stored(order.notes))
                                                             .values());
            // Runs inside the transaction, so that what belongs to the order is written together
            // with it; it needs the Id that append has just returned.
            if (order.alongside)
                order.alongside(result.orderId);
        });
    } catch (const DatabaseError&) {
        // Another desk took the number since it was checked: the unique index refused it.
        if (!receiptNumberUsed(receiptNumber))
            throw;
        ShowInfo(u"Такой номер квитанции уже существует!"_s, IntakeCaption, true);
        // Built afresh with both Ids 0, because result may already hold Ids from the failed
        // attempt.
        return {IntakeOutcome::NumberUsed, 0, 0, receiptNumber};
    }
    return result;
}

IntakeResult Intake::finish(const IntakeOrder& order)
{
    const IntakeResult checked = validate(order);
    if (checked.outcome != IntakeOutcome::Ok)
        return checked;
    return write(order, checked.receiptNumber);
}

} // namespace korvel
