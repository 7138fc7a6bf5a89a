#pragma once

// "Тексты сообщений клиентам": the text of each event for each channel, kept in the register,
// with the order's fields put in by name and a preview of the text as it will be sent, for
// SMS with its length in parts.

#include "notify/MessageTemplates.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korvel {

class Database;
class Settings;

class MessageTemplatesDialog : public QDialog
{
    Q_OBJECT

public:
    // previewOrder: the order the preview is filled from; 0 for the newest one.
    MessageTemplatesDialog(Database& db, const Settings& settings, qint64 previewOrder = 0,
                           QWidget* parent = nullptr);

    // "СМС: 75 знаков, 2 части (кириллица)"
    static QString smsLengthText(const QString& text);

private:
    void showTemplate();
    void keepEdited();
    void updatePreview();
    void insertToken(int index);
    void save();
    NotifyEvent currentEvent() const;
    NotifyChannel currentChannel() const;

    Database& m_db;
    const Settings& m_settings;
    qint64 m_previewOrder;
    QMap<QPair<int, int>, MessageTemplate> m_texts;
    QPair<int, int> m_shown{-1, -1};
    QComboBox* m_event;
    QComboBox* m_channel;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QComboBox* m_tokens;
    QLabel* m_preview;
    QLabel* m_length;
};

} // namespace korvel
