/*
 * Turns typed phone numbers into one international form, checks that a number can receive SMS, and
 * formats it for display. Built with the phone number library, it accepts numbers of any country
 * and reads those without a country code as Russian; without it, a pattern covers Russian numbers
 * only. mobile() returns either a number or an explanation, while anyNumber() simply returns empty
 * on failure.
 */
#include "notify/PhoneNumber.h"

#ifdef KORVEL_WITH_PHONENUMBER
#include <phonenumbers/phonenumberutil.h>
#endif

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString NotMobile = u"Номер %1 не похож на номер мобильного телефона: СМС на него не дойдут."_s;
const QString NotNumber =
    u"Не удалось разобрать номер телефона «%1». Пример: 8 912 345-67-89 или +7 912 345-67-89."_s;

#ifdef KORVEL_WITH_PHONENUMBER
using i18n::phonenumbers::PhoneNumberUtil;

// Parsing alone accepts digits that merely have a plausible shape, so validity is checked as well.
bool parse(const QString& typed, i18n::phonenumbers::PhoneNumber& number)
{
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    return util.Parse(typed.trimmed().toStdString(), "RU", &number) == PhoneNumberUtil::NO_PARSING_ERROR &&
           util.IsValidNumber(number);
}

QString formatted(const i18n::phonenumbers::PhoneNumber& number, PhoneNumberUtil::PhoneNumberFormat format)
{
    std::string out;
    PhoneNumberUtil::GetInstance()->Format(number, format, &out);
    return QString::fromStdString(out);
}
#else
// 8, 7 or +7, then ten digits; a Russian mobile's start with 9.
QString russian(const QString& typed)
{
    QString digits = typed;
    digits.remove(QRegularExpression(u"[\\s()\\-.]"_s));
    // The prefix is optional, so ten bare digits pass too. "8 (912) 345-67-89" becomes
    // 89123456789, the group catches 9123456789, and the result is +79123456789. Any other
    // character or length fails the match.
    static const QRegularExpression form(u"^(?:\\+7|8|7)?(\\d{10})$"_s);
    const QRegularExpressionMatch m = form.match(digits);
    return m.hasMatch() ? u"+7"_s + m.captured(1) : QString();
}
#endif

} // namespace

PhoneNumber::Checked PhoneNumber::mobile(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
#ifdef KORVEL_WITH_PHONENUMBER
    i18n::phonenumbers::PhoneNumber number;
    if (!parse(text, number))
        return {QString(), NotNumber.arg(text)};
    const PhoneNumberUtil::PhoneNumberType type = PhoneNumberUtil::GetInstance()->GetNumberType(number);
    // In some countries the numbering does not tell mobiles from landlines; such numbers are let
    // through.
    if (type != PhoneNumberUtil::MOBILE && type != PhoneNumberUtil::FIXED_LINE_OR_MOBILE)
        return {QString(), NotMobile.arg(formatted(number, PhoneNumberUtil::INTERNATIONAL))};
    return {formatted(number, PhoneNumberUtil::E164), QString()};
#else
    const QString international = russian(text);
    if (international.isEmpty())
        return {QString(), NotNumber.arg(text)};
    // Positions 0 and 1 hold "+7", so this is the first of the ten digits.
    if (international.at(2) != u'9')
        return {QString(), NotMobile.arg(international)};
    return {international, QString()};
#endif
}

// Text that cannot be parsed is returned unchanged, so what was stored stays visible.
QString PhoneNumber::display(const QString& international)
{
#ifdef KORVEL_WITH_PHONENUMBER
    i18n::phonenumbers::PhoneNumber number;
    if (!parse(international, number))
        return international;
    return formatted(number, PhoneNumberUtil::INTERNATIONAL);
#else
    const QString n = russian(international);
    if (n.isEmpty())
        return international;
    // +7 912 345-67-89, as the library writes a Russian number
    return u"+7 %1 %2-%3-%4"_s.arg(n.mid(2, 3), n.mid(5, 3), n.mid(8, 2), n.mid(10, 2));
#endif
}

// Landlines are accepted here, unlike in mobile().
QString PhoneNumber::anyNumber(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {};
#ifdef KORVEL_WITH_PHONENUMBER
    i18n::phonenumbers::PhoneNumber number;
    if (!parse(typed, number))
        return {};
    return formatted(number, PhoneNumberUtil::E164);
#else
    return russian(typed);
#endif
}

} // namespace korvel
