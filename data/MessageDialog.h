#pragma once

// The program's own message box: a picture, a word-wrapped text and either "ОК" or the
// pair "да"/"нет", one of which Enter presses. It is centred on the desktop and beeps when it comes up. Any
// way of closing it other than "да" counts as "нет".

#include <QDialog>

class QLabel;

namespace korvel {

class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        Information,
        Warning,
        Question,
        // A question whose "да" loses something for good: Enter answers "нет".
        QuestionNoByDefault,
    };

    MessageDialog(const QString& text, const QString& caption, Kind kind, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_beeped = false;
};

} // namespace korvel
