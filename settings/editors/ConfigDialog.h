#pragma once

// "Настройки программы": the one window that edits the configuration file. It reads every
// value when it opens and writes every value back when "ОК" is pressed; "Отмена" writes
// nothing. Pages are reached only through the buttons at the left.

#include "settings/editors/ConfigPage.h"
#include "settings/editors/ConfigValues.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel {

class Settings;

class ConfigDialog : public QDialog
{
    Q_OBJECT

public:
    // Picks a folder starting from the current one; an empty text when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& current)>;
    // Picks any colour starting from the current one; an invalid colour when cancelled.
    using ColorChooser = std::function<QColor(QWidget* parent, const QColor& current)>;

    explicit ConfigDialog(Settings& settings, QWidget* parent = nullptr);

    // The page with the workshop's name, address and phone.
    static constexpr int OrganizationPage = 5;

    // The "Настройки..." command: checks the account's right, shows the window at the page
    // and returns true when the user confirmed, so the caller re-applies colours and refreshes.
    static bool run(Settings& settings, int accountType, QWidget* parent, int page = 0);

    // Adds a page after the program's own to every settings window made from now on; a name
    // given again replaces the page of that name.
    using PageFactory = std::function<ConfigPage*(Settings& settings, QWidget* parent)>;
    static void addPage(const QString& buttonName, const QString& text, PageFactory factory);

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void setColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }

    // The values the controls hold now, as "ОК" would write them.
    ConfigValues values() const;
    int currentPage() const;
    // The colour picker open over a row, if any.
    QComboBox* colorPicker() const { return m_picker; }

    void showPage(int index);
    // Opens the colour picker over the current colour row, committing an open one first.
    void openColorPicker();
    void commitColorPicker();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QWidget* buildMainPage();
    QWidget* buildBackupPage();
    QWidget* buildTrashPage();
    QWidget* buildModemPage();
    QWidget* buildColorsPage();
    QWidget* buildOrganizationPage();
    // Calls visit(control, field) for every box and check box that holds one field as it is.
    template <typename Values, typename Visit> void eachPlainControl(Values& v, Visit&& visit) const;
    void setValues(const ConfigValues& v);
    void applyScheduleRule();
    void chooseDatabase();
    void chooseBackupFolder();
    void pickerActivated(int index);
    void removeColorPicker();
    void describe(const QString& text);

    Settings& m_settings;
    FolderChooser m_chooseFolder;
    ColorChooser m_chooseColor;

    QList<QToolButton*> m_pageButtons;
    QStackedWidget* m_pages = nullptr;
    QList<ConfigPage*> m_addedPages;

    QLineEdit* m_basePath = nullptr;
    QLineEdit* m_moneyValue = nullptr;
    QCheckBox* m_autoFilter = nullptr;
    QCheckBox* m_compress = nullptr;
    QCheckBox* m_tray = nullptr;
    QCheckBox* m_longColor = nullptr;
    QLabel* m_moneyLabel = nullptr;
    QSpinBox* m_keepDays = nullptr;
    QLabel* m_keepDaysLabel = nullptr;
    QComboBox* m_documentOutput = nullptr;
    QLabel* m_documentOutputLabel = nullptr;
    QLabel* m_basePathLabel = nullptr;
    QWidget* m_changeBasePath = nullptr;
    QLabel* m_serverLabel = nullptr;
    QString m_server; // see ConfigValues::server
    QLabel* m_description = nullptr;

    QLineEdit* m_backupDir = nullptr;
    QCheckBox* m_backupAuto = nullptr;
    QButtonGroup* m_schedule = nullptr;
    QCheckBox* m_inSilent = nullptr;
    QLabel* m_plannedCaption = nullptr;
    QLabel* m_plannedLabel = nullptr;
    QDate m_plannedDate;

    QSlider* m_trash = nullptr;
    QLabel* m_trashLabel = nullptr;
    QCheckBox* m_trashAutoEmpty = nullptr;

    QComboBox* m_comPort = nullptr;
    QRadioButton* m_tone = nullptr;
    QRadioButton* m_pulse = nullptr;

    QTreeWidget* m_colorTree = nullptr;
    QList<QTreeWidgetItem*> m_colorItems; // in the order of colorRows()
    QComboBox* m_picker = nullptr;
    QTreeWidgetItem* m_pickerItem = nullptr;
    int m_pickerLastIndex = -1;

    QLineEdit* m_orgName = nullptr;
    QLineEdit* m_orgAddress = nullptr;
    QLineEdit* m_orgPhone = nullptr;
    QLineEdit* m_orgFax = nullptr;
    QLineEdit* m_orgEMail = nullptr;
    QLineEdit* m_orgDirector = nullptr;
    QLineEdit* m_orgAccounter = nullptr;
};

} // namespace korvel
