#pragma once

// The small name-entry dialog: one labelled text field, a confirm button and "отмена".
// An empty field is refused. The caller may put a text into the field first and reads it
// afterwards.

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel {

class Settings;

class AddEdit : public QDialog
{
    Q_OBJECT

public:
    AddEdit(const QString& caption, const QString& label, const QString& button, const Settings& settings,
            QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

    // How wide the window must be for the window manager to show the caption whole.
    static int captionWidth(const QString& caption);

    // Shows the dialog; the typed text when confirmed, nothing when cancelled.
    static std::optional<QString> ask(QWidget* parent, const Settings& settings, const QString& caption,
                                      const QString& label, const QString& button,
                                      const QString& initial = QString());

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm();
    void fitCaption(const QString& caption);

    QLineEdit* m_edit;
};

} // namespace korvel
