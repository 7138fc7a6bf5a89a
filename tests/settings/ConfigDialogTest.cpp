/*
 * Drives the settings window and the value object behind it against a real settings file in a
 * temporary folder, then compares the text on disk with what the user would have chosen. A test
 * usually writes a starting file, opens the dialog on the same Settings object, changes controls
 * by name through simulated input or direct calls, and confirms, saves or cancels. The file is
 * then parsed again by a small independent reader, so a mistake shared by loading and saving still
 * shows. Message boxes and file dialogs are answered by the shared scripted() state, which has to
 * be emptied between tests.
 */
#include "settings/editors/ConfigDialog.h"
#include "access/Rights.h"
#include "data/Addition.h"
#include "settings/Settings.h"
#include "settings/editors/ConfigValues.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;

namespace {

// The file as written: "Section/Key" -> text, names in the letter case found in the file.
QMap<QString, QString> iniEntries(const QString& path)
{
    // A file that can't be opened gives an empty map, so a missing file and an empty one look the
    // same here. Tests that care about the difference ask QFile::exists instead.
    QMap<QString, QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QString section;
    // The split is on CR LF alone. With bare LF endings the whole text would stay one piece and
    // the comparisons would fail, so the line ending is checked along with the values.
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u"\r\n"_s)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            section = line.mid(1, line.size() - 2);
        else if (line.contains(u'='))
            entries.insert(section + u'/' + line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return entries;
}

// Formats with the default locale. Tests compare the result with dates such as 01.02.2020 and
// 09.03.2027 in the file, so the default locale has to write day, month and a four-digit year with
// dots.
QString shortDate(const QDate& d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

// One settings file in a temporary folder, named as the program names its own.
struct TempConfig
{
    // Must stay declared before settings: members are built in this order, and the path of the
    // settings file is taken from the folder. In destruction the order is reversed, so the folder
    // is removed last.
    QTemporaryDir dir;
    // Built before a test calls write(), so the tests rely on text put into the file afterwards
    // being seen by the later loads.
    Settings settings{dir.filePath(u"korvel2.ini"_s)};

    QString path() const { return settings.path(); }
    QMap<QString, QString> entries() const { return iniEntries(path()); }
    // Replaces the whole file, since WriteOnly truncates. Call it before loading values or
    // building the dialog. QVERIFY returns from this helper and not from the calling test, which
    // goes on after a failed open with the failure already recorded.
    void write(const QString& text)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
};

// Searches the whole widget tree below the window, hidden pages included. The name must be the
// object name and T the widget's class or one of its bases, otherwise the result is null.
template <typename T> T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

QTreeWidgetItem* colorItem(QTreeWidget* tree, const QString& caption)
{
    // Colour rows are children of group rows, so without the recursive flag the search would reach
    // the top-level groups alone. The match is on the first column, which holds the caption.
    const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The events a real double click sends: press, release, double click, release.
void doubleClickRow(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The rectangle is in viewport coordinates, which is why the events go to the viewport and not
    // to the tree. The row needs a laid out place first, so the dialog must be shown on the colour
    // page.
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
}

// Clicks on the box itself: a wide check box or radio choice takes no click past its text.
void clickBox(QAbstractButton* button)
{
    // Eight pixels from the left edge at half height falls inside the indicator, whatever the
    // width the layout gave the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Clicks in the middle of the text beside the box.
void clickText(QAbstractButton* button)
{
    // 24 pixels stand for the indicator and its gap, then half of the text width is added. A text
    // 100 pixels wide is clicked at 24 + 50 = 74.
    const int x = 24 + button->fontMetrics().horizontalAdvance(button->text()) / 2;
    // A point beyond the widget's right edge would not test a click on the text, so the helper
    // stops before clicking when the button is too narrow.
    QVERIFY(x < button->width());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(x, button->height() / 2));
}

// A dialog on the colour page, shown offscreen so rows have places.
struct ShownDialog
{
    explicit ShownDialog(Settings& s) : dialog(s)
    {
        dialog.show();
        // Waits until the window system has exposed the window, because mouse positions, row
        // rectangles and isVisible() mean nothing before that. A failure here leaves just the
        // constructor, and the test body still runs on.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    ConfigDialog dialog;
};

} // namespace

// Qt Test runs the private slots as tests and feeds a test from the slot of the same name ending
// in _data, once for each row. Each test builds its own TempConfig, so no settings file passes
// from one to the next; the scripted() state is what they share.
class ConfigDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row. Messages, dialog titles or queued
    // file names left by an earlier test would otherwise spoil the counts and answers in the next.
    void init() { scripted().clear(); }

    void everyValueIsWrittenWithItsTypeAndSectionAndReadBack()
    {
        TempConfig c;
        // The values are chosen to differ from the defaults that an empty file shows, for example
        // 7 days against 30 and port 2 against 4. A field that save() forgets then can't pass by
        // falling back to its default.
        ConfigValues v;
        v.basePath = u"/srv/данные/korvel2.dat"_s;
        v.moneyValue = u"грн."_s;
        v.autoFilterApply = false;
        v.compressBase = false;
        v.minimizeToTray = false;
        v.longColor = true;
        v.outputKeepDays = 7;
        v.backupDir = u"/backup/копии"_s;
        v.backupAuto = true;
        v.automateType = ConfigValues::Weekly;
        // Reaches the file because automatic backup is on and the type is weekly. With backup off
        // or the type "at exit" the stored date would be left alone and the expected map below
        // would not match.
        v.plannedDate = QDate(2027, 3, 9);
        v.inSilent = false;
        v.trashHowMuch = 51;
        v.trashAutoEmpty = true;
        v.comPort = 2;
        v.toneDialing = true;
        // Distinct numbers in the order of the colour keys, so two swapped keys would show. Red is
        // the lowest byte: 255 is pure red, 65280 is 255 * 256 and so green, 16711680 is 255 *
        // 65536 and so blue.
        v.colors = {1, 2, 3, 4, 255, 65280, 16711680, 16777215};
        v.documentOutput = 4;
        v.orgName = u"ООО \"Корвет\""_s;
        v.orgAddress = u"ул. Ленина, 1"_s;
        v.orgPhone = u"22-33-44"_s;
        v.orgFax = u"22-33-45"_s;
        v.orgEMail = u"tv@example.org"_s;
        v.orgDirector = u"Иванов И. И."_s;
        v.orgAccounter = u"Петрова А. Б."_s;
        v.save(c.settings);

        // The complete contents of the file: 32 entries, with flags as 0 or 1 and the weekly type
        // as 2. Adding a key to save() means adding it here as well.
        const QMap<QString, QString> expected{
            {u"Main/BasePath"_s, u"/srv/данные/korvel2.dat"_s},
            {u"Main/MoneyValue"_s, u"грн."_s},
            {u"Main/CompressBase"_s, u"0"_s},
            {u"Main/MinimizeToTray"_s, u"0"_s},
            {u"Main/AutoFilterApply"_s, u"0"_s},
            {u"Main/LongColor"_s, u"1"_s},
            {u"Main/OutputKeepDays"_s, u"7"_s},
            {u"Main/DocumentOutput"_s, u"4"_s},
            {u"BackUp/BackupDir"_s, u"/backup/копии"_s},
            {u"BackUp/Auto"_s, u"1"_s},
            {u"BackUp/AutomateType"_s, u"2"_s},
            {u"BackUp/NextDate"_s, u"09.03.2027"_s},
            {u"BackUp/InSilent"_s, u"0"_s},
            {u"Trash/HowMuch"_s, u"51"_s},
            {u"Trash/AutoEmpty"_s, u"1"_s},
            {u"DialUp/ComPort"_s, u"2"_s},
            {u"DialUp/Type"_s, u"1"_s},
            {u"Colors/Background"_s, u"1"_s},
            {u"Colors/SelectedBack"_s, u"2"_s},
            {u"Colors/SelectedFont"_s, u"3"_s},
            {u"Colors/EditBox"_s, u"4"_s},
            {u"Colors/Attention1"_s, u"255"_s},
            {u"Colors/Attention2"_s, u"65280"_s},
            {u"Colors/Attention3"_s, u"16711680"_s},
            {u"Colors/Attention4"_s, u"16777215"_s},
            {u"Organization/Name"_s, u"ООО \"Корвет\""_s},
            {u"Organization/Address"_s, u"ул. Ленина, 1"_s},
            {u"Organization/Phone"_s, u"22-33-44"_s},
            {u"Organization/Fax"_s, u"22-33-45"_s},
            {u"Organization/EMail"_s, u"tv@example.org"_s},
            {u"Organization/Director"_s, u"Иванов И. И."_s},
            {u"Organization/Accounter"_s, u"Петрова А. Б."_s},
        };
        // Comparing whole maps catches an extra or misspelled key as well as a missing one. The
        // order of lines in the file plays no part, since the map sorts its keys.
        QCOMPARE(c.entries(), expected);

        // The readers of the rest of the program see the same values.
        QCOMPARE(c.settings.get(keys::CompressBaseAtExit), false);
        // These typed keys are declared apart from the names spelled out above. Reading through
        // them proves that both lead to the same section and key.
        QCOMPARE(c.settings.get(keys::ComPortDialer), 2);
        QCOMPARE(c.settings.get(keys::BackgroundColor), 1);
        QCOMPARE(c.settings.get(keys::NextDate), QDate(2027, 3, 9));

        // Loads into a fresh object, so the values have to come through the settings and not from
        // v. The planned date is not in the list below; its stored form was compared through
        // keys::NextDate above.
        const ConfigValues back = ConfigValues::load(c.settings);
        QCOMPARE(back.basePath, v.basePath);
        QCOMPARE(back.moneyValue, v.moneyValue);
        QCOMPARE(back.autoFilterApply, v.autoFilterApply);
        QCOMPARE(back.compressBase, v.compressBase);
        QCOMPARE(back.minimizeToTray, v.minimizeToTray);
        QCOMPARE(back.longColor, v.longColor);
        QCOMPARE(back.outputKeepDays, v.outputKeepDays);
        QCOMPARE(back.documentOutput, v.documentOutput);
        QCOMPARE(back.backupDir, v.backupDir);
        QCOMPARE(back.backupAuto, v.backupAuto);
        QCOMPARE(back.automateType, v.automateType);
        QCOMPARE(back.inSilent, v.inSilent);
        QCOMPARE(back.trashHowMuch, v.trashHowMuch);
        QCOMPARE(back.trashAutoEmpty, v.trashAutoEmpty);
        QCOMPARE(back.comPort, v.comPort);
        QCOMPARE(back.toneDialing, v.toneDialing);
        QCOMPARE(back.colors, v.colors);
        QCOMPARE(back.orgName, v.orgName);
        QCOMPARE(back.orgAddress, v.orgAddress);
        QCOMPARE(back.orgPhone, v.orgPhone);
        QCOMPARE(back.orgFax, v.orgFax);
        QCOMPARE(back.orgEMail, v.orgEMail);
        QCOMPARE(back.orgDirector, v.orgDirector);
        QCOMPARE(back.orgAccounter, v.orgAccounter);
    }

    void keysInAnotherLetterCaseAreTheSameKeys()
    {
        TempConfig c;
        // Both section and key names are spelled differently from the ones save() uses for a new
        // file: "colors/BackGround" against "Colors/Background", "DIALUP/comport" against
        // "DialUp/ComPort".
        c.write(u"[colors]\r\nBackGround=123\r\n[DIALUP]\r\ncomport=1\r\n"_s);
        const ConfigValues v = ConfigValues::load(c.settings);
        QCOMPARE(v.colors[0], 123);
        QCOMPARE(v.comPort, 1);
        ConfigValues changed = v;
        // One value changes and the other doesn't, so the checks below cover a rewritten key as
        // well as one saved again with its old value.
        changed.colors[0] = 77;
        changed.save(c.settings);
        const auto e = c.entries();
        QCOMPARE(e.value(u"colors/BackGround"_s), u"77"_s); // the spelling found is kept
        // The map compares names by exact letters, so this would find a second entry written
        // beside the old one. Two spellings of one key would leave it open which of them the next
        // load takes.
        QVERIFY(!e.contains(u"Colors/Background"_s));
        QCOMPARE(e.value(u"DIALUP/comport"_s), u"1"_s);
    }

    void anEmptyFileShowsTheWindowsDefaultsAndConfirmingWritesThem()
    {
        // No write() here, so the file doesn't exist yet and the controls can show nothing but
        // defaults.
        TempConfig c;
        ConfigDialog d(c.settings);
        // The default database path lies in the same folder as the settings file.
        QCOMPARE(child<QLineEdit>(&d, "basePathEdit")->text(), c.dir.filePath(u"korvel2.dat"_s));
        QVERIFY(child<QLabel>(&d, "serverLabel")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(&d, "moneyValueEdit")->text(), u"руб."_s);
        QVERIFY(child<QCheckBox>(&d, "compressCheck")->isChecked());
        QVERIFY(child<QCheckBox>(&d, "autoFilterCheck")->isChecked());
        QVERIFY(child<QCheckBox>(&d, "trayCheck")->isChecked());
        QVERIFY(!child<QCheckBox>(&d, "longColorCheck")->isChecked());
        QCOMPARE(child<QSpinBox>(&d, "keepDaysEdit")->value(), 30);
        QCOMPARE(child<QComboBox>(&d, "documentOutputCombo")->currentText(),
                 u"просматривать, если нет табличной программы"_s);
        QVERIFY(!child<QCheckBox>(&d, "backupAutoCheck")->isChecked());
        QVERIFY(child<QRadioButton>(&d, "dailyRadio")->isChecked());
        QVERIFY(child<QCheckBox>(&d, "inSilentCheck")->isChecked());
        QCOMPARE(child<QLabel>(&d, "plannedLabel")->text(), u"не включено"_s);
        QCOMPARE(child<QSlider>(&d, "trashSlider")->value(), 15);
        QCOMPARE(child<QLabel>(&d, "trashLabel")->text(), u"15 записи(ей)"_s);
        // The list starts at COM1, so the port number is the position plus one: position 3 is COM4
        // and is stored as 4 below.
        QCOMPARE(child<QComboBox>(&d, "comPortCombo")->currentText(), u"COM4"_s);
        QVERIFY(child<QRadioButton>(&d, "pulseRadio")->isChecked());
        auto* tree = child<QTreeWidget>(&d, "colorTree");
        // A colour not yet set shows what the program paints with: white fields, black warnings.
        for (const ColorRow& row : colorRows())
            QCOMPARE(colorItem(tree, QString::fromUtf16(row.caption))->text(1),
                     QString::number(row.key.fallback));
        // Has to stand before the click on OK, which creates the file.
        QVERIFY(!QFile::exists(c.path())); // showing writes nothing

        QVERIFY(test::clickButton(&d, u"okButton"_s));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const auto e = c.entries();
        QCOMPARE(e.value(u"Main/CompressBase"_s), u"1"_s);
        QCOMPARE(e.value(u"DialUp/ComPort"_s), u"4"_s);
        QCOMPARE(e.value(u"DialUp/Type"_s), u"0"_s);
        QCOMPARE(e.value(u"Trash/HowMuch"_s), u"15"_s);
        QCOMPARE(e.value(u"Main/OutputKeepDays"_s), u"30"_s);
        QCOMPARE(e.value(u"Main/DocumentOutput"_s), u"0"_s);
        QCOMPARE(e.value(u"BackUp/AutomateType"_s), u"1"_s);
        QCOMPARE(e.value(u"BackUp/Auto"_s), u"0"_s);
        // Backup is off by default, so no date is planned and the key stays out of the file
        // altogether, not even as an empty entry.
        QVERIFY(!e.contains(u"BackUp/NextDate"_s));
        for (const char16_t* k : {u"Background", u"SelectedBack", u"SelectedFont", u"EditBox"})
            QCOMPARE(e.value(u"Colors/"_s + QString::fromUtf16(k)), u"16777215"_s);
        for (const char16_t* k : {u"Attention1", u"Attention2", u"Attention3", u"Attention4"})
            QCOMPARE(e.value(u"Colors/"_s + QString::fromUtf16(k)), u"0"_s);
        QCOMPARE(e.value(u"Organization/Director"_s), QString());
        // value() gives an empty string for a missing key too, so the comparison above can't tell
        // the two cases apart. This one proves that an empty field is still written as a key.
        QVERIFY(e.contains(u"Organization/Director"_s));
        // The full set has 32 keys and NextDate is left out. The count must grow with each new key
        // that save() writes.
        QCOMPARE(e.size(), 31); // every key but NextDate
    }

    void documentsKeptDaysAreWrittenAsChosen()
    {
        TempConfig c;
        c.write(u"[Main]\r\nOutputKeepDays=7\r\n"_s);
        ConfigDialog d(c.settings);
        auto* days = child<QSpinBox>(&d, "keepDaysEdit");
        QCOMPARE(days->value(), 7);
        // Zero is a real choice with a word shown in place of the number. The stored value must
        // still be the number 0, which the last line checks.
        days->setValue(0);
        QCOMPARE(days->text(), u"всегда"_s);
        QVERIFY(test::clickButton(&d, u"okButton"_s));
        QCOMPARE(c.settings.get(keys::OutputKeepDays), 0);
    }

    void theWayOfDocumentsIsWrittenAsChosen()
    {
        TempConfig c;
        c.write(u"[Main]\r\nDocumentOutput=1\r\n"_s);
        ConfigDialog d(c.settings);
        auto* way = child<QComboBox>(&d, "documentOutputCombo");
        QCOMPARE(way->currentText(), u"открывать в табличной программе"_s);
        // The entry is looked up by its text, so the test doesn't depend on its position in the
        // list. The stored 4 then proves that the list and the meaning of the key agree.
        way->setCurrentIndex(way->findText(u"сохранять в PDF"_s));
        QVERIFY(test::clickButton(&d, u"okButton"_s));
        QCOMPARE(c.settings.get(keys::DocumentOutput), 4);
    }

    void valuesOutsideTheirRangesLeaveTheFormsChoice()
    {
        TempConfig c;
        // 7 matches no schedule button and 9 no entry of the port list, while Type=1 is valid. The
        // valid key beside the bad one shows that a bad value doesn't stop the rest of its section
        // from loading.
        c.write(u"[BackUp]\r\nAutomateType=7\r\n[DialUp]\r\nComPort=9\r\nType=1\r\n"_s);
        ConfigDialog d(c.settings);
        QVERIFY(child<QRadioButton>(&d, "dailyRadio")->isChecked());
        QCOMPARE(child<QComboBox>(&d, "comPortCombo")->currentIndex(), -1);
        QVERIFY(child<QRadioButton>(&d, "toneRadio")->isChecked());
        // Saves without going through the OK button. Saving replaces the values that could not be
        // shown: 7 becomes 1 for daily, and 9 becomes 0.
        d.save();
        QCOMPARE(c.entries().value(u"BackUp/AutomateType"_s), u"1"_s);
        QCOMPARE(c.entries().value(u"DialUp/ComPort"_s), u"0"_s); // no list choice: position -1 + 1
    }

    void plannedDate_data()
    {
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("written"); // invalid: the stored date stays
        QTest::addColumn<QString>("shown");
        // Expected dates are counted from the current day because the dialog plans from the
        // current day as well. Fixed dates would fail on the next day.
        const QDate today = QDate::currentDate();
        QTest::newRow("daily") << true << 1 << today.addDays(1) << shortDate(today.addDays(1));
        QTest::newRow("weekly") << true << 2 << today.addDays(7) << shortDate(today.addDays(7));
        // addMonths() cuts the day to the length of the target month, so a plan made on 31 January
        // falls on the last day of February. The expected value uses the same call and follows
        // this rule.
        QTest::newRow("monthly moves an earlier plan")
            << true << 3 << today.addMonths(1) << shortDate(today.addMonths(1));
        // A backup at exit has no date. The invalid QDate tells the test to expect the old stored
        // date unchanged and a phrase in place of a date.
        QTest::newRow("at exit") << true << 4 << QDate() << u"на выходе из программы"_s;
        QTest::newRow("off, monthly") << false << 3 << QDate() << u"не включено"_s;
        QTest::newRow("off, at exit") << false << 4 << QDate() << u"не включено"_s;
    }

    void plannedDate()
    {
        QFETCH(bool, autoOn);
        QFETCH(int, type);
        QFETCH(QDate, written);
        QFETCH(QString, shown);
        TempConfig c;
        // Chained arg() calls fill the lowest remaining placeholder, so the first fills Auto with
        // 0 or 1 and the second fills the type. The stored date lies in the past, so a newly
        // planned date can't be mistaken for it.
        c.write(u"[BackUp]\r\nAuto=%1\r\nAutomateType=%2\r\nNextDate=01.02.2020\r\n"_s.arg(int(autoOn))
                    .arg(type));
        ConfigDialog d(c.settings);
        // Checked straight after construction: the plan is worked out when the window opens,
        // without a click by the user.
        QCOMPARE(child<QLabel>(&d, "plannedLabel")->text(), shown);
        // The schedule controls follow the automatic switch. They keep their choice while
        // disabled, which is why the type is still written unchanged below when the switch is off.
        QCOMPARE(child<QRadioButton>(&d, "atExitRadio")->isEnabled(), autoOn);
        QCOMPARE(child<QCheckBox>(&d, "inSilentCheck")->isEnabled(), autoOn);
        QCOMPARE(child<QLabel>(&d, "plannedLabel")->isEnabled(), autoOn);
        d.save();
        const auto e = c.entries();
        // With an invalid expected date the old text has to survive the save. With the daily row
        // it is replaced by tomorrow's date.
        QCOMPARE(e.value(u"BackUp/NextDate"_s), written.isValid() ? shortDate(written) : u"01.02.2020"_s);
        QCOMPARE(e.value(u"BackUp/Auto"_s), autoOn ? u"1"_s : u"0"_s);
        QCOMPARE(e.value(u"BackUp/AutomateType"_s), QString::number(type));
    }

    // Rows for the rule inside ConfigValues::save(), tested without the dialog: the date is
    // written when automatic backup is on, the type is not 4 (at exit) and the planned date is
    // valid. Each of the three false rows breaks one of these conditions and keeps the others.
    void nextDateIsWrittenOnlyWhileAutoIsOnAndNotAtExit_data()
    {
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("planned");
        QTest::addColumn<bool>("written");
        const QDate day(2027, 5, 31);
        QTest::newRow("on, daily") << true << 1 << day << true;
        QTest::newRow("on, monthly") << true << 3 << day << true;
        QTest::newRow("off with a plan left from before") << false << 2 << day << false;
        QTest::newRow("at exit with a plan left from before") << true << 4 << day << false;
        QTest::newRow("on, nothing planned") << true << 1 << QDate() << false;
    }

    void nextDateIsWrittenOnlyWhileAutoIsOnAndNotAtExit()
    {
        QFETCH(bool, autoOn);
        QFETCH(int, type);
        QFETCH(QDate, planned);
        QFETCH(bool, written);
        TempConfig c;
        // The old date is there to show the difference between leaving the key alone and clearing
        // it.
        c.write(u"[BackUp]\r\nNextDate=01.02.2020\r\n"_s);
        ConfigValues v = ConfigValues::load(c.settings);
        v.backupAuto = autoOn;
        v.automateType = type;
        // Set by hand after loading, so the outcome depends on the row and not on what load()
        // planned. On "on, nothing planned" the invalid date must not overwrite the stored one
        // with empty text.
        v.plannedDate = planned;
        v.save(c.settings);
        QCOMPARE(c.entries().value(u"BackUp/NextDate"_s), written ? shortDate(planned) : u"01.02.2020"_s);
    }

    void switchingAutoOnAndOffAgainPlansNothing()
    {
        TempConfig c;
        c.write(u"[BackUp]\r\nNextDate=01.02.2020\r\nAutomateType=2\r\n"_s);
        ShownDialog s(c.settings);
        // Page 1 holds the backup controls. It has to be in front, since the clicks below go to
        // the places of its visible controls.
        s.dialog.showPage(1);
        auto* autoCheck = child<QCheckBox>(&s.dialog, "backupAutoCheck");
        clickBox(autoCheck);
        // Proves that the first click did plan a date, seven days ahead from the stored weekly
        // type. Otherwise the unchanged date at the end would prove nothing.
        QCOMPARE(child<QLabel>(&s.dialog, "plannedLabel")->text(),
                 shortDate(QDate::currentDate().addDays(7)));
        clickBox(autoCheck);
        QVERIFY(!autoCheck->isChecked());
        s.dialog.save();
        QCOMPARE(c.entries().value(u"BackUp/NextDate"_s), u"01.02.2020"_s);
        QCOMPARE(c.entries().value(u"BackUp/Auto"_s), u"0"_s);
        QCOMPARE(c.entries().value(u"BackUp/AutomateType"_s), u"2"_s);
    }

    void scheduleRuleFollowsTheUsersClicks()
    {
        TempConfig c;
        c.write(u"[BackUp]\r\nNextDate=01.02.2020\r\n"_s);
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        d.showPage(1);
        auto* planned = child<QLabel>(&d, "plannedLabel");
        auto* monthly = child<QRadioButton>(&d, "monthlyRadio");
        // Automatic backup is off in this file, so the schedule buttons can't be clicked until the
        // switch is on. That fixes the order of the clicks that follow.
        QVERIFY(!monthly->isEnabled());

        clickBox(child<QCheckBox>(&d, "backupAutoCheck"));
        QVERIFY(monthly->isEnabled());
        // No type is stored, so the daily default applies and the plan is tomorrow.
        QCOMPARE(planned->text(), shortDate(QDate::currentDate().addDays(1)));
        clickBox(monthly);
        QCOMPARE(planned->text(), shortDate(QDate::currentDate().addMonths(1)));
        clickBox(child<QRadioButton>(&d, "atExitRadio"));
        QCOMPARE(planned->text(), u"на выходе из программы"_s);
        // Coming from "at exit", the label has to go back from the phrase to a date, here today
        // plus 7 days.
        clickBox(child<QRadioButton>(&d, "weeklyRadio"));
        const QString week = shortDate(QDate::currentDate().addDays(7));
        QCOMPARE(planned->text(), week);

        // Switched off again: the label keeps its text and nothing is planned.
        clickBox(child<QCheckBox>(&d, "backupAutoCheck"));
        QCOMPARE(planned->text(), week);
        QVERIFY(!planned->isEnabled());
        // Switching on once more must plan again from the weekly choice that stayed selected,
        // since switching off dropped the plan. OK then writes that date and type 2.
        clickBox(child<QCheckBox>(&d, "backupAutoCheck"));
        QVERIFY(test::clickButton(&d, u"okButton"_s));
        QCOMPARE(c.entries().value(u"BackUp/NextDate"_s), week);
        QCOMPARE(c.entries().value(u"BackUp/AutomateType"_s), u"2"_s);
    }

    void refusedAccountsGetTheMessageAndNothingOpens_data()
    {
        QTest::addColumn<int>("accountType");
        QTest::newRow("dispatcher") << 2;
        QTest::newRow("chief") << 3;
    }

    void refusedAccountsGetTheMessageAndNothingOpens()
    {
        QFETCH(int, accountType);
        TempConfig c;
        // Armed before run(), because an opened window would hold the test in its modal loop.
        // Closing it at once lets the test go on and fail on the appeared flag.
        const auto seen = test::onNextModal([](QWidget* w) { w->close(); });
        QVERIFY(!ConfigDialog::run(c.settings, accountType, nullptr));
        // No window is expected to use up the watch, so it is ended by hand before the result is
        // read.
        seen->stop = true;
        QVERIFY(!seen->appeared);
        // Exactly one message: a second one, or a refusal without a word, would both be wrong for
        // the user.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().caption, u"Настройка программы"_s);
        QVERIFY(
            scripted().messages.first().text.contains(u"Для изменения настроек необходимо иметь права"_s));
        QVERIFY(scripted().messages.first().warning);
        QVERIFY(!QFile::exists(c.path()));
    }

    void administratorOpensTheWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("saved");
        QTest::newRow("ОК") << u"okButton"_s << true;
        QTest::newRow("Отмена") << u"cancelButton"_s << false;
    }

    void administratorOpensTheWindow()
    {
        QFETCH(QString, button);
        QFETCH(bool, saved);
        TempConfig c;
        // The click has to be prepared in advance, since run() returns only after the modal window
        // is closed. The button name is captured by value for that later call.
        const auto seen = test::onNextModal([button](QWidget* w) { test::clickButton(w, button); });
        // The result of run() tells whether the settings were saved, so it must be true for OK and
        // false for Cancel. The check for the file at the end confirms it on disk.
        QCOMPARE(ConfigDialog::run(c.settings, AccountType::Administrator, nullptr), saved);
        QVERIFY(seen->appeared);
        QCOMPARE(seen->title, u"Настройки программы"_s);
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(QFile::exists(c.path()), saved);
    }

    void editedFieldsReachTheFile()
    {
        TempConfig c;
        c.write(u"[Main]\r\nMoneyValue=руб.\r\n[Organization]\r\nDirector=Старый\r\n"_s);
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;

        auto* base = child<QLineEdit>(&d, "basePathEdit");
        // The box already holds the default path, so typing without clearing it would mix the two
        // texts. The money and director fields reach the same end by selecting their text first.
        base->clear();
        test::typeKeys(base, u"/mnt/общая/база.dat"_s);
        auto* money = child<QLineEdit>(&d, "moneyValueEdit");
        money->selectAll();
        test::typeKeys(money, u"у.е."_s);
        clickBox(child<QCheckBox>(&d, "compressCheck"));
        clickBox(child<QCheckBox>(&d, "longColorCheck"));

        // Pages are changed through the side buttons as a user would, since the click and key
        // helpers need the controls of the current page in front.
        QTest::mouseClick(child<QToolButton>(&d, "pageTrashButton"), Qt::LeftButton);
        auto* trash = child<QSlider>(&d, "trashSlider");
        trash->setFocus();
        // The End key takes the slider to its maximum of 51, which stands for keeping everything
        // and is stored as 51 below.
        QTest::keyClick(trash, Qt::Key_End);
        QCOMPARE(child<QLabel>(&d, "trashLabel")->text(), u"хранить все удаленные"_s);
        clickText(child<QCheckBox>(&d, "trashAutoEmptyCheck"));

        QTest::mouseClick(child<QToolButton>(&d, "pageModemButton"), Qt::LeftButton);
        auto* port = child<QComboBox>(&d, "comPortCombo");
        port->setFocus();
        // Home selects position 0 and Down position 1. Stored as position plus one, that is port
        // 2.
        QTest::keyClick(port, Qt::Key_Home);
        QTest::keyClick(port, Qt::Key_Down);
        clickText(child<QRadioButton>(&d, "toneRadio"));

        QTest::mouseClick(child<QToolButton>(&d, "pageOrganizationButton"), Qt::LeftButton);
        auto* director = child<QLineEdit>(&d, "orgDirectorEdit");
        director->selectAll();
        test::typeKeys(director, u"Сидоров С. С."_s);
        test::typeKeys(child<QLineEdit>(&d, "orgEMailEdit"), u"tv@mail.example"_s);

        QVERIFY(test::clickButton(&d, u"okButton"_s));
        const auto e = c.entries();
        QCOMPARE(e.value(u"Main/BasePath"_s), u"/mnt/общая/база.dat"_s);
        QCOMPARE(e.value(u"Main/MoneyValue"_s), u"у.е."_s);
        QCOMPARE(e.value(u"Main/CompressBase"_s), u"0"_s);
        QCOMPARE(e.value(u"Main/LongColor"_s), u"1"_s);
        // This box was not touched and its key was not in the file. OK still writes it, with the
        // default of 1.
        QCOMPARE(e.value(u"Main/MinimizeToTray"_s), u"1"_s);
        QCOMPARE(e.value(u"Trash/HowMuch"_s), u"51"_s);
        QCOMPARE(e.value(u"Trash/AutoEmpty"_s), u"1"_s);
        QCOMPARE(e.value(u"DialUp/ComPort"_s), u"2"_s);
        QCOMPARE(e.value(u"DialUp/Type"_s), u"1"_s);
        QCOMPARE(e.value(u"Organization/Director"_s), u"Сидоров С. С."_s);
        QCOMPARE(e.value(u"Organization/EMail"_s), u"tv@mail.example"_s);
    }

    void cancelWritesNothing()
    {
        TempConfig c;
        c.write(u"[Main]\r\nMoneyValue=руб.\r\n"_s);
        ConfigDialog d(c.settings);
        // Both changes are made directly on the controls. Switching on automatic backup would also
        // bring a planned date, so a leak to the file could show in more than one key.
        child<QLineEdit>(&d, "moneyValueEdit")->setText(u"евро"_s);
        child<QCheckBox>(&d, "backupAutoCheck")->setChecked(true);
        QVERIFY(test::clickButton(&d, u"cancelButton"_s));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The whole map is compared, so no key may be added and the old text must stay. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(c.entries(), (QMap<QString, QString>{{u"Main/MoneyValue"_s, u"руб."_s}}));
    }

    void trashScaleLabelsItsEnds_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // The ends and their neighbours are what matter: 0 and 51 have phrases of their own, while
        // 1 and 50 still show a number.
        QTest::newRow("0") << 0 << u"удалять все"_s;
        QTest::newRow("1") << 1 << u"1 записи(ей)"_s;
        QTest::newRow("15") << 15 << u"15 записи(ей)"_s;
        QTest::newRow("50") << 50 << u"50 записи(ей)"_s;
        QTest::newRow("51") << 51 << u"хранить все удаленные"_s;
    }

