/*
 * Asks for one text in a small modal dialog. ask() is the whole path: it builds the dialog, fills
 * in the initial text, runs it and returns what was typed. The confirm button goes through
 * confirm(), which keeps the dialog open while the field is empty. The window is made wide enough
 * for its caption.
 */
#include "reference/AddEdit.h"

#include "data/Interaction.h"
#include "data/WindowRoutines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

AddEdit::AddEdit(const QString& caption, const QString& label, const QString& button,
                 const Settings& settings, QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(this))
{
    setObjectName(u"addEdit"_s);
    setWindowTitle(caption);
    auto* title = new QLabel(label, this);
    title->setObjectName(u"nameLabel"_s);
    title->setBuddy(m_edit);
    m_edit->setObjectName(u"nameEdit"_s);
    m_edit->setMinimumWidth(250);

    auto* ok = new QPushButton(button, this);
    ok->setObjectName(u"confirmButton"_s);
    auto* cancel = new QPushButton(u"отмена"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    connect(ok, &QPushButton::clicked, this, &AddEdit::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(ok);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
    // Needs the finished layout, because minimumSizeHint() is measured from it.
    fitCaption(caption);
}

int AddEdit::captionWidth(const QString& caption)
{
    // The window manager draws the caption in a bold face of its own, beside the window's
    // picture and buttons; the program's bold font, a little larger, stands in for it.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    // The added 140 pixels leave room for the window's picture and buttons: a caption 400 wide
    // asks for 540.
    return QFontMetrics(font).horizontalAdvance(caption) + 140;
}

void AddEdit::fitCaption(const QString& caption)
{
    // "Ремонт [тип] категории [категория]" names the pair being priced: it must read whole.
    int width = captionWidth(caption);
    // Kept within the screen with 40 pixels to spare: 1366 available allows 1326. The contents'
    // own minimum is applied afterwards and wins if larger.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    setMinimumWidth(std::max(width, minimumSizeHint().width()));
}

void AddEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

QString AddEdit::text() const
{
    return m_edit->text();
}

void AddEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}

void AddEdit::confirm()
{
    // Only a text of length zero is refused; the text is neither trimmed nor changed.
    if (m_edit->text().isEmpty()) {
        ShowInfo(u"Вы не заполнили обязательные поля!"_s, u"Внимание"_s, true);
        return;
    }
    accept();
}

// Cancelling gives nullopt and not an empty string, so the caller can tell it from an answer.
// Confirming without typing returns the initial text, if there was one.
std::optional<QString> AddEdit::ask(QWidget* parent, const Settings& settings, const QString& caption,
                                    const QString& label, const QString& button, const QString& initial)
{
    AddEdit dialog(caption, label, button, settings, parent);
    dialog.setText(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

} // namespace korvel
