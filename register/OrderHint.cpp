/*
 * Builds the hint by asking OrderAttribute for one piece after another and joining them with fixed
 * phrases. The intake and client part is present in every mode; the repair paragraph joins from
 * mode 2 and the issue and guarantee paragraph from mode 3. Many pieces run a query of their own,
 * so one hint costs a series of reads.
 */
#include "register/OrderHint.h"

#include "register/OrderAttribute.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace korvel {

QString OrderHint::build(const OrderAttribute& attr, const QSqlRecord& order, int selectionMode)
{
    auto a = [&](int code) { return attr.value(order, code); };
    // Adds a blank line only when the text does not already end in "\r". With no address and no
    // phones it does, so nothing is added.
    auto endParagraph = [](QString& text) {
        if (!text.endsWith(u'\r'))
            text += u"\r\r"_s;
    };
    QString text = u"Заказ №"_s + a(OrderSummaryCode::OrderNumber) + u" от "_s +
                   a(OrderSummaryCode::IntakeDate) + u":"_s + u"\r\r"_s;
    text += a(OrderSummaryCode::ClientName) + u" сдал в"_s +
            (order.value(u"Attention1"_s).toBool() ? u" срочный"_s : QString()) + u" ремонт устройство"_s +
            u"\r"_s;
    text += a(OrderSummaryCode::DeviceName) + u" с заводским номером "_s + a(OrderSummaryCode::SerialNumber) +
            u"\r"_s;
    // "0" and the empty text of a missing client both print no remark.
    const QString priority = a(OrderSummaryCode::ClientPriority);
    if (priority == u"1")
        text += u"(клиент находится в \"черном списке\")"_s + u"\r"_s;
    else if (priority == u"2")
        text += u"(клиент находится в \"белом списке\")"_s + u"\r"_s;
    const QString master = a(OrderSummaryCode::MasterShort);
    if (!master.isEmpty())
        text += u"Ответственный за ремонт устройства "_s + master + u"\r"_s;
    // The text so far ends in "\r", so the leading one here makes a blank line.
    text +=
        u"\rО клиенте известно, что он проживает по адресу"_s + u"\r"_s + a(OrderSummaryCode::ClientAddress);
    QString phones;
    if (const QString home = a(OrderSummaryCode::ClientHomePhone); !home.isEmpty())
        phones += u"дом.тел.: "_s + home + u"  "_s;
    if (const QString work = a(OrderSummaryCode::ClientWorkPhone); !work.isEmpty())
        phones += u"раб.тел.: "_s + work;
    if (!phones.isEmpty())
        text += u"\r"_s + phones;
    // The caller's mode decides, not the Status of the order.
    if (selectionMode > 1) {
        endParagraph(text);
        text += a(OrderSummaryCode::RepairDate) + u" аппарат был отремонтирован и помещен в ожидание."_s +
                u"\r"_s + u"В ходе ремонта было использовано "_s + a(OrderSummaryCode::PartsCount) +
                u" деталей на "_s + a(OrderSummaryCode::PartsTotal);
    }
    if (selectionMode > 2) {
        endParagraph(text);
        text += a(OrderSummaryCode::IssueDate) + u" аппарат был выдан заказчику с гарантией на "_s +
                a(OrderSummaryCode::WarrantyLength) + u"\r"_s + u"Дата окончания гарантии - "_s +
                a(OrderSummaryCode::WarrantyEnd);
    }
    return text;
}

} // namespace korvel
