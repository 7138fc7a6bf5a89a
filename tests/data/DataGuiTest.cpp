/*
 * Checks the desktop side of the program: message dialogs, opening files and sending mail, and the
 * routines that paint gradients, colour controls and pick combo items. A dialog call blocks in its
 * own event loop, so a test first queues an action with whenModal() and then makes the call; the
 * queued step runs inside that loop, records the dialog into a SeenDialog and closes it. Outside
 * Windows the xdg programs are replaced by scripts whose exit codes the test sets and whose
 * arguments it reads back. Paint and palette tests compare pixels and colours directly.
 */
#include "data/DesktopInteraction.h"
#include "data/WindowRoutines.h"
#include "settings/Settings.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

// What whenModal() copies from a dialog before it closes. A dialog without the named label leaves
// text empty or picture null. buttons is appended to, so a second dialog needs a fresh struct.
struct SeenDialog
{
    QString title;
    QString text;
    QStringList buttons;
    QImage picture;
};

// Runs action on the modal dialog once it is up, recording what it shows first.
void whenModal(SeenDialog& seen, const std::function<void(QWidget*)>& action)
{
    // Has to be queued before the call that opens the dialog, since that call returns only once
    // the dialog is closed. seen is held by reference and must outlive the dialog; action is
    // copied.
    QTimer::singleShot(0, [&seen, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            // No dialog is up yet, so the whole step is queued again 10 ms later; waiting in place
            // would block the event loop that has to show it.
            QTimer::singleShot(10, [&seen, action] { whenModal(seen, action); });
            return;
        }
        seen.title = dialog->windowTitle();
        if (auto* text = dialog->findChild<QLabel*>(u"messageText"_s))
            seen.text = text->text();
        if (auto* picture = dialog->findChild<QLabel*>(u"messagePicture"_s))
            seen.picture = picture->pixmap().toImage();
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        for (QPushButton* b : buttons)
            seen.buttons << b->text();
        // Comes last because the action closes the dialog, after which its labels and buttons may
        // be gone.
        action(dialog);
    });
}

