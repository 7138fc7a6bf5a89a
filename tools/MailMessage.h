#pragma once

// "Послать свой отзыв о программе": a review with a mark from 1 to 5, handed to the mail
// program, with the error log attached on request.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace korvel {

class Settings;

class MailMessage : public QDialog
{
    Q_OBJECT

public:
    // errorLogPath: errors.log in the program folder; offered as attachment when it exists.
    MailMessage(const Settings& settings, QString errorLogPath, QWidget* parent = nullptr);

    void compose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int mark() const;

    const Settings& m_settings;
    QString m_errorLog;
    QLineEdit* m_sender;
    QPlainTextEdit* m_text;
    QCheckBox* m_attach;
    QList<QRadioButton*> m_marks;
};

} // namespace korvel
