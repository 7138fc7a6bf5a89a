/*
 * Supplies the message text for an event and channel and fills in its tokens. of() prefers the
 * stored row and otherwise takes fallback(). The rows are keyed by the strings of eventName() and
 * channelName(), which eventOf() and channelOf() turn back into values. fill() looks each token up
 * in tokens() and asks the caller's function for the value by its code, so this code needs no
 * knowledge of the order itself.
 */
#include "notify/MessageTemplates.h"

#include "data/Database.h"
#include "data/OrderSummaryCode.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

MessageTemplate MessageTemplates::of(NotifyEvent event, NotifyChannel channel) const
{
    QSqlQuery q = m_db.query(u"SELECT Subject, Body FROM MessageTemplates WHERE Event = ? AND Channel = ?"_s,
                             {eventName(event), channelName(channel)});
    // Only a missing row leads to the built-in text; a row saved with an empty body is returned
    // empty.
    if (!q.next())
        return fallback(event, channel);
    return {q.value(0).toString(), q.value(1).toString()};
}

void MessageTemplates::save(NotifyEvent event, NotifyChannel channel, const MessageTemplate& text)
{
    // Removing and adding in one transaction keeps one row per event and channel, and the old text
    // survives if the append fails.
    m_db.transaction([&] {
        m_db.exec(u"DELETE FROM MessageTemplates WHERE Event = ? AND Channel = ?"_s,
                  {eventName(event), channelName(channel)});
        m_db.append(u"MessageTemplates"_s, {eventName(event), channelName(channel), text.subject, text.body});
    });
}

MessageTemplate MessageTemplates::fallback(NotifyEvent event, NotifyChannel channel)
{
    const bool sms = channel == NotifyChannel::Sms;
    switch (event) {
    case NotifyEvent::Ready:
        if (sms)
            return {QString(), u"Ваш аппарат [HardwareFullName] готов, квитанция № [DocNum], к оплате "
                               u"[FullPrice]; [OrgName], тел. [OrgPhone]"_s};
        return {
            u"Аппарат готов: квитанция № [DocNum]"_s,
            u"Здравствуйте, [ClientName]!\n\nВаш аппарат [HardwareFullName] отремонтирован и ждёт вас.\n"
            u"Квитанция № [DocNum], к оплате [FullPrice]\n\n[OrgName]\n[OrgAddress]\nтел. [OrgPhone]\n"_s};
    case NotifyEvent::Reminder:
        if (sms)
            return {QString(), u"Напоминаем: аппарат [HardwareFullName] (квитанция № [DocNum]) готов и ждёт "
                               u"вас. [OrgName], тел. [OrgPhone]"_s};
        return {u"Напоминание: аппарат готов, квитанция № [DocNum]"_s,
                u"Здравствуйте, [ClientName]!\n\nНапоминаем, что ваш аппарат [HardwareFullName] "
                u"отремонтирован и ждёт вас.\nКвитанция № [DocNum], к оплате [FullPrice]\n\n[OrgName]\n"
                u"[OrgAddress]\nтел. [OrgPhone]\n"_s};
    case NotifyEvent::Manual:
        break;
    }
    // A manual message is written by hand, so the body starts empty; only an e-mail gets a
    // subject.
    return {sms ? QString() : u"Ваш заказ № [DocNum]"_s, QString()};
}

// These strings are stored as keys: changing one would orphan the rows saved under it, and
// eventOf() would read it as Manual.
QString MessageTemplates::eventName(NotifyEvent event)
{
    switch (event) {
    case NotifyEvent::Ready:
        return u"ready"_s;
    case NotifyEvent::Reminder:
        return u"reminder"_s;
    case NotifyEvent::Manual:
        break;
    }
    return u"manual"_s;
}

QString MessageTemplates::channelName(NotifyChannel channel)
{
    return channel == NotifyChannel::Sms ? u"sms"_s : u"email"_s;
}

NotifyEvent MessageTemplates::eventOf(const QString& name)
{
    if (name == u"ready")
        return NotifyEvent::Ready;
    // An unknown name becomes Manual, and in channelOf() an unknown channel becomes Email, so
    // neither reports bad data.
    return name == u"reminder" ? NotifyEvent::Reminder : NotifyEvent::Manual;
}

NotifyChannel MessageTemplates::channelOf(const QString& name)
{
    return name == u"sms" ? NotifyChannel::Sms : NotifyChannel::Email;
}

QString MessageTemplates::eventTitle(NotifyEvent event)
{
    switch (event) {
    case NotifyEvent::Ready:
        return u"Аппарат готов"_s;
    case NotifyEvent::Reminder:
        return u"Напоминание"_s;
    case NotifyEvent::Manual:
        break;
    }
    return u"Сообщение"_s;
}

QString MessageTemplates::channelTitle(NotifyChannel channel)
{
    return channel == NotifyChannel::Sms ? u"СМС"_s : u"Эл. почта"_s;
}

const QList<MessageTemplates::Token>& MessageTemplates::tokens()
{
    using C = OrderSummaryCode;
    // A name must be Latin letters in square brackets, or the pattern in fill() will not find it.
    // [DocNum] is the receipt number and [HardwareId] the order number, two different codes.
    static const QList<Token> list = {
        {u"[ClientName]"_s, C::ClientName, u"Ф.И.О. клиента"_s},
        {u"[HardwareFullName]"_s, C::DeviceName, u"аппарат (тип, фирма, модель)"_s},
        {u"[HardwareType]"_s, C::TypeName, u"тип аппарата"_s},
        {u"[HardwareFirm]"_s, C::FirmName, u"фирма"_s},
        {u"[HardwareModel]"_s, C::Model, u"модель"_s},
        {u"[DocNum]"_s, C::ReceiptNumber, u"номер квитанции"_s},
        {u"[HardwareId]"_s, C::OrderNumber, u"номер заказа"_s},
        {u"[GetDate]"_s, C::IntakeDate, u"дата приёма"_s},
        {u"[RepairPrice]"_s, C::RepairPrice, u"цена ремонта"_s},
        {u"[FullPrice]"_s, C::FullPrice, u"полная цена"_s},
        {u"[OrgName]"_s, C::WorkshopName, u"название мастерской"_s},
        {u"[OrgAddress]"_s, C::WorkshopAddress, u"адрес мастерской"_s},
        {u"[OrgPhone]"_s, C::WorkshopPhone, u"телефон мастерской"_s},
    };
    return list;
}

QString MessageTemplates::fill(const QString& text, const std::function<QString(int code)>& attributes)
{
    // The pattern runs over the template alone, so a value that itself contains [DocNum], say a
    // client's name, is inserted as it is and not expanded again.
    static const QRegularExpression token(u"\\[[A-Za-z]+\\]"_s);
    QString out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        // Starts as the token itself, so one that is not in the list goes out unchanged.
        QString replaced = m.captured();
        for (const Token& t : tokens())
            if (t.name.compare(m.captured(), Qt::CaseInsensitive) == 0) {
                replaced = attributes(t.code);
                break;
            }
        out += replaced;
        from = m.capturedEnd();
        // A value that ends a sentence's abbreviation ("руб.") takes the text's full stop.
        if (replaced.endsWith(u'.') && from < text.size() && text.at(from) == u'.')
            ++from;
    }
    // The text after the last token, or the whole text when it has none.
    out += QStringView(text).mid(from);
    return out;
}

} // namespace korvel
