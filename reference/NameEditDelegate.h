#pragma once

// In-place renaming of a tree line with the old program's rules: a name that exists already
// or an empty text is answered inside the editor with a message and the edit stays open;
// the messages themselves are never accepted as names; an unchanged text is accepted
// without a check. Escape, or leaving an editor that holds a refused text, cancels.
// A rename that another desk's change refuses (RowChanged from commit) leaves the line as
// it was and is reported through changedElsewhere() once the editor has closed.

#include <QStyledItemDelegate>
#include <functional>

namespace korvel {

class NameEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // exists(index, name): whether another row of that name exists.
    // commit(index, name): writes an accepted, changed name; may throw RowChanged.
    NameEditDelegate(QString duplicateMessage, QString emptyMessage,
                     std::function<bool(const QModelIndex&, const QString&)> exists,
                     std::function<void(const QModelIndex&, const QString&)> commit,
                     QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // The message of a refused rename; the owner tells it and shows the fresh names.
    void changedElsewhere(const QString& message);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The editor's text after the checks; empty optional when the text is accepted.
    std::optional<QString> refusal(const QModelIndex& index, const QString& text) const;

    QString m_duplicateMessage;
    QString m_emptyMessage;
    std::function<bool(const QModelIndex&, const QString&)> m_exists;
    std::function<void(const QModelIndex&, const QString&)> m_commit;
};

} // namespace korvel
