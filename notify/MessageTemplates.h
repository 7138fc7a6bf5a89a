#pragma once

// The texts clients are sent, one per event and channel, kept in the register
// (MessageTemplates) so every desk sends the same; a missing row means the program's own
// text. Texts name the order's fields by the documents' tokens ([ClientName], [DocNum], ...).

#include <QList>
#include <QString>
#include <functional>

namespace korvel {

class Database;

enum class NotifyEvent
{
    Ready,    // marked repaired
    Reminder, // repaired and not collected
    Manual,   // written at the desk
};

enum class NotifyChannel
{
    Sms,
    Email,
};

struct MessageTemplate
{
    QString subject; // e-mail only
    QString body;
};

class MessageTemplates
{
public:
    explicit MessageTemplates(Database& db) : m_db(db) {}

    MessageTemplate of(NotifyEvent event, NotifyChannel channel) const;
    void save(NotifyEvent event, NotifyChannel channel, const MessageTemplate& text);
    static MessageTemplate fallback(NotifyEvent event, NotifyChannel channel);

    // The names stored in the register and the outbox.
    static QString eventName(NotifyEvent event);
    static QString channelName(NotifyChannel channel);
    static NotifyEvent eventOf(const QString& name);
    static NotifyChannel channelOf(const QString& name);
    // What the desk reads: "Аппарат готов", "СМС".
    static QString eventTitle(NotifyEvent event);
    static QString channelTitle(NotifyChannel channel);

    struct Token
    {
        QString name; // "[ClientName]"
        int code;     // OrderSummaryCode
        QString title;
    };
    static const QList<Token>& tokens();
    // The text with every token replaced by attributes(code); tokens match in any letter case,
    // and an unknown one is left as written.
    static QString fill(const QString& text, const std::function<QString(int code)>& attributes);

private:
    Database& m_db;
};

} // namespace korvel
