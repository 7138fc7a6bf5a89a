/*
 * Carries the edited index on the editor itself, then runs the text through refusal() at three
 * points: on Return or Enter, on loss of focus and before writing to the model. Only
 * setModelData() saves, calling the commit callback first and changing the tree line after it
 * succeeds.
 */
#include "reference/NameEditDelegate.h"

#include "data/RowGuard.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace korvel {

NameEditDelegate::NameEditDelegate(QString duplicateMessage, QString emptyMessage,
                                   std::function<bool(const QModelIndex&, const QString&)> exists,
                                   std::function<void(const QModelIndex&, const QString&)> commit,
                                   QObject* parent)
    : QStyledItemDelegate(parent), m_duplicateMessage(std::move(duplicateMessage)),
      m_emptyMessage(std::move(emptyMessage)), m_exists(std::move(exists)), m_commit(std::move(commit))
{}

QWidget* NameEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setObjectName(u"nameEditor"_s);
    // A persistent index follows its line when rows are inserted or removed during the edit;
    // eventFilter() receives just the editor and reads the index back from here.
    editor->setProperty("korvelIndex", QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

std::optional<QString> NameEditDelegate::refusal(const QModelIndex& index, const QString& text) const
{
    const QString current = index.data(Qt::DisplayRole).toString();
    // Checked first, since the line's own name would otherwise be found as a duplicate.
    if (text == current)
        return std::nullopt;
    QString result = text;
    if (m_exists(index, result))
        result = m_duplicateMessage;
    if (result.isEmpty())
        result = m_emptyMessage;
    // Also catches a message typed or left in the editor: after a refused Return the field holds
    // the message, and a second Return must not save it as the name.
    if (result == m_duplicateMessage || result == m_emptyMessage)
        return result;
    return std::nullopt;
}

bool NameEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    // The index being edited travels with the editor.
    const QModelIndex index = editor->property("korvelIndex").toPersistentModelIndex();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const std::optional<QString> message = refusal(index, editor->text())) {
                editor->setText(*message);
                editor->selectAll();
                // Swallowing the key keeps the base class from committing and closing; with the
                // message selected, the next typed character replaces it.
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && refusal(index, editor->text())) {
        // Closes without a commit, so the line keeps its old name.
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void NameEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString text = line->text();
    // refusal() accepts unchanged text too, so equality is tested separately to avoid a pointless
    // write. The repeated check covers commits that bypass the Return branch, such as Tab.
    if (text == index.data(Qt::DisplayRole).toString() || refusal(index, text))
        return;
    try {
        m_commit(index, text);
    } catch (const RowChanged& refused) {
        // Told after the editor has gone: a message box now would take its focus away
        // while it is still committing.
        auto* self = const_cast<NameEditDelegate*>(this);
        // The message is copied into the lambda because the exception is gone by the time the
        // queued call runs.
        QMetaObject::invokeMethod(
            self, [self, message = refused.message()] { emit self->changedElsewhere(message); },
            Qt::QueuedConnection);
        return;
    }
    model->setData(index, text, Qt::EditRole);
}

} // namespace korvel
