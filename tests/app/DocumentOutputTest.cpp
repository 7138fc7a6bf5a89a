// The ways a document leaves the main window: the spreadsheet program, a print preview, the
// printer, a PDF; chosen by the setting, switched from the "Документы" menu.

#include "app/DocumentOutput.h"
#include "app/MainWindow.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/XlsxWorkbook.h"
#include "settings/SettingsKeys.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QToolBar>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

namespace {

const QString XlsxType = QString::fromUtf16(DocumentOutput::XlsxType);

// The permission bits of a file or folder: 0600, 0700...
int modeOf(const QString& path)
{
    struct stat st = {};
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
    // path that cannot be read gives -1, which no real set of bits can equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// What the preview showed, read while it is open.
struct PreviewSeen
{
    // Stays -1 when no preview was read, which tells that case from a preview with zero pages.
    int pages = -1;
    QPageSize paper;
    bool otherWaysAtHand = false;
};

} // namespace

class DocumentOutputTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgram> m_program;
    // Declared after m_program so that it is destroyed first: the window works in the folder that
    // TempProgram provides. cleanup() keeps the same order.
    std::unique_ptr<MainWindow> m_window;
    PreviewSeen m_preview;

    // Settings a test wants in force from the start are written through m_program before this
    // call. The window comes up with the templates in place, one order in its table and one
    // printer name, so a document command has something to work on.
    MainWindow& startWindow()
    {
        // The templates are copied into the temporary folder, so a test can replace one of them
        // without touching the source tree.
        const QDir source(QStringLiteral(KORVEL_SOURCE_DIR_FALLBACK "/Documents"));
        QDir().mkpath(m_program->folder.documentsDir());
        for (const QString& name : source.entryList({u"*.xltx"_s}, QDir::Files))
            QFile::copy(source.filePath(name), QDir(m_program->folder.documentsDir()).filePath(name));
        m_program->settings().set(keys::OrgName, u"Мастерская"_s);
        m_window = std::make_unique<MainWindow>(m_program->folder);
        if (!m_window->start())
            qFatal("the main window did not start");
        // The order goes straight into the database, past the window's own commands, so the table
        // has to be refreshed before a command can find the row.
        m_window->database().append(u"MainTable"_s, OrderRow().model(u"KV"_s).docNum(1).values());
        m_window->refreshMainTable();
        // A fixed name keeps the tests from depending on the printers of the machine they run on.
        m_window->setPrinterNames([] { return QStringList{u"Принтер"_s}; });
        return *m_window;
    }

    // Reads the preview as the user would see it, then closes it.
    void watchPreviews()
    {
        // The handler returns the dialog's result. Zero equals QDialog::Rejected, so a dialog that
        // is not the preview is turned down, and m_preview keeps its initial values.
        scripted().onDialog = [this](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            if (!preview)
                return 0;
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            if (!widget)
                return 0;
            // The pages are made when the preview is painted, so this has to come before the page
            // count is read.
            widget->updatePreview();
            m_preview.pages = widget->pageCount();
            m_preview.paper = preview->printer()->pageLayout().pageSize();
            m_preview.otherWaysAtHand = preview->findChild<QAction*>(u"previewPdfAction"_s) &&
                                        preview->findChild<QAction*>(u"previewSpreadsheetAction"_s);
            return 0;
        };
    }

    QStringList openedFiles() const
    {
        QStringList files;
        for (const QUrl& url : scripted().openedUrls)
            files << url.toLocalFile();
        return files;
    }

private slots:
    // Qt Test runs this before each data row too, so no row sees the files, settings or messages
    // of the one before.
    void init()
    {
        scripted().clear();
        m_preview = {};
        m_program = std::make_unique<TempProgram>();
    }
    void cleanup()
    {
        m_window.reset();
        m_program.reset();
        scripted().clear();
    }