    void trashScaleLabelsItsEnds()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        TempConfig c;
        ConfigDialog d(c.settings);
        auto* slider = child<QSlider>(&d, "trashSlider");
        // 51 is one past the largest count, so the scale has room for "keep everything". Moving
        // this maximum would change the meaning of stored values.
        QCOMPARE(slider->maximum(), 51);
        slider->setValue(position);
        QCOMPARE(child<QLabel>(&d, "trashLabel")->text(), text);
        // A stored value shows the same text when the window opens.
        c.settings.set(keys::TrashHowMuch, position);
        // The first dialog was not saved; the value went in through the settings. The label here
        // therefore comes from loading, not from a slider movement.
        ConfigDialog again(c.settings);
        QCOMPARE(child<QLabel>(&again, "trashLabel")->text(), text);
    }

    void sideButtonsSwitchPagesAndUnderlineTheActiveOne()
    {
        TempConfig c;
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        // The order is that of the page numbers, so the index in this list can be compared with
        // currentPage() below.
        const QStringList buttons{u"pageMainButton"_s,  u"pageBackupButton"_s, u"pageTrashButton"_s,
                                  u"pageModemButton"_s, u"pageColorsButton"_s, u"pageOrganizationButton"_s};
        // Collects the names of all underlined buttons. Comparing with a list of one name proves
        // both that the active one is underlined and that the others are not.
        auto underlined = [&] {
            QStringList on;
            for (const QString& b : buttons)
                if (d.findChild<QToolButton*>(b)->font().underline())
                    on << b;
            return on;
        };
        QCOMPARE(d.currentPage(), 0);
        QCOMPARE(underlined(), QStringList{buttons.first()});
        QVERIFY(!child<QStackedWidget>(&d, "configPages")->findChild<QTabBar*>());
        // Runs backwards because page 0 is open at the start. Beginning with it would click the
        // page already shown, while this way each click has to change the page.
        for (int i = buttons.size() - 1; i >= 0; --i) {
            QTest::mouseClick(d.findChild<QToolButton*>(buttons.at(i)), Qt::LeftButton);
            QCOMPARE(d.currentPage(), i);
            QCOMPARE(underlined(), QStringList{buttons.at(i)});
        }
        // The loop ended on page 0, so the colour tree on page 4 has to be hidden until showPage()
        // brings it forward.
        QVERIFY(child<QTreeWidget>(&d, "colorTree")->isVisible() == false);
        d.showPage(4);
        QVERIFY(child<QTreeWidget>(&d, "colorTree")->isVisible());
    }

    void hoveringADescribedSettingExplainsIt()
    {
        TempConfig c;
        ConfigDialog d(c.settings);
        auto* description = child<QLabel>(&d, "descriptionLabel");
        // The resting text is kept for comparison, since leaving a control must bring back exactly
        // this text and the disabled look.
        const QString idle = description->text();
        QVERIFY(idle.startsWith(u"для получения краткого описания настройки"_s));
        QVERIFY(!description->isEnabled());

        QEvent enter(QEvent::Enter);
        // The event is sent straight to the control, so the dialog needs neither to be shown nor
        // to have the pointer over it.
        QApplication::sendEvent(child<QCheckBox>(&d, "longColorCheck"), &enter);
        QVERIFY(description->isEnabled());
        QVERIFY(description->text().endsWith(u"в разделе \"отремонтированные\"."_s));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(child<QCheckBox>(&d, "longColorCheck"), &leave);
        QCOMPARE(description->text(), idle);
        QVERIFY(!description->isEnabled());

        QApplication::sendEvent(child<QLabel>(&d, "moneyLabel"), &enter);
        QVERIFY(description->text().startsWith(u"Всюду при упоминании денежной единицы"_s));
        // No leave event was sent for the money label in between. The new description must replace
        // the old one directly, as happens when the pointer passes from one control to the next.
        QApplication::sendEvent(child<QLabel>(&d, "basePathLabel"), &enter);
        QVERIFY(description->text().startsWith(u"Рабочее местоположение базы данных."_s));
        // A control without a description leaves the text alone.
        QApplication::sendEvent(child<QLineEdit>(&d, "moneyValueEdit"), &enter);
        QVERIFY(description->text().startsWith(u"Рабочее местоположение базы данных."_s));
    }

    void linksFillThePathBoxes()
    {
        TempConfig c;
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        auto* base = child<QLineEdit>(&d, "basePathEdit");
        const QString before = base->text();
        auto* link = child<QLabel>(&d, "changeBasePathLink");

        QTest::mouseClick(link, Qt::LeftButton); // cancelled: an empty queue
        QCOMPARE(base->text(), before);
        // The title is recorded even when the dialog is cancelled, which proves that the click did
        // open it. The unchanged path alone would also fit a dead link.
        QCOMPARE(scripted().fileDialogTitles, QStringList{u"Выбор базы данных"_s});
        scripted().fileNames.enqueue(u"/data/другая.dat"_s);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(base->text(), u"/data/другая.dat"_s);

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().underline());

        QString offered;
        QString answer = u"/backup/ночные"_s;
        // Both variables are captured by reference. That lets the test read what was offered and
        // change the answer later without setting a new chooser.
        d.setFolderChooser([&](QWidget*, const QString& current) {
            offered = current;
            return answer;
        });
        d.showPage(1);
        auto* folder = child<QLineEdit>(&d, "backupDirEdit");
        // Differs from the stored value, so the comparison below proves that the chooser starts
        // from what the box shows now and not from the settings.
        folder->setText(u"/backup/старые"_s);
        QTest::mouseClick(child<QLabel>(&d, "changeBackupDirLink"), Qt::LeftButton);
        QCOMPARE(offered, u"/backup/старые"_s);
        QCOMPARE(folder->text(), u"/backup/ночные"_s);
        // An empty answer means the choice was cancelled. The box must keep the folder picked
        // before, not become empty.
        answer.clear();
        QTest::mouseClick(child<QLabel>(&d, "changeBackupDirLink"), Qt::LeftButton);
        QCOMPARE(folder->text(), u"/backup/ночные"_s);

        QVERIFY(test::clickButton(&d, u"okButton"_s));
        QCOMPARE(c.entries().value(u"Main/BasePath"_s), u"/data/другая.dat"_s);
        QCOMPARE(c.entries().value(u"BackUp/BackupDir"_s), u"/backup/ночные"_s);
    }

    // A desk whose register is on a server shows the server where a file desk shows its file,
    // cannot type into it, and leaves the file key as it was, there or not.
    void aServerDeskShowsTheServerAndKeepsTheFileKey_data()
    {
        QTest::addColumn<QString>("fileKey"); // the Main lines besides the engine
        QTest::newRow("no file key") << QString();
        QTest::newRow("an old file key") << u"BasePath=/home/kassa/korvel2.dat\r\n"_s;
    }
    void aServerDeskShowsTheServerAndKeepsTheFileKey()
    {
        QFETCH(QString, fileKey);
        TempConfig c;
        c.write(u"[Main]\r\nEngine=postgresql\r\n"_s + fileKey +
                u"[Server]\r\nHost=db.workshop.local\r\nPort=5433\r\nDatabase=korvel2\r\nUser=kassa\r\n"_s);
        // The window has to be shown, since isVisible() is false for a child of a hidden window
        // and the checks for hidden controls would pass for the wrong reason.
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        auto* server = child<QLabel>(&d, "serverLabel");
        QVERIFY(server->isVisible());
        QCOMPARE(
            server->text(),
            u"сервер PostgreSQL db.workshop.local, порт 5433, база данных \"korvel2\", пользователь \"kassa\""_s);
        QVERIFY(!child<QLineEdit>(&d, "basePathEdit")->isVisible());
        QVERIFY(!child<QLabel>(&d, "changeBasePathLink")->isVisible());

        // Something else changed, and confirmed.
        auto* money = child<QLineEdit>(&d, "moneyValueEdit");
        // Changes a setting that has nothing to do with the database, so the save is a real one.
        // The question is what it does to the path key on the way.
        money->selectAll();
        test::typeKeys(money, u"у.е."_s);
        QVERIFY(test::clickButton(&d, u"okButton"_s));
        const auto e = c.entries();
        QCOMPARE(e.value(u"Main/MoneyValue"_s), u"у.е."_s);
        // On a file desk OK writes the path, default or not. Here a missing key must stay missing
        // and an old one must keep its text, so the two rows need different checks.
        if (fileKey.isEmpty())
            QVERIFY(!e.contains(u"Main/BasePath"_s));
        else
            QCOMPARE(e.value(u"Main/BasePath"_s), u"/home/kassa/korvel2.dat"_s);
        QCOMPARE(e.value(u"Main/Engine"_s), u"postgresql"_s);
        QCOMPARE(e.value(u"Server/Host"_s), u"db.workshop.local"_s);
    }

    void colorTreeShowsGroupsAndStoredValues()
    {
        TempConfig c;
        // The first value is negative and the key has another letter case than the program's own.
        // Both must come through loading, display and saving unchanged, with the number still
        // signed.
        c.write(u"[Colors]\r\nBackGround=-2147483643\r\nAttention3=255\r\n"_s);
        ConfigDialog d(c.settings);
        auto* tree = child<QTreeWidget>(&d, "colorTree");
        QCOMPARE(tree->headerItem()->text(0), u"Цвет"_s);
        QCOMPARE(tree->headerItem()->text(1), u"Значение"_s);
        QCOMPARE(tree->topLevelItemCount(), 2);
        // Turns the tree into a flat list, with rows indented under their group as
        // "caption=value". One comparison then covers grouping, order, captions and numbers.
        QStringList shape;
        for (int g = 0; g < 2; ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            QVERIFY(group->isExpanded());
            shape << group->text(0);
            for (int r = 0; r < group->childCount(); ++r)
                shape << u"  "_s + group->child(r)->text(0) + u'=' + group->child(r)->text(1);
        }
        QCOMPARE(shape, (QStringList{
                            u"Основные цвета"_s,
                            u"  Фон в таблице=-2147483643"_s, // a system colour, as stored
                            u"  Фон выделенной строки=16777215"_s,
                            u"  Шрифт выделенной строки=16777215"_s,
                            u"  Строка ввода=16777215"_s,
                            u"Предупреждения"_s,
                            u"  Нераспределенный аппарат=0"_s,
                            u"  Срочный ремонт=0"_s,
                            u"  Очень долго не забирают из ремонта=255"_s,
                            u"  Аппарат возвращен по гарантии=0"_s,
                        }));
        d.save();
        QCOMPARE(c.entries().value(u"Colors/BackGround"_s), u"-2147483643"_s);
        QCOMPARE(c.entries().value(u"Colors/Attention3"_s), u"255"_s);
    }

    void pickedColourIsStoredOnOk_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("ОК") << true;
        QTest::newRow("Отмена") << false;
    }

    void pickedColourIsStoredOnOk()
    {
        QFETCH(bool, confirm);
        TempConfig c;
        c.write(u"[Colors]\r\nAttention2=0\r\n"_s);
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        // The colour page must be in front before the double click, as the position of the row is
        // taken from the visible tree.
        d.showPage(4);
        auto* tree = child<QTreeWidget>(&d, "colorTree");
        QTreeWidgetItem* urgent = colorItem(tree, u"Срочный ремонт"_s);

        doubleClickRow(tree, urgent);
        QComboBox* picker = d.colorPicker();
        QVERIFY(picker);
        QVERIFY(picker->isVisible());
        // The picker opens on the row's present value: 0 is black. Starting elsewhere would change
        // the colour of a user who merely opened and confirmed it.
        QCOMPARE(picker->currentText(), u"Черный"_s);
        // Mapped to the tree's coordinates so that it can be compared with the row. The row's
        // rectangle is relative to the viewport, which begins below the header, and needs its own
        // mapping.
        const QPoint left = picker->mapTo(tree, QPoint(0, 0));
        QCOMPARE(left.x(), 300);
        QCOMPARE(picker->width(), 206);
        QCOMPARE(left.y(), tree->viewport()->mapTo(tree, tree->visualItemRect(urgent).topLeft()).y() - 3);

        QTest::keyClick(picker, Qt::Key_Down); // "Темно-красный"
        QCOMPARE(picker->currentText(), u"Темно-красный"_s);
        QCOMPARE(urgent->text(1), u"0"_s); // not committed yet
        // The picker is still open here. OK has to commit it before saving, and Cancel has to drop
        // it; in both cases no picker may remain.
        QVERIFY(test::clickButton(&d, confirm ? u"okButton"_s : u"cancelButton"_s));
        QVERIFY(!d.colorPicker());
        // Dark red is 128, as red sits in the lowest byte: 0x80 for red and nothing for green and
        // blue.
        QCOMPARE(c.entries().value(u"Colors/Attention2"_s), confirm ? u"128"_s : u"0"_s);
        // OK fills in the full set without a planned date, 31 keys. Cancel leaves the single line
        // the test wrote.
        QCOMPARE(c.entries().size(), confirm ? 31 : 1);
    }

    void pickerCommitsWhenAnotherRowIsChosenAndOnTheNextDoubleClick()
    {
        TempConfig c;
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        d.showPage(4);
        auto* tree = child<QTreeWidget>(&d, "colorTree");
        QTreeWidgetItem* back = colorItem(tree, u"Фон в таблице"_s);
        QTreeWidgetItem* edit = colorItem(tree, u"Строка ввода"_s);
        QTreeWidgetItem* warnings = colorItem(tree, u"Предупреждения"_s);

        // An invalid colour is the chooser's way of saying cancelled. It also keeps a real colour
        // dialog from opening and blocking the test.
        d.setColorChooser([](QWidget*, const QColor&) { return QColor(); });
        doubleClickRow(tree, back);
        QTest::keyClick(d.colorPicker(), Qt::Key_End); // the custom entry, cancelled
        // After the cancelled choice the picker goes back to the colour it had before, white from
        // the default 16777215, and doesn't stay on the custom entry.
        QCOMPARE(d.colorPicker()->currentText(), u"Белый"_s);
        QTest::keyClick(d.colorPicker(), Qt::Key_Home);
        QCOMPARE(d.colorPicker()->currentText(), u"Черный"_s);
        QTest::keyClick(d.colorPicker(), Qt::Key_Down);
        QTest::keyClick(d.colorPicker(), Qt::Key_Down); // "Зеленый"
        // Moving to another row without a mouse click must be enough to close the picker and store
        // its colour in the row it was opened on.
        tree->setCurrentItem(edit);
        QVERIFY(!d.colorPicker());
        // Home and two steps down lead from black over dark red to green, 0x008000, shown in the
        // row as decimal 32768.
        QCOMPARE(back->text(1), QString::number(0x008000));

        // Only one picker at a time: the next double click commits the open one.
        doubleClickRow(tree, edit);
        QVERIFY(d.colorPicker());
        QTest::keyClick(d.colorPicker(), Qt::Key_Home); // "Черный"
        QTest::keyClick(d.colorPicker(), Qt::Key_Down); // "Темно-красный"
        // The same row again, so the current row doesn't change and can't be what commits the
        // picker. The value becomes 0x000080, or 128, and a new picker opens in its place.
        doubleClickRow(tree, edit);
        QCOMPARE(edit->text(1), QString::number(0x000080));
        QVERIFY(d.colorPicker());
        // Counts by object name below the dialog, so an old picker that was hidden but still
        // belongs to the window would be found too.
        QCOMPARE(d.findChildren<QComboBox*>(u"colorPicker"_s).size(), 1);

        // A group row gets no picker, but the open one is committed first.
        QTest::keyClick(d.colorPicker(), Qt::Key_Home);
        doubleClickRow(tree, warnings);
        QVERIFY(!d.colorPicker());
        // Black was chosen before the click on the group, so the 0 proves that the colour was
        // stored and not dropped when the picker closed.
        QCOMPARE(edit->text(1), u"0"_s);
    }

    void customColourComesFromTheColourChooser()
    {
        TempConfig c;
        // 1234567 is 135 + 214 * 256 + 18 * 65536, that is red 135, green 214 and blue 18, which
        // matches no named entry of the list.
        c.write(u"[Colors]\r\nSelectedFont=1234567\r\n"_s);
        ShownDialog s(c.settings);
        ConfigDialog& d = s.dialog;
        QColor offered;
        d.setColorChooser([&](QWidget*, const QColor& current) {
            offered = current;
            return QColor(10, 20, 30);
        });
        d.showPage(4);
        auto* tree = child<QTreeWidget>(&d, "colorTree");
        QTreeWidgetItem* font = colorItem(tree, u"Шрифт выделенной строки"_s);
        doubleClickRow(tree, font);
        // A colour of no name is offered as its number.
        QCOMPARE(d.colorPicker()->currentText(), u"1234567"_s);
        // End selects the last entry, the custom one, and this alone calls the chooser. Its answer
        // is then the current entry.
        QTest::keyClick(d.colorPicker(), Qt::Key_End);
        QCOMPARE(offered, ColorFromWindows(1234567));
        // The chosen red 10, green 20 and blue 30 are packed with red lowest: 10 + 5120 + 1966080
        // = 1971210. OK must store the same number.
        QCOMPARE(d.colorPicker()->currentData().toInt(), 10 + 20 * 256 + 30 * 65536);
        QVERIFY(test::clickButton(&d, u"okButton"_s));
        QCOMPARE(c.entries().value(u"Colors/SelectedFont"_s), QString::number(10 + 20 * 256 + 30 * 65536));
    }
};

// The test class carries Q_OBJECT and is defined in a source file, so the generated moc code has
// to be included after the class, as is done below.
KORVEL_TEST_MAIN(ConfigDialogTest)
#include "ConfigDialogTest.moc"
