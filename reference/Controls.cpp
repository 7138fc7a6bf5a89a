/*
 * Creates buttons, line edits, radio buttons and menu actions that already carry their object name
 * and belong to the given parent or menu, so callers need not delete them.
 */
#include "reference/Controls.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace korvel {

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default from the start, and Enter could then press one
    // that nobody chose.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

QAction* MakeAction(QMenu* menu, const QString& name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

} // namespace korvel