    // Way 3, the printer, is absent because it has tests of its own for a missing printer. The
    // unknown 17 is run without a spreadsheet program and is expected to end in the preview, as
    // way 0 does on such a desk.
    void eachWayOfADocument_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("spreadsheetProgram"); // whether the desk has one for .xlsx
        QTest::addColumn<QString>("outcome");         // "xlsx", "pdf" or "preview"
        QTest::newRow("automatic, spreadsheet program") << 0 << true << u"xlsx"_s;
        QTest::newRow("automatic, none") << 0 << false << u"preview"_s;
        QTest::newRow("spreadsheet") << 1 << true << u"xlsx"_s;
        QTest::newRow("preview") << 2 << true << u"preview"_s;
        QTest::newRow("pdf") << 4 << true << u"pdf"_s;
        QTest::newRow("unknown value") << 17 << false << u"preview"_s;
    }
    void eachWayOfADocument()
    {
        QFETCH(int, way);
        QFETCH(bool, spreadsheetProgram);
        QFETCH(QString, outcome);
        m_program->settings().set(keys::DocumentOutput, way);
        MainWindow& w = startWindow();
        // Whatever start-up may have recorded is dropped here, so the counts below belong to the
        // command alone. The answer about the spreadsheet program and the preview handler are set
        // after the clearing.
        scripted().clear();
        scripted().applicationResult = spreadsheetProgram;
        watchPreviews();

        w.action(u"actionDocGetting"_s)->trigger();

        QCOMPARE(scripted().messages.size(), 0);
        if (outcome == u"preview"_s) {
            // The list is compared whole, so a second preview or another dialog beside it would
            // fail the row as well.
            QCOMPARE(scripted().dialogs, QStringList{u"documentPreview"_s});
            QVERIFY(scripted().openedUrls.isEmpty());
            QCOMPARE(m_preview.pages, 1);
            QCOMPARE(m_preview.paper.id(), QPageSize::A4);
            QVERIFY(m_preview.otherWaysAtHand);
            return;
        }
        QVERIFY(scripted().dialogs.isEmpty());
        QCOMPARE(openedFiles().size(), 1);
        const QString file = openedFiles().first();
        // The outcome word doubles as the file extension, "xlsx" or "pdf".
        QVERIFY2(file.endsWith(u'.' + outcome), qPrintable(file));
        QVERIFY(file.startsWith(m_program->path(u"Output"_s)));
        QFile made(file);
        QVERIFY(made.open(QIODevice::ReadOnly));
        // The first four bytes show that the content matches the extension: a PDF starts with
        // "%PDF", and an xlsx file is a ZIP archive, which starts with "PK" and the bytes 3 and 4.
        QVERIFY(made.read(4) == (outcome == u"pdf"_s ? "%PDF" : "PK\x03\x04"));
        // The automatic way must have asked the desk about the xlsx type; otherwise the row would
        // also pass if the program opened a spreadsheet without looking.
        if (way == 0)
            QVERIFY(scripted().askedTypes.contains(XlsxType));
    }

    // One cell far out in a template would make hundreds of thousands of pages: refused at once,
    // before a page is drawn, with what to mend.
    void aTemplateOfTooManyPagesIsRefused()
    {
        m_program->settings().set(keys::DocumentOutput, 4); // a PDF
        MainWindow& w = startWindow();
        XlsxWorkbook far;
        far.createNew();
        far.setText(1, 1, u"Квитанция"_s);
        // Text in the last row and last column stretches the used range over the whole sheet,
        // though just two cells are filled.
        far.setText(CellRange::MaxRow, CellRange::MaxColumn, u"x"_s);
        far.setTemplate(true);
        const QString path = QDir(m_program->folder.documentsDir()).filePath(u"Getting.xltx"_s);
        // startWindow has already copied the real template to this path, so the swap has to come
        // after it and before the command.
        QFile::remove(path);
        far.save(path);
        scripted().clear();
        QElapsedTimer clock;
        clock.start();
        try {
            w.action(u"actionDocGetting"_s)->trigger();
            // Reached when the command returns without throwing. QFAIL leaves the function, so the
            // checks after the catch block run after a TemplateError and not otherwise.
            QFAIL("the document was drawn");
        } catch (const TemplateError& e) {
            // The message has to give three things: that the document is too long, the page limit
            // it broke, and the name of the far cell, so that the user can find and clear it.
            QVERIFY2(e.message().startsWith(u"Документ занял бы "_s), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"при пределе %1 стр."_s.arg(DocumentGenerator::PageLimit)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(
                         u"ячейка %1"_s.arg(CellRange::cellName(CellRange::MaxRow, CellRange::MaxColumn))),
                     qPrintable(e.message()));
        }
        // The bound is generous for a slow machine, yet far below what drawing hundreds of
        // thousands of pages would take.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(openedFiles().isEmpty());
        // A refusal must not leave a half-made PDF behind. The list is also empty when the output
        // folder was never created.
        QVERIFY(QDir(m_program->path(u"Output"_s)).entryList({u"*.pdf"_s}, QDir::Files).isEmpty());
    }

    void printingWithoutPrintersShowsThePreview()
    {
        m_program->settings().set(keys::DocumentOutput, 3);
        MainWindow& w = startWindow();
        // Replaces the name startWindow gave. The window is already running by then, so this also
        // shows that the list is asked for when the command is given, not remembered from the
        // start.
        w.setPrinterNames([] { return QStringList(); });
        scripted().clear();
        watchPreviews();
        w.action(u"actionDocGetting"_s)->trigger();
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages.first().text.startsWith(u"У Вас нет ни одного принтера в системе!"_s));
        QVERIFY(scripted().messages.first().warning);
        QCOMPARE(scripted().dialogs, QStringList{u"documentPreview"_s});
        QCOMPARE(m_preview.pages, 1);
    }

    // On a small screen the preview's print and PDF buttons are in sight, not behind "»";
    // printing to a file offers a new file in the output folder each time, not ~/print.pdf.
    void printingFromThePreview()
    {
        m_program->settings().set(keys::DocumentOutput, 2);
        MainWindow& w = startWindow();
        // The folder is taken from the same function the program offers for its output, and the
        // names read from the print dialog are compared with it further down.
        const QString output = OoxmlSpreadsheet::defaultOutputFolder(m_program->folder.path());
        QStringList offered;
        bool inSight = false;
        bool fits = false;
        // One handler serves both dialogs. The command opens the preview, the click on its print
        // button opens the print dialog, and that one comes through here too, so the branch for
        // QPrintDialog stands first and returns on its own.
        scripted().onDialog = [&](QDialog& dialog) {
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                // This is the object name of the file field inside Qt's own print dialog. If the
                // field is not found, nothing is added to the list and the count of two below
                // fails.
                auto* file = print->findChild<QLineEdit*>(u"filename"_s);
                if (!file)
                    return int(QDialog::Rejected);
                // The name is read before Enter is pressed, while the dialog still shows what it
                // offered of its own accord.
                offered << QDir::fromNativeSeparators(file->text());
                print->show();
                if (!QTest::qWaitForWindowExposed(print))
                    return int(QDialog::Rejected);
                QTest::keyClick(print, Qt::Key_Return); // "Печать"
                return print->result();
            }
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            auto* bar = preview ? preview->findChild<QToolBar*>() : nullptr;
            if (!bar)
                return 0;
            preview->show();
            if (!QTest::qWaitForWindowExposed(preview))
                return 0;
            QAction* printAction = nullptr;
            // Qt's print action is looked up by its text. Asking for the translation in Qt's own
            // context finds it whether or not the Russian texts are installed.
            for (QAction* action : bar->actions())
                if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                    printAction = action;
            QAction* pdf = preview->findChild<QAction*>(u"previewPdfAction"_s);
            QWidget* printButton = printAction ? bar->widgetForAction(printAction) : nullptr;
            QWidget* pdfButton = pdf ? bar->widgetForAction(pdf) : nullptr;
            // A toolbar hides the buttons it has no room for and moves them behind its extension
            // arrow, so visibility tells whether they are in sight.
            inSight = printButton && pdfButton && printButton->isVisible() && pdfButton->isVisible();
            const QRect screen = preview->screen()->availableGeometry();
            // The window must not exceed the screen, and must be as wide as its toolbar unless the
            // screen itself is narrower. With an 800 pixel screen, a 600 pixel toolbar and a 500
            // pixel window this is false; with a 900 pixel toolbar and a window of 800 it is true.
            fits = preview->width() <= screen.width() && preview->height() <= screen.height() &&
                   (preview->width() >= bar->sizeHint().width() || preview->width() == screen.width());
            // No click is made on a preview that failed the checks; the flags carry the failure to
            // the QVERIFY lines after the commands.
            if (!inSight || !fits)
                return 0;
            QTest::mouseClick(printButton, Qt::LeftButton);
            return preview->result();
        };
        // Two runs are needed: the first leaves its file in the folder, and the second has to
        // offer another name.
        w.action(u"actionDocGetting"_s)->trigger();
        w.action(u"actionDocGetting"_s)->trigger();
        QVERIFY(inSight);
        QVERIFY(fits);
        QCOMPARE(offered.size(), 2);
        QVERIFY(offered[0] != offered[1]);
        for (const QString& file : offered) {
            QCOMPARE(QFileInfo(file).absolutePath(), QDir(output).absolutePath());
            // The size check shows that printing went through to the offered file and did not stop
            // at an empty one.
            QVERIFY2(QFileInfo(file).isFile() && QFileInfo(file).size() > 0, qPrintable(file));
        }
    }

    void theExportGoesTheSameWay()
    {
        // The PDF setting is used because its result, one opened file with a known ending, needs
        // no dialog to be answered.
        m_program->settings().set(keys::DocumentOutput, 4);
        MainWindow& w = startWindow();
        scripted().clear();
        w.action(u"actionExport"_s)->trigger();
        QCOMPARE(openedFiles().size(), 1);
        QVERIFY(openedFiles().first().endsWith(u".pdf"_s));
    }

    // Receipts and exports name clients, addresses and phones: like the register, they are
    // their owner's alone from the first byte written, in a folder of the owner's alone,
    // whatever the umask the program was started with.
    void documentsAreTheOwnersAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("umask");
        // The usual 022 would leave a plainly created file readable by others, 0644, and 0 would
        // leave it writable too, 0666. The mask 0277 errs the other way: a file asked for as 0600
        // becomes 0400 and a folder asked for as 0700 becomes 0500, so the owner could not write.
        // In each case the result must still be 0600 and 0700.
        for (const int mask : {022, 0, 0277}) {
            // Base 8 makes the row names read like the masks, "22", "0" and "277".
            const QString m = QString::number(mask, 8);
            QTest::addRow("receipt, xlsx, umask %s", qPrintable(m)) << u"actionDocGetting"_s << 1 << mask;
            QTest::addRow("receipt, pdf, umask %s", qPrintable(m)) << u"actionDocGetting"_s << 4 << mask;
            QTest::addRow("export, xlsx, umask %s", qPrintable(m)) << u"actionExport"_s << 1 << mask;
            QTest::addRow("export, pdf, umask %s", qPrintable(m)) << u"actionExport"_s << 4 << mask;
        }
    }
    void documentsAreTheOwnersAlone()
    {
        QFETCH(QString, command);
        QFETCH(int, way);
        QFETCH(int, umask);
        m_program->settings().set(keys::DocumentOutput, way);
        // The window is started before the mask changes, so the database, settings and templates
        // are set up under the ordinary one and the strict masks touch the documents alone.
        MainWindow& w = startWindow();
        scripted().clear();
        // The fetched variable hides the system function of the same name, hence the leading
        // colons. The call returns the mask that was in force.
        const mode_t before = ::umask(mode_t(umask));
        // The mask belongs to the whole process, and a failed QCOMPARE returns from the function
        // at once. The guard puts the old mask back on that path as well.
        const auto restored = qScopeGuard([before] { ::umask(before); });
        w.action(command)->trigger();
        w.action(command)->trigger(); // the folder is there now
        QCOMPARE(scripted().messages.size(), 0);
        QCOMPARE(openedFiles().size(), 2);
        const QString output = m_program->path(u"Output"_s);
        QCOMPARE(QString::number(modeOf(output), 8), u"700"_s);
        // Hidden entries and folders are listed too, so a temporary file left beside the documents
        // would spoil the count. Two entries also mean that the second document did not overwrite
        // the first.
        const QStringList made =
            QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(made.size(), 2); // nothing else left behind
        for (const QString& file : openedFiles()) {
            QVERIFY(file.startsWith(output));
            QCOMPARE(QString::number(modeOf(file), 8), u"600"_s);
            QVERIFY(QFileInfo(file).size() > 0);
        }
    }

    void theMenuSwitchesTheSetting()
    {
        MainWindow& w = startWindow();
        auto* menu = w.findChild<QMenu*>(u"menuDocumentOutput"_s);
        QVERIFY(menu);
        // The check marks are brought up to date when the menu is about to open. The signal is
        // sent by hand because the menu is not shown here.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QVERIFY(w.action(u"actionOutputAutomatic"_s)->isChecked());

        w.action(u"actionOutputPdf"_s)->trigger();
        // The choice is read back through the window's settings and through those of TempProgram,
        // so it must have reached what both share and not just the menu.
        QCOMPARE(w.settings().get(keys::DocumentOutput), 4);
        QCOMPARE(m_program->settings().get(keys::DocumentOutput), 4);
        // The settings window changes it too; the menu shows what is in force when opened.
        w.settings().set(keys::DocumentOutput, 2);
        // The setting was changed behind the menu's back, so the signal is sent again before the
        // marks are read.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QVERIFY(w.action(u"actionOutputPreview"_s)->isChecked());
        QVERIFY(!w.action(u"actionOutputPdf"_s)->isChecked());
    }
};

KORVEL_TEST_MAIN(DocumentOutputTest)
#include "DocumentOutputTest.moc"
