/*
 * Creates a password box owned by its parent, named as asked and masked with asterisks through a
 * style sheet.
 */
#include "access/PasswordEdit.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace korvel {

QLineEdit* MakePasswordEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(u"lineedit-password-character: 42;"_s); // '*'
    return edit;
}

} // namespace korvel
