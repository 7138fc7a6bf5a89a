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

class ContactFields;
class IntakePhotosPage;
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
    // 4, or 5 with the photo step.
    int lastStep() const { return m_lastStep; }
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

    Database& m_db;
    const Settings& m_settings;
    Intake m_intake;
    ShowProgress m_progress;
    OpenReferenceList m_openList;

    int m_step = 1;
    int m_lastStep = 4;
    qint64 m_selectedClientId = 0;
    bool m_streetCompletionArmed = true;
    QSet<int> m_namePressed; // keys pressed in the name field and not yet released
    qint64 m_createdOrderId = 0;
    QString m_proposedNumber;

    // The event filter sees events while the pages are still being built.
    QLabel* m_comment = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_nextButton = nullptr;

    QLineEdit* m_number = nullptr;
    QToolButton* m_numberMenuButton = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_masters = nullptr;
    QLabel* m_workload = nullptr;

    QComboBox* m_types = nullptr;
    QComboBox* m_firms = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_modelLabel = nullptr;
    QLineEdit* m_model = nullptr;
    QLineEdit* m_serial = nullptr;

    QLineEdit* m_name = nullptr;
    QPushButton* m_newClientButton = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_homePhone = nullptr;
    QLineEdit* m_workPhone = nullptr;
    QLabel* m_clientKind = nullptr;
    ContactFields* m_contacts = nullptr;

    QLineEdit* m_completeness = nullptr;
    QLineEdit* m_diagnose = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QCheckBox* m_urgent = nullptr;

    IntakePhotosPage* m_photosPage = nullptr;

    FindedList* m_suggestions = nullptr;
};

} // namespace korvel
