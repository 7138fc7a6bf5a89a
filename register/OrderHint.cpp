/*
 * Composes the Russian text of an order's hint from OrderAttribute values, asked for by number.
 * The client, device, master and contacts come first, and the list's selection mode decides how
 * much of the later history follows. Line breaks are bare carriage returns.
 */
#include "register/OrderHint.h"

#include "register/OrderAttribute.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace korvel {

QString OrderHint::build(const OrderAttribute& attr, const QSqlRecord& order, int selectionMode)
{
    auto a = [&](int code) { return attr.value(order, code); };
    // Text already ending in a break gets no more, as when both the address and the phones are
    // empty.
    auto endParagraph = [](QString& text) {
        if (!text.endsWith(u'\r'))
            text += u"\r\r"_s;
    };
    QString text = u"Заказ №"_s + a(0) + u" от "_s + a(1) + u":"_s + u"\r\r"_s;
    // Each optional word brings its own leading space, so the sentence reads right without it.
    text += a(16) + u" сдал в"_s + (order.value(u"Attention1"_s).toBool() ? u" срочный"_s : QString()) +
            u" ремонт устройство"_s + u"\r"_s;
    text += a(11) + u" с заводским номером "_s + a(10) + u"\r"_s;
    const QString priority = a(20);
    if (priority == u"1")
        text += u"(клиент находится в \"черном списке\")"_s + u"\r"_s;
    else if (priority == u"2")
        text += u"(клиент находится в \"белом списке\")"_s + u"\r"_s;
    const QString master = a(2);
    if (!master.isEmpty())
        text += u"Ответственный за ремонт устройства "_s + master + u"\r"_s;
    text += u"\rО клиенте известно, что он проживает по адресу"_s + u"\r"_s + a(17);
    QString phones;
    if (const QString home = a(18); !home.isEmpty())
        phones += u"дом.тел.: "_s + home + u"  "_s;
    if (const QString work = a(19); !work.isEmpty())
        phones += u"раб.тел.: "_s + work;
    if (!phones.isEmpty())
        text += u"\r"_s + phones;
    // The paragraphs add up: mode 2 gets the repair one, mode 3 and above also the issue one.
    if (selectionMode > 1) {
        endParagraph(text);
        text += a(24) + u" аппарат был отремонтирован и помещен в ожидание."_s + u"\r"_s +
                u"В ходе ремонта было использовано "_s + a(30) + u" деталей на "_s + a(29);
    }
    if (selectionMode > 2) {
        endParagraph(text);
        text += a(26) + u" аппарат был выдан заказчику с гарантией на "_s + a(27) + u"\r"_s +
                u"Дата окончания гарантии - "_s + a(28);
    }
    return text;
}

} // namespace korvel
