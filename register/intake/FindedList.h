#pragma once

// The customers whose name begins with the typed text, dropped under the wizard's name
// field. It is a borderless window that never takes the keyboard: the name field keeps the
// focus and steers the list with Up, Down, Enter and Esc; a left click takes a row.

#include "register/intake/Intake.h"

#include <QWidget>

class QTreeWidget;

namespace korvel {

class FindedList : public QWidget
{
    Q_OBJECT

public:
    explicit FindedList(QWidget* owner);

    void setClients(const QList<ClientMatch>& clients);
    const QList<ClientMatch>& clients() const { return m_clients; }
    // The highlighted row, -1 when there is none.
    int currentRow() const;
    void moveDown();
    void moveUp();
    // Shows the list with its top left corner at a global point, without activating it.
    void showAt(const QPoint& topLeft);

    QTreeWidget* view() const { return m_view; }

signals:
    void picked(int row);

private:
    void setCurrentRow(int row);

    QList<ClientMatch> m_clients;
    QTreeWidget* m_view;
};

} // namespace korvel
