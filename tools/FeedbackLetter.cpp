/*
 * Splits the recipient into contact name and address once, in the constructor, then builds the
 * letter from them as plain text joined with "\n".
 */
#include "tools/FeedbackLetter.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace korvel {

FeedbackLetter::FeedbackLetter(const QString& recipient)
{
    const QString text = recipient.trimmed();
    const int open = text.lastIndexOf(u'<');
    // The last "<" counts, and only with ">" at the very end: "Name <box>" gives open 5 and size
    // 10, so mid(6, 3) is "box".
    if (open >= 0 && text.endsWith(u'>')) {
        m_contact = text.left(open).trimmed();
        m_address = text.mid(open + 1, text.size() - open - 2).trimmed();
    } else {
        m_address = text;
    }
}

QString FeedbackLetter::subject()
{
    return u"Отзыв о программе Корвель 2"_s;
}

QString FeedbackLetter::body(const QString& text, int mark) const
{
    const QString rule(44, u'-');
    QString typed = text;
    // Pairs go first; otherwise one "\r\n" would become two line breaks.
    typed.replace(u"\r\n"_s, u"\n"_s);
    typed.replace(u'\r', u'\n');
    QStringList lines{u"Уважаемый "_s + m_contact + u"!"_s, rule, QString()};
    lines << typed.split(u'\n');
    lines << QString() << QString() << u"Ставлю программе оценку "_s + QString::number(mark) << rule
          << u"Письмо сгенерировано программой Корвель 2"_s;
    return lines.join(u'\n');
}

} // namespace korvel
