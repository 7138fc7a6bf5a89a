// The program's window with counter printers set: an intake with labels on prints one receipt
// on the roll and the labels (as many as the desk says, one per item), the grid's popup menu
// prints a label of the current order, a printer that fails leaves the desk working and told,
// and the settings page writes the printers and prints a test page.

#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "counterprint/CounterPrinting.h"
#include "data/OrderRow.h"
#include "register/intake/AddingDialog.h"
#include "settings/SettingsKeys.h"
#include "settings/editors/ConfigDialog.h"
#include "tests/app/TempProgram.h"
#include "tests/counterprint/PrinterBytes.h"
#include "tests/counterprint/VirtualPrinter.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::scripted;
using korvel::test::TempProgram;
using korvel::test::VirtualPrinter;

namespace {

// Drives the program's real window over a temporary folder and reads from virtual printers what
// came out. The printer settings are written before startWindow, except where the settings page
// itself is tested; startWindow then opens the window and puts in order 41, and intake walks the
// wizard to add order 42. Dialogs and questions are answered by the shared scripted() state, which
// init and cleanup empty around each test.
QStringList scan(const MonoRaster& raster, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    raster.toImage().save(path);
    return BarcodeReader::read(path);
}

} // namespace

class IntakePrintTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgram> m_program;
    // Declared after m_program so that it is destroyed before it: the window works in the
    // program's folder and must not outlive it.
    std::unique_ptr<MainWindow> m_window;

    // The templates and the workshop's name are in place before the window starts. The tables are
    // filled only afterwards, through the database the window has opened.
    MainWindow& startWindow()
    {
        const QDir source(QStringLiteral(KORVEL_SOURCE_DIR_FALLBACK "/Documents"));
        QDir().mkpath(m_program->folder.documentsDir());
        for (const QString& name : source.entryList({u"*.xltx"_s}, QDir::Files))
            QFile::copy(source.filePath(name), QDir(m_program->folder.documentsDir()).filePath(name));
        m_program->settings().set(keys::OrgName, u"Мастерская"_s);
        m_window = std::make_unique<MainWindow>(m_program->folder);
        // The QtTest macros leave a function with a plain return, which one that gives back a
        // reference cannot use, so a failed start ends the whole program.
        if (!m_window->start())
            qFatal("the main window did not start");
        Database& db = m_window->database();
        // append gives the new row's key, which the firm below needs to belong to this category.
        const qint64 category = db.append(u"Categories"_s, {u"Импорт"_s});
        db.append(u"Firms"_s, {category, u"Sony"_s});
        db.append(u"Types"_s, {u"Телевизор"_s});
        // Number 41 makes the next intake 42, and this order is the current one when a label is
        // asked for from the popup menu.
        db.append(u"MainTable"_s, OrderRow().model(u"KV"_s).docNum(41).values());
        // The rows went straight into the database, so the grid has to read them again to show
        // them.
        m_window->refreshMainTable();
        return *m_window;
    }

    // Takes in a Sony television of a new client through the wizard; the receipt number is 42.
    void intake(MainWindow& w)
    {
        // trigger() below comes back only when the modal wizard has closed. The walk through it is
        // therefore queued first and runs in the wizard's own event loop.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<AddingDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // Steps 0 and 1 are passed with what the wizard offers. The model is typed at step 2,
            // the client at step 3, the accessories and the complaint at step 4.
            while (d->step() < 2)
                d->next();
            QTest::keyClicks(d->findChild<QLineEdit*>(u"modelEdit"_s), u"KV-29"_s);
            while (d->step() < 3)
                d->next();
            // QTest::keyClicks turns each character into Latin-1, which has no Cyrillic, so the
            // name goes through the tests' own helper.
            test::typeKeys(d->findChild<QLineEdit*>(u"nameEdit"_s), u"Новикова Ольга"_s);
            while (d->step() < 4)
                d->next();
            d->findChild<QLineEdit*>(u"completenessEdit"_s)->setText(u"зарядное устройство"_s);
            d->findChild<QLineEdit*>(u"diagnoseEdit"_s)->setText(u"не включается"_s);
            while (d->step() < d->lastStep())
                d->next();
            // On the last step one more next() finishes the intake and closes the wizard, which
            // lets trigger() return.
            d->next();
        });
        w.action(u"actionAddDevice"_s)->trigger();
    }

    // The label dialog answered with copies labels.
    static void answerLabels(int copies)
    {
        // The hook outlives this call, so it holds copies by value. A dialog with another name is
        // rejected, so that an unexpected one closes instead of leaving the test waiting.
        scripted().onDialog = [copies](QDialog& dialog) {
            if (dialog.objectName() != QString::fromUtf16(CounterPrinting::LabelDialogName))
                return int(QDialog::Rejected);
            dialog.findChild<QSpinBox*>(u"labelCopies"_s)->setValue(copies);
            return int(QDialog::Accepted);
        };
    }

