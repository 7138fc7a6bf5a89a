#pragma once

// "Свойства устройства": everything known about one order on four tabs, with the intake
// data, the repair data and the issue date open to correction.
//
// The main window runs it through run() for the order under the grid's cursor; after an
// Accepted return it refreshes its table and makes that order current again. Construction:
//
//   PropertiesDialog(db, settings, state, orderId, progress, openList, parent)
//
//   state     the main window state: the selection mode names the order's state, the
//             account type decides whether "сохранить" may write.
//   progress  shows the fill in the status bar (25, 50, 75, 100, then 0); may be empty.
//   openList  opens the staff, types or firms book; this dialog's lists stay as they were.
//
// The SQL lives in OrderProperties.

#include "register/MainState.h"
#include "register/intake/OrderProperties.h"
#include "register/intake/ReferenceLists.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace korvel {
class PhotoStrip;
}

namespace korvel {

class Database;
class Settings;

class PropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    PropertiesDialog(Database& db, const Settings& settings, const MainState& state, qint64 orderId,
                     ShowProgress progress = {}, OpenReferenceList openList = {}, QWidget* parent = nullptr);

    // The menu command: nothing in the recycle-bin mode, otherwise the dialog, modally.
    // True when the order was saved.
    static bool run(Database& db, const Settings& settings, const MainState& state, qint64 orderId,
                    ShowProgress progress, OpenReferenceList openList, QWidget* parent);

    // "сохранить": refused for accounts without the right, otherwise writes and closes.
    void save();

private:
    QWidget* buildOrderTab();
    QWidget* buildClientTab();
    QWidget* buildRepairTab();
    QWidget* buildWarrantyTab();
    void load();
    void report(int percent) const;

    OrderProperties m_properties;
    const Settings& m_settings;
    int m_selectionMode;
    int m_accountType;
    ShowProgress m_progress;
    OpenReferenceList m_openList;

    QTabWidget* m_tabs;
    PhotoStrip* m_photos;
    QLineEdit* m_receipt;
    QLineEdit* m_state;
    QComboBox* m_masters;
    QDateEdit* m_intakeDate;
    QComboBox* m_types;
    QComboBox* m_firms;
    QLineEdit* m_model;
    QLineEdit* m_serial;
    QCheckBox* m_urgent;
    QLineEdit* m_completeness;
    QLineEdit* m_statedFault;
    QPlainTextEdit* m_notes;

    QLineEdit* m_clientName;
    QLineEdit* m_clientAddress;
    QLineEdit* m_clientHomePhone;
    QLineEdit* m_clientWorkPhone;
    QLineEdit* m_clientQuality;

    QListWidget* m_parts;
    QLineEdit* m_partsCount;
    QLineEdit* m_partsSum;
    QLineEdit* m_work;
    QLineEdit* m_price;
    QList<QWidget*> m_repairControls;

    QDateEdit* m_sendDate;
    QLineEdit* m_presence;
    QLineEdit* m_months;
    QLineEdit* m_warrantyEnd;
    QLineEdit* m_remaining;
    QList<QWidget*> m_issueControls;
};

} // namespace korvel
