/*
 * Builds a modal message box whose buttons depend on its kind, then centres it and beeps when it
 * is shown. The constructor assembles picture, text and buttons, and the buttons end the dialog
 * through accept() or reject(), so a caller reads the answer from the dialog's result. Placing
 * waits for showEvent, when the window has its size.
 */
#include "data/MessageDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

MessageDialog::MessageDialog(const QString& text, const QString& caption, Kind kind, QWidget* parent)
    : QDialog(parent)
{
    const bool question = kind == Kind::Question || kind == Kind::QuestionNoByDefault;
    setObjectName(question ? u"questionMessage"_s : u"infoMessage"_s);
    setWindowTitle(caption);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(u"messagePicture"_s);
    // Both kinds of question use the information picture; only Warning gets the other one.
    const QStyle::StandardPixmap icon =
        kind == Kind::Warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* label = new QLabel(text, this);
    label->setObjectName(u"messageText"_s);
    label->setWordWrap(true);
    label->setMinimumSize(353, 49);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(label, 1);

    auto* buttons = new QHBoxLayout;
    // This stretch and the one added after the buttons share the spare width, which keeps the
    // buttons in the middle.
    buttons->addStretch();
    if (question) {
        auto* yes = new QPushButton(u"да"_s, this);
        yes->setObjectName(u"yesButton"_s);
        auto* no = new QPushButton(u"нет"_s, this);
        no->setObjectName(u"noButton"_s);
        // A focused button answers Enter itself, so the default one takes the focus as well.
        QPushButton* byDefault = kind == Kind::QuestionNoByDefault ? no : yes;
        byDefault->setDefault(true);
        byDefault->setFocus();
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        // Escape and the title bar's close button also end in reject(), which is what makes them
        // count as "нет".
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(yes);
        buttons->addWidget(no);
    } else {
        auto* ok = new QPushButton(u"ОК"_s, this);
        ok->setObjectName(u"okButton"_s);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(ok);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The box stays at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen()) {
        // frameGeometry() includes the title bar and borders, and availableGeometry() leaves out
        // the taskbar, so the whole window is centred in the usable area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // A dialog can be shown more than once; the flag limits the beep to the first time, while the
    // centring is repeated.
    if (!m_beeped) {
        m_beeped = true;
        QApplication::beep();
    }
}

} // namespace korvel