private slots:
    void init()
    {
        scripted().clear();
        m_program = std::make_unique<TempProgram>();
    }
    void cleanup()
    {
        // The window goes first, while its folder and database are still there.
        m_window.reset();
        m_program.reset();
        scripted().clear();
    }

    void anIntakeWithLabelsPrintsTheReceiptAndALabelPerItem()
    {
        QTemporaryDir dir;
        const auto roll = VirtualPrinter::network(VirtualPrinter::Records);
        const auto labels = VirtualPrinter::fifo(dir.filePath(u"lp1"_s), VirtualPrinter::Records);
        Settings s = m_program->settings();
        s.set(keys::ReceiptPrinterKind, 3); // ESC/POS on the network
        s.set(keys::ReceiptPrinterHost, u"127.0.0.1"_s);
        s.set(keys::ReceiptPrinterPort, roll->port());
        s.set(keys::ReceiptPaperWidth, 58);
        s.set(keys::ReceiptAtIntake, true);
        s.set(keys::LabelPrinterKind, 4); // ZPL on a device file
        s.set(keys::LabelPrinterDevice, labels->path());
        s.set(keys::LabelAtIntake, 1); // asked
        MainWindow& w = startWindow();
        // Must be set before the intake, because the label dialog opens in the course of it.
        answerLabels(2); // the television and its charger

        intake(w);
        QCOMPARE(w.mainTable()->currentOrder().value(u"DocNum"_s).toInt(), 42);
        // The whole list is compared: the label dialog came once, and the receipt was printed
        // without a dialog of its own.
        QCOMPARE(scripted().dialogs, QStringList{QString::fromUtf16(CounterPrinting::LabelDialogName)});

        const test::EscPosJob job = test::decodeEscPos(roll->received());
        QCOMPARE(job.receipts.size(), 1);
        QVERIFY(job.endsWithCut);
        QCOMPARE(job.receipts[0].width(), 384);
        QCOMPARE(scan(job.receipts[0], dir.path(), u"receipt.png"_s), QStringList{u"42"_s});

        const QList<test::ZplLabel> printed = test::decodeZpl(labels->received());
        // Two labels wanted, one sent: the number goes to the printer as a count of copies.
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].copies, 2);
        QCOMPARE(printed[0].printWidth, 464);
        QCOMPARE(scan(printed[0].raster, dir.path(), u"label.png"_s),
                 QStringList({u"42"_s, u"42"_s})); // bars, QR
        // Both jobs would have asked or told something on failure, so silence here means that each
        // printer took its document.
        QVERIFY(scripted().questions.isEmpty());
        QVERIFY(scripted().messages.isEmpty());
    }

    void labelsAreLeftOutWhenTheDeskSaysSo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("declined");
        // With mode 0 no dialog may open at all; with mode 1 it opens once and its refusal must be
        // respected. In both cases the printer is set up and working, so only the desk's choice
        // holds the label back.
        QTest::newRow("never") << 0 << false;
        QTest::newRow("asked and declined") << 1 << true;
    }
    void labelsAreLeftOutWhenTheDeskSaysSo()
    {
        QFETCH(int, mode);
        QFETCH(bool, declined);
        QTemporaryDir dir;
        const auto labels = VirtualPrinter::network(VirtualPrinter::Records);
        Settings s = m_program->settings();
        s.set(keys::LabelPrinterKind, 5);
        s.set(keys::LabelPrinterHost, u"127.0.0.1"_s);
        s.set(keys::LabelPrinterPort, labels->port());
        s.set(keys::LabelAtIntake, mode);
        MainWindow& w = startWindow();
        intake(w);
        QCOMPARE(scripted().dialogs.size(), declined ? 1 : 0); // the scripted dialog is rejected
        // A label sent by mistake could still be on its way when the intake returns; without this
        // pause the count below might be read too early.
        QTest::qWait(300);
        // Connections are counted rather than labels, so even a status query or an empty
        // connection would fail the test.
        QCOMPARE(labels->connections(), 0);
    }

    // "always": the labels go without a question; the printer is off, the desk is told within
    // seconds, keeps working, declines to print again and keeps no PDF.
    void aFailingLabelPrinterLeavesTheDeskWorkingAndTold()
    {
        Settings s = m_program->settings();
        s.set(keys::LabelPrinterKind, 5);
        s.set(keys::LabelPrinterHost, u"127.0.0.1"_s);
        s.set(keys::LabelPrinterPort, VirtualPrinter::refusingPort());
        s.set(keys::LabelAtIntake, 2);
        s.set(keys::LabelCopies, 2);
        MainWindow& w = startWindow();
        intake(w);
        // The intake has come back and the window takes input, whatever becomes of the label.
        QVERIFY(w.isEnabled());
        // The questions come on their own after the intake, so they are waited for. No answers are
        // scripted, which declines both: printing again first, then keeping a PDF.
        QTRY_COMPARE_WITH_TIMEOUT(scripted().questions.size(), 2, 5000);
        QVERIFY2(scripted().questions[0].text.contains(u"отказал в соединении"_s),
                 qPrintable(scripted().questions[0].text));
        QVERIFY(scripted().questions[0].text.contains(u"Напечатать еще раз?"_s));
        // The failed label takes nothing back: the order stays in the register and remains the
        // current one.
        QCOMPARE(w.mainTable()->currentOrder().value(u"DocNum"_s).toInt(), 42);
        QVERIFY(scripted().dialogs.isEmpty());
    }

    void aLabelFromTheGridsPopupMenu()
    {
        QTemporaryDir dir;
        const auto labels = VirtualPrinter::network(VirtualPrinter::Records);
        Settings s = m_program->settings();
        s.set(keys::LabelPrinterKind, 5);
        s.set(keys::LabelPrinterHost, u"127.0.0.1"_s);
        s.set(keys::LabelPrinterPort, labels->port());
        s.set(keys::LabelPaperWidth, 40);
        MainWindow& w = startWindow();
        answerLabels(1);
        QAction* popup = w.gridPopup()->findChild<QAction*>(u"popupLabel"_s);
        QVERIFY(popup);
        // trigger() on a disabled action does nothing, so without this check the fault would only
        // show as a missing label further down.
        QVERIFY(popup->isEnabled());
        popup->trigger();
        const QList<test::ZplLabel> printed = test::decodeZpl(labels->received());
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].printWidth, 320);
        // The number of the order put in by startWindow, since no intake was made here.
        QCOMPARE(scan(printed[0].raster, dir.path(), u"popup.png"_s), QStringList{u"41"_s});
    }

    // The page writes what it shows, and its test page goes to the printer as set on the page.
    void theSettingsPageWritesThePrintersAndPrintsATestPage()
    {
        QTemporaryDir dir;
        const auto printer = VirtualPrinter::network(VirtualPrinter::Records);
        MainWindow& w = startWindow();
        Settings& settings = w.settings();
        ConfigDialog dialog(settings);
        auto* button = dialog.findChild<QToolButton*>(u"pageCounterPrintButton"_s);
        QVERIFY(button);
        button->click();
        auto* kind = dialog.findChild<QComboBox*>(u"receiptKind"_s);
        // The entry is looked up by the value it stores, not by its place in the list, so the
        // entries may be reordered. A value that is not there gives -1, which leaves the box
        // without a choice.
        kind->setCurrentIndex(kind->findData(3));
        dialog.findChild<QLineEdit*>(u"receiptHost"_s)->setText(u"127.0.0.1"_s);
        dialog.findChild<QSpinBox*>(u"receiptPort"_s)->setValue(printer->port());
        auto* width = dialog.findChild<QComboBox*>(u"receiptWidth"_s);
        width->setCurrentIndex(width->findData(58));
        // The dialog is not shown in this test, so isVisible would be false for both fields.
        // isVisibleTo tells whether they would appear along with the dialog: the address for a
        // network printer, the device file not.
        QVERIFY(dialog.findChild<QLineEdit*>(u"receiptHost"_s)->isVisibleTo(&dialog));
        QVERIFY(!dialog.findChild<QLineEdit*>(u"receiptDevice"_s)->isVisibleTo(&dialog));
        dialog.findChild<QComboBox*>(u"labelAtIntake"_s)->setCurrentIndex(2);
        dialog.findChild<QSpinBox*>(u"labelCopies"_s)->setValue(3);

        dialog.findChild<QPushButton*>(u"receiptTestPage"_s)->click();
        const test::EscPosJob job = test::decodeEscPos(printer->received());
        QCOMPARE(job.receipts.size(), 1);
        // The test page has a sample number of its own as its barcode, so it needs no order.
        QCOMPARE(scan(job.receipts[0], dir.path(), u"test.png"_s), QStringList{u"1234567890"_s});
        QCOMPARE(settings.get(keys::ReceiptPrinterKind), 0); // nothing written before "ОК"

        dialog.save();
        QCOMPARE(settings.get(keys::ReceiptPrinterKind), 3);
        QCOMPARE(settings.get(keys::ReceiptPrinterHost), u"127.0.0.1"_s);
        QCOMPARE(settings.get(keys::ReceiptPrinterPort), printer->port());
        QCOMPARE(settings.get(keys::ReceiptPaperWidth), 58);
        QCOMPARE(settings.get(keys::LabelAtIntake), 2);
        QCOMPARE(settings.get(keys::LabelCopies), 3);
        // A second Settings object on the same path has to read the file, which shows that the
        // values are not merely held by the first.
        QCOMPARE(Settings(settings.path()).get(keys::ReceiptPrinterKind), 3); // in the file
    }
};

KORVEL_TEST_MAIN(IntakePrintTest)
#include "IntakePrintTest.moc"