// button is the control's object name, not its caption, so the action does not depend on the
// wording shown.
std::function<void(QWidget*)> click(const QString& button)
{
    return [button](QWidget* dialog) {
        auto* b = dialog->findChild<QPushButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

// Stand-ins for the desktop's xdg helpers on a PATH of their own: each records its
// arguments, prints its answer and exits with the given code.
class FakeHelpers
{
public:
    // The directory replaces PATH instead of going in front of it, so a helper that was not added
    // is not found even where the real one is installed. The old value is saved first, and the
    // destructor puts it back.
    FakeHelpers() : m_path(qgetenv("PATH")) { qputenv("PATH", m_dir.path().toLocal8Bit()); }
    ~FakeHelpers() { qputenv("PATH", m_path); }
    // A copy would restore PATH when it died, while the original still relied on the replaced one.
    FakeHelpers(const FakeHelpers&) = delete;
    FakeHelpers& operator=(const FakeHelpers&) = delete;

    // Writes a shell script that appends its arguments, one per line, to a record beside it.
    // Appending keeps repeated calls in order: two runs with one argument each leave two lines.
    // The interpreter is named by its full path and printf is built into the common shells, so the
    // script needs nothing from the replaced PATH.
    void add(const QString& name, int exitCode, const QString& answer = {})
    {
        QFile script(m_dir.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            u"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\nprintf '%2'\nexit %3\n"_s.arg(argsPath(name), answer)
                .arg(exitCode)
                .toUtf8());
        // Closing flushes the text and comes before any run, as Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Empty when the helper was never run, as there is no record then. Blank lines are dropped, so
    // an empty argument leaves no trace.
    QStringList args(const QString& name) const
    {
        QFile f(argsPath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString argsPath(const QString& name) const { return m_dir.filePath(name + u".args"_s); }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace

class DataGuiTest : public QObject
{
    Q_OBJECT

private slots:
    // Enter gives the default answer: "да", or "нет" for a question whose "да" loses
    // something for good. Every other way out is "нет".
    void questionAnswersYesOnlyForDa_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("noByDefault");
        QTest::addColumn<bool>("answer");
        // Two defaults by six ways out give twelve rows. Only Enter and Space depend on the
        // default: they expect true where "да" is the default and false where "нет" is.
        for (const bool noByDefault : {false, true}) {
            const char* which = noByDefault ? "нет by default" : "да by default";
            QTest::addRow("да, %s", which) << u"yesButton"_s << noByDefault << true;
            QTest::addRow("нет, %s", which) << u"noButton"_s << noByDefault << false;
            QTest::addRow("Escape, %s", which) << u"escape"_s << noByDefault << false;
            QTest::addRow("close, %s", which) << u"close"_s << noByDefault << false;
            QTest::addRow("Enter, %s", which) << u"enter"_s << noByDefault << !noByDefault;
            QTest::addRow("Space, %s", which) << u"space"_s << noByDefault << !noByDefault;
        }
    }
    void questionAnswersYesOnlyForDa()
    {
        QFETCH(QString, how);
        QFETCH(bool, noByDefault);
        QFETCH(bool, answer);
        DesktopInteraction desktop;
        SeenDialog seen;
        // how names a key, the closing of the window or, in the last branch, the object name of
        // the button to click.
        whenModal(seen, [how](QWidget* dialog) {
            // Keys go where the window system sends them: to the focused control.
            QWidget* focused = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            if (how == u"escape")
                QTest::keyClick(focused, Qt::Key_Escape);
            else if (how == u"enter")
                QTest::keyClick(focused, Qt::Key_Return);
            else if (how == u"space")
                QTest::keyClick(focused, Qt::Key_Space);
            else if (how == u"close")
                dialog->close();
            else
                click(how)(dialog);
        });
        const QString text = u"Вы действительно хотите удалить клиента из справочника?"_s;
        const QString caption = u"Удаление клиента"_s;
        // Blocks until the queued action has closed the dialog, so seen is filled by the time the
        // checks below read it.
        QCOMPARE(noByDefault ? desktop.askYesNoDefaultNo(text, caption) : desktop.askYesNo(text, caption),
                 answer);
        QCOMPARE(seen.title, u"Удаление клиента"_s);
        QCOMPARE(seen.text, u"Вы действительно хотите удалить клиента из справочника?"_s);
        QCOMPARE(seen.buttons, QStringList({u"да"_s, u"нет"_s}));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void infoShowsTheChosenPictureAndOneButton()
    {
        DesktopInteraction desktop;
        SeenDialog warning;
        whenModal(warning, click(u"okButton"_s));
        desktop.showInfo(u"Вы не заполнили обязательные поля!"_s, u"Внимание"_s, true);
        QCOMPARE(warning.title, u"Внимание"_s);
        QCOMPARE(warning.text, u"Вы не заполнили обязательные поля!"_s);
        QCOMPARE(warning.buttons, QStringList({u"ОК"_s}));

        SeenDialog info;
        whenModal(info, [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        desktop.showInfo(u"Готово"_s, u"Сообщение"_s, false);
        QCOMPARE(info.title, u"Сообщение"_s);
        QVERIFY(!QApplication::activeModalWidget());

        const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        // The expected picture comes from the style in use, at that style's own message box size,
        // so the check is not tied to one theme.
        const QImage warningPicture =
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size).toImage();
        QVERIFY(!warning.picture.isNull());
        QCOMPARE(warning.picture, warningPicture);
        QVERIFY(info.picture != warning.picture);
    }

    void messageTextWrapsAndDialogIsCentred()
    {
        DesktopInteraction desktop;
        SeenDialog seen;
        bool wraps = false;
        bool centred = false;
        const QString longText =
            u"Извините, но существует аппарат, который ремонтирует(овал) текущий мастер! "
            u"Может стоит просто изменить данные о мастере, включая его ФИО?"_s;
        // Wrapping and position can be measured only while the dialog is shown, so the action
        // stores them and the checks wait until showInfo() has returned.
        whenModal(seen, [&](QWidget* dialog) {
            auto* text = dialog->findChild<QLabel*>(u"messageText"_s);
            wraps = text->wordWrap() && text->width() >= 353 && text->height() >= 49;
            const QPoint screenCentre = dialog->screen()->availableGeometry().center();
            // QRect::center() rounds to whole pixels, so the two centres may differ slightly even
            // when the dialog is placed well.
            centred = (dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 2;
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        desktop.showInfo(longText, u"Попробуйте его просто переименовать"_s, true);
        QVERIFY(wraps);
        QVERIFY(centred);
    }

    void fileFiltersAndMailArguments()
    {
        QCOMPARE(DesktopInteraction::nameFilters(u"Текстовые файлы|*.txt"_s),
                 QStringList({u"Текстовые файлы (*.txt)"_s}));
        QCOMPARE(DesktopInteraction::nameFilters(u"Рисунок|*.bmp|Все файлы|*.*"_s),
                 QStringList({u"Рисунок (*.bmp)"_s, u"Все файлы (*.*)"_s}));
        // The input parts several patterns with semicolons, while a Qt name filter wants spaces.
        QCOMPARE(DesktopInteraction::nameFilters(u"Копии|*.kvb;*.bak"_s),
                 QStringList({u"Копии (*.kvb *.bak)"_s}));
        QCOMPARE(DesktopInteraction::nameFilters(QString()), QStringList());

        QCOMPARE(DesktopInteraction::mailArguments(u"a@b.ru"_s, u"Тема"_s, u"Текст"_s, u"/tmp/x.txt"_s),
                 QStringList({u"--subject"_s, u"Тема"_s, u"--body"_s, u"Текст"_s, u"--attach"_s,
                              u"/tmp/x.txt"_s, u"a@b.ru"_s}));
        // An empty body or attachment drops its option along with the value, and the address still
        // comes last.
        QCOMPARE(DesktopInteraction::mailArguments(u"a@b.ru"_s, u"Тема"_s, QString(), QString()),
                 QStringList({u"--subject"_s, u"Тема"_s, u"a@b.ru"_s}));

        // The characters & and # have a meaning of their own in a URL. Encoded, they leave exactly
        // two items when the query is split at &; a bare & in the subject would give three, and a
        // bare # would end the query early.
        const QUrl url = DesktopInteraction::mailtoUrl(u"a@b.ru"_s, u"Отзыв & вопрос"_s, u"1+1=2 #3"_s);
        QCOMPARE(url.scheme(), u"mailto"_s);
        QCOMPARE(url.path(), u"a@b.ru"_s);
        const QString query = url.query(QUrl::FullyEncoded);
        const QStringList items = query.split(u'&');
        QCOMPARE(items.size(), 2);
        QCOMPARE(QUrl::fromPercentEncoding(items.at(0).toUtf8()), u"subject=Отзыв & вопрос"_s);
        QCOMPARE(QUrl::fromPercentEncoding(items.at(1).toUtf8()), u"body=1+1=2 #3"_s);
    }

#ifdef Q_OS_WIN
    // The shell's associations, as a program installed for a suffix registers them: a suffix
    // with an open command is handled and opens; one without is neither. (The machine's
    // classes: wine reads no per-user ones.)
    void shellOpensWhatIsAssociated_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("a program registered") << true;
        QTest::newRow("nothing registered") << false;
    }
    void shellOpensWhatIsAssociated()
    {
        QFETCH(bool, registered);
        const QString suffix = u"kvtest"_s;
        // QSettings reaches a registry key's unnamed value under the name Default, hence the
        // /Default endings below.
        QSettings classes(u"HKEY_LOCAL_MACHINE\\Software\\Classes"_s, QSettings::NativeFormat);
        if (!classes.isWritable())
            QSKIP("registering a file type for the machine needs an administrator");
        // Set up before anything is written: a failed QCOMPARE returns from the slot at once, and
        // the machine's registry would otherwise keep the test's keys.
        const auto removed = qScopeGuard([&] {
            classes.remove(u"."_s + suffix);
            classes.remove(u"Korvel.Test"_s);
            classes.sync();
        });
        if (registered) {
            // The suffix points to a program class, and the class holds the command. The %1 is
            // stored literally; the shell puts the file's path in its place.
            classes.setValue(u"."_s + suffix + u"/Default"_s, u"Korvel.Test"_s);
            classes.setValue(u"Korvel.Test/shell/open/command/Default"_s,
                             u"C:\\windows\\system32\\cmd.exe /c exit 0 \"%1\""_s);
            classes.sync();
            QCOMPARE(classes.status(), QSettings::NoError);
        }
        QCOMPARE(DesktopInteraction::hasApplicationForSuffix(suffix), registered);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Квитанция."_s + suffix);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        DesktopInteraction desktop;
        QCOMPARE(desktop.openUrl(QUrl::fromLocalFile(file)), registered);
    }
#else
    void desktopHelpersVerdicts_data()
    {
        QTest::addColumn<int>("openCode"); // -1: no xdg-open
        QTest::addColumn<int>("mimeCode"); // -1: no xdg-mime
        QTest::addColumn<QString>("mimeAnswer");
        QTest::addColumn<int>("mailCode"); // -1: no xdg-email
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("attaches");
        QTest::addColumn<bool>("mailed");
        QTest::newRow("all succeed") << 0 << 0 << u"calc.desktop"_s << 0 << true << true << true << true;
        // xdg-mime succeeds here, but its empty answer names no default program, so handled is
        // false.
        QTest::newRow("nothing registered") << 0 << 0 << QString() << 0 << true << false << true << true;
        // xdg-mime prints a name yet exits with 5, so the answer does not count. attaches stays
        // true although xdg-email fails, since it depends on the helper being there and not on its
        // exit code.
        QTest::newRow("helpers fail") << 4 << 5 << u"calc.desktop"_s << 3 << false << false << true << false;
        // Without xdg-mime there is nothing to ask, and a handler is assumed. Without xdg-email
        // the letter goes out as a mailto link, so mailed follows xdg-open's exit code: true for 0
        // here, false for 4 in the next row.
        QTest::newRow("no xdg-email, letter by link")
            << 0 << -1 << QString() << -1 << true << true << false << true;
        QTest::newRow("no xdg-email, link fails")
            << 4 << 0 << u"calc.desktop"_s << -1 << false << true << false << false;
    }
    void desktopHelpersVerdicts()
    {
        QFETCH(int, openCode);
        QFETCH(int, mimeCode);
        QFETCH(QString, mimeAnswer);
        QFETCH(int, mailCode);
        QFETCH(bool, opened);
        QFETCH(bool, handled);
        QFETCH(bool, attaches);
        QFETCH(bool, mailed);
        FakeHelpers helpers;
        if (openCode >= 0)
            helpers.add(u"xdg-open"_s, openCode);
        if (mimeCode >= 0)
            helpers.add(u"xdg-mime"_s, mimeCode, mimeAnswer);
        if (mailCode >= 0)
            helpers.add(u"xdg-email"_s, mailCode);
        DesktopInteraction desktop;

        QCOMPARE(desktop.openUrl(QUrl::fromLocalFile(u"/tmp/Квитанция.xlsx"_s)), opened);
        QCOMPARE(helpers.args(u"xdg-open"_s), QStringList{u"/tmp/Квитанция.xlsx"_s});
        const QString xlsx = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
        QCOMPARE(desktop.hasApplicationFor(xlsx), handled);
        if (mimeCode >= 0)
            QCOMPARE(helpers.args(u"xdg-mime"_s), (QStringList{u"query"_s, u"default"_s, xlsx}));

        QCOMPARE(desktop.canAttachToMail(), attaches);
        // A file is passed only where canAttachToMail() allows it; the other rows send the letter
        // without one.
        QCOMPARE(
            desktop.sendMail(u"a@b.ru"_s, u"Тема"_s, u"Текст"_s, attaches ? u"/tmp/errors.log"_s : QString()),
            mailed);
        if (attaches) {
            QCOMPARE(
                helpers.args(u"xdg-email"_s),
                DesktopInteraction::mailArguments(u"a@b.ru"_s, u"Тема"_s, u"Текст"_s, u"/tmp/errors.log"_s));
        } else {
            // The record holds both calls of xdg-open in order: the file from openUrl(), then the
            // link from sendMail().
            const QStringList links = helpers.args(u"xdg-open"_s);
            QCOMPARE(links.size(), 2);
            QVERIFY(links.at(1).startsWith(u"mailto:a@b.ru?subject="_s));
        }
    }
#endif

    void gradientBandsFollowMulDiv()
    {
        // 100 rows for 256 bands: some bands are empty and later ones win, so the first row
        // carries band 1 and the last row band 254.
        QImage image(30, 120, QImage::Format_RGB32);
        // Red marks the pixels the gradient has not touched, as the colours painted here are all
        // greys.
        image.fill(Qt::red);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before pixels are read.
            QPainter painter(&image);
            PaintGradient(painter, QRect(5, 10, 20, 100), QColor(0, 0, 0), QColor(255, 255, 255));
        }
        const auto grey = [&image](int x, int y) { return image.pixelColor(x, y); };
        // The expected values fit band i starting at row round(i * 100 / 256). Band 0 then runs
        // from 0 to 0 and is empty, and band 1 from 0 to 1. At the bottom, band 254 runs from 99
        // to 100 and band 255 is empty.
        QCOMPARE(grey(5, 10), QColor(1, 1, 1));
        QCOMPARE(grey(24, 10), QColor(1, 1, 1));
        // Band 129 starts at round(50.39) = 50 and band 130 at round(50.78) = 51, which leaves
        // this row to band 129.
        QCOMPARE(grey(10, 60), QColor(129, 129, 129)); // row 50: band 129
        QCOMPARE(grey(10, 109), QColor(254, 254, 254));
        // Nothing outside the rectangle.
        QCOMPARE(grey(4, 50), QColor(Qt::red));
        // The rectangle covers x 5 to 24 and y 10 to 109, so this and the next two are the first
        // pixels past its right, top and bottom edges.
        QCOMPARE(grey(25, 50), QColor(Qt::red));
        QCOMPARE(grey(10, 9), QColor(Qt::red));
        QCOMPARE(grey(10, 110), QColor(Qt::red));

        // 512 rows: two rows a band; each channel runs its own way, falling ones included.
        QImage tall(4, 512, QImage::Format_RGB32);
        {
            QPainter painter(&tall);
            PaintGradient(painter, tall.rect(), QColor(200, 0, 10), QColor(0, 255, 10));
        }
        QCOMPARE(tall.pixelColor(0, 0), QColor(200, 0, 10));
        QCOMPARE(tall.pixelColor(0, 2), QColor(199, 1, 10));     // band 1: 200 - round(0.78)
        // Row 257 at two rows a band falls in band 128. Red is 200 - round(128 * 200 / 255) = 200
        // - 100, green is round(128 * 255 / 255) = 128, and blue stays, as both ends are 10.
        QCOMPARE(tall.pixelColor(0, 257), QColor(100, 128, 10)); // band 128
        QCOMPARE(tall.pixelColor(3, 511), QColor(0, 255, 10));
    }

    void applyColorsColoursEachKindOfControl()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"korvel2.ini"_s));
        // A stored colour has red in its lowest byte, the reverse of the usual RRGGBB order, so
        // 0x0000FF is red and 0xFF0000 is blue.
        settings.set(keys::EditBoxColor, 0x0000FF);      // red
        settings.set(keys::BackgroundColor, 0x00FF00);   // green
        settings.set(keys::SelectedBackColor, 0xFF0000); // blue
        settings.set(keys::SelectedFontColor, 0x00FFFF); // yellow

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit;
        auto* combo = new QComboBox;
        auto* date = new QDateEdit;
        auto* memo = new QPlainTextEdit;
        auto* tree = new QTreeWidget;
        auto* grid = new QTableView;
        auto* label = new QLabel(u"Название"_s);
        // The casts give the list a single element type. Adding a control to the layout makes it a
        // child of window, which also deletes it in the end.
        for (QWidget* w :
             {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo), static_cast<QWidget*>(date),
              static_cast<QWidget*>(memo), static_cast<QWidget*>(tree), static_cast<QWidget*>(grid),
              static_cast<QWidget*>(label)})
            layout->addWidget(w);
        const QPalette before = label->palette();

        ApplyColors(&window, settings);

        const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo),
                           static_cast<QWidget*>(date), static_cast<QWidget*>(memo)})
            QCOMPARE(w->palette().color(QPalette::Base), red);
        QCOMPARE(tree->palette().color(QPalette::Base), green);
        // A list with alternating rows paints every other one in this colour, so it has to match
        // Base.
        QCOMPARE(tree->palette().color(QPalette::AlternateBase), green);
        QCOMPARE(grid->palette().color(QPalette::Base), green);
        QCOMPARE(grid->palette().color(QPalette::Highlight), blue);
        // The inactive group is used while the window is not the active one, and the selection
        // must keep its colour there too.
        QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight), blue);
        QCOMPARE(grid->palette().color(QPalette::HighlightedText), yellow);
        // The selection colours are for the grid only; the tree takes just the background.
        QVERIFY(tree->palette().color(QPalette::Highlight) != blue);
        QCOMPARE(label->palette().color(QPalette::Window), before.color(QPalette::Window));
        QCOMPARE(label->palette().color(QPalette::Base), before.color(QPalette::Base));
    }

    void defaultSelectionColoursKeepTheSelectedRowReadable()
    {
        // Both selection colours default to white: the platform's selection stays.
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"korvel2.ini"_s));
        QTableView grid;
        const QColor highlight = grid.palette().color(QPalette::Highlight);
        const QColor text = grid.palette().color(QPalette::HighlightedText);
        ApplyColors(&grid, settings);
        QCOMPARE(grid.palette().color(QPalette::Highlight), highlight);
        QCOMPARE(grid.palette().color(QPalette::HighlightedText), text);
        // White text on a white selection would fail here, however the two colours came about.
        QVERIFY(grid.palette().color(QPalette::Highlight) != grid.palette().color(QPalette::HighlightedText));
        QCOMPARE(grid.palette().color(QPalette::Base), QColor(Qt::white));
    }

    void selectComboItemMatchesExactly()
    {
        QComboBox combo;
        combo.addItems({u"Телевизор"_s, u"телевизор"_s, u"Телевизор ЖК"_s});
        combo.setCurrentIndex(0);
        // A search that ignored case would stop at index 0, so landing on 1 shows that case
        // counts.
        SelectComboItem(u"телевизор"_s, &combo);
        QCOMPARE(combo.currentIndex(), 1);
        SelectComboItem(u"Телевизор ЖК"_s, &combo);
        QCOMPARE(combo.currentIndex(), 2);
        // The start of an item is no match, and a miss leaves the current choice alone, so the
        // index stays at 2. The last check expects the same for a text that differs only in case.
        SelectComboItem(u"Телев"_s, &combo);
        QCOMPARE(combo.currentIndex(), 2);
        SelectComboItem(u"ТЕЛЕВИЗОР"_s, &combo);
        QCOMPARE(combo.currentIndex(), 2);
    }
};

KORVEL_TEST_MAIN(DataGuiTest)
#include "DataGuiTest.moc"
