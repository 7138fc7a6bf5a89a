#pragma once

// The feedback letter to the program's maker: who receives it, and its body.

#include <QString>

namespace korvel {

class FeedbackLetter
{
public:
    // "Name <address>"; a text without angle brackets is an address alone.
    explicit FeedbackLetter(const QString& recipient);

    const QString& contactName() const { return m_contact; }
    const QString& address() const { return m_address; }

    static QString subject();
    // Greeting, rule, the text line by line, the mark 1..5, rule and the closing line.
    QString body(const QString& text, int mark) const;

private:
    QString m_contact;
    QString m_address;
};

} // namespace korvel
