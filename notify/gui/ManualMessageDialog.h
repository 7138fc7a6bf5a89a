#pragma once

// "Написать клиенту": a message to the order's client, written at the desk, by SMS or e-mail,
// previewed as it will be sent and queued in the outbox.

#include "notify/MessageTemplates.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korvel {

class Database;
class Settings;

class ManualMessageDialog : public QDialog
{
    Q_OBJECT

public:
    ManualMessageDialog(Database& db, const Settings& settings, qint64 orderId, QWidget* parent = nullptr);

    qint64 queuedId() const { return m_queued; }

private:
    void channelChosen();
    void updatePreview();
    void queue();
    NotifyChannel channel() const;

    Database& m_db;
    const Settings& m_settings;
    qint64 m_orderId;
    QString m_mobile;
    QString m_email;
    qint64 m_queued = 0;
    QComboBox* m_channel;
    QLabel* m_address;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QLabel* m_length;
};

} // namespace korvel
