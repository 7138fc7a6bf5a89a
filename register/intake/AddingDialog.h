#pragma once

// "Добавление аппарата в ремонт": the four-step intake wizard.
//
// The main window runs it through run(), which first refuses when the firms or types book
// is empty; after an Accepted return the main window refreshes its table (createdOrderId()
// names the new order). Construction:
//
//   AddingDialog(db, settings, progress, openList, parent)
//
//   progress  shows the list fills in the status bar (30, 60, then 0); may be empty.
//   openList  opens the staff, types or firms book modally; the wizard refills its lists
//             when it returns. May be empty: the links then do nothing.
//
// All writing is done by Intake; the dialog only collects and steers.

#include "register/intake/FindedList.h"
#include "register/intake/Intake.h"
#include "register/intake/ReferenceLists.h"

#include <QDialog>
#include <QSet>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korvel {

class Database;
class Settings;

class AddingDialog : public QDialog
{
    Q_OBJECT

public:
    AddingDialog(Database& db, const Settings& settings, ShowProgress progress = {},
                 OpenReferenceList openList = {}, QWidget* parent = nullptr);

    // The menu command: refuses without firms or types, otherwise shows the wizard modally.
    // The written order's Id, or 0 when none was written.
    static qint64 run(Database& db, const Settings& settings, ShowProgress progress,
                      OpenReferenceList openList, QWidget* parent);

    int step() const { return m_step; }
    // The chosen customer on file; 0 while the customer is a new one.
    qint64 selectedClientId() const { return m_selectedClientId; }
    qint64 createdOrderId() const { return m_createdOrderId; }
    FindedList* suggestions() const { return m_suggestions; }

    void next();
    void back();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildMasterPage();
    QWidget* buildDevicePage();
    QWidget* buildCustomerPage();
    QWidget* buildNotesPage();

    void fillLists();
    void goTo(int step);
    void focusStep();
    void finish();
    bool anythingEntered() const;
    void openList(ReferenceList which);
    void updateWorkload();
    void updatePrice();

    void nameKeyReleased(int key);
    void takeClient(int row);
    void newClient();
    void setClientKind(const QString& text, bool bold);
    void addressEdited(const QString& text);

    const Settings& m_settings;
    Intake m_intake;
    ShowProgress m_progress;
    OpenReferenceList m_openList;

    int m_step = 1;
    qint64 m_selectedClientId = 0;
    bool m_streetCompletionArmed = true;
    QSet<int> m_namePressed; // keys pressed in the name field and not yet released
    qint64 m_createdOrderId = 0;
    QString m_proposedNumber;

    QLabel* m_comment;
    QStackedWidget* m_pages;
    QPushButton* m_backButton;
    QPushButton* m_nextButton;

    QLineEdit* m_number;
    QToolButton* m_numberMenuButton;
    QDateEdit* m_date;
    QComboBox* m_masters;
    QLabel* m_workload;

    QComboBox* m_types;
    QComboBox* m_firms;
    QLabel* m_price;
    QLabel* m_modelLabel;
    QLineEdit* m_model;
    QLineEdit* m_serial;

    QLineEdit* m_name;
    QPushButton* m_newClientButton;
    QLineEdit* m_address;
    QLineEdit* m_homePhone;
    QLineEdit* m_workPhone;
    QLabel* m_clientKind;

    QLineEdit* m_completeness;
    QLineEdit* m_diagnose;
    QPlainTextEdit* m_notes;
    QCheckBox* m_urgent;

    FindedList* m_suggestions;
};

} // namespace korvel
