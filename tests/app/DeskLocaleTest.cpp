// Run on an English desktop: the program's dates and numbers stay Russian unless the
// settings choose the desktop's forms, and Qt's own windows speak Russian.

#include "app/DeskLocale.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

// Texts of a window's buttons and actions, mnemonics and shortcuts dropped.
QStringList textsOf(const QWidget& window)
{
    QStringList texts;
    const auto add = [&](QString text) {
        // The ampersand goes before the Latin check because it would split a word: "Sa&ve" gives
        // two runs of two letters and would pass a test that looks for three.
        text.remove(u'&');
        // A menu action's text carries its shortcut after a tab, and the "Ctrl" in it would count
        // as an English word.
        text = text.section(u'\t', 0, 0).trimmed();
        if (!text.isEmpty())
            texts << text;
    };
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        add(button->text());
    for (const QAction* action : window.findChildren<QAction*>()) {
        add(action->text());
        add(action->toolTip());
    }
    return texts;
}

// Three Latin letters in a row make a word here, so "PDF" counts and "A4" does not.
bool hasLatinWord(const QString& text)
{
    static const QRegularExpression word(u"[A-Za-z]{3,}"_s);
    return word.match(text).hasMatch();
}

} // namespace

class DeskLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // On a Russian desktop the checks below would pass without the program doing anything. A
        // failure here makes Qt Test skip the test functions.
        QCOMPARE(QLocale::system().language(), QLocale::English);
        QVERIFY(DeskLocale::loadQtTranslation(m_texts));
        // The application does not take ownership of the translator, so it is a member that lives
        // through the whole run.
        QCoreApplication::installTranslator(&m_texts);
    }

    void datesAndNumbersAreRussianUnlessTheSettingsSayOtherwise()
    {
        const QDate newYear(2027, 1, 1);
        DeskLocale::applyFormats(false);
        QCOMPARE(QLocale().toString(newYear, QLocale::ShortFormat), u"01.01.2027"_s);
        QCOMPARE(QLocale().toString(newYear, u"d MMMM yyyy"_s), u"1 января 2027"_s);
        // Russian grouping uses a no-break space, written as an escape because it looks like a
        // plain space in the source.
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1\u00A0234,50"_s);
        DeskLocale::applyFormats(true);
        QCOMPARE(QLocale().toString(newYear, QLocale::ShortFormat), u"1/1/27"_s);
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), u"1,234.50"_s);
        // The default locale belongs to the whole process, so the Russian forms are put back for
        // the tests that follow.
        DeskLocale::applyFormats(false);
    }

    void qtsOwnWindowsSpeakRussian_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("file chooser") << u"file"_s;
        QTest::newRow("folder chooser") << u"folder"_s;
        QTest::newRow("print preview") << u"preview"_s;
        QTest::newRow("text field menu") << u"menu"_s;
    }

    void qtsOwnWindowsSpeakRussian()
    {
        QFETCH(QString, window);
        QPrinter printer;
        QLineEdit edit;
        std::unique_ptr<QWidget> shown; // the menu is the field's child: it goes first
        if (window == u"file" || window == u"folder") {
            auto* dialog = new QFileDialog;
            // The desktop's own dialog would have no Qt buttons or actions for textsOf to find.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            if (window == u"folder")
                dialog->setFileMode(QFileDialog::Directory);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            shown.reset(dialog);
        } else if (window == u"preview") {
            shown = std::make_unique<QPrintPreviewDialog>(&printer);
        } else {
            edit.setText(u"текст"_s);
            shown.reset(edit.createStandardContextMenu());
        }
        const QStringList texts = textsOf(*shown);
        // Without this, a window in which no texts were found would pass the loop below unchecked.
        QVERIFY(texts.size() >= 2);
        for (const QString& text : texts)
            QVERIFY2(!hasLatinWord(text), qPrintable(text));
    }

private:
    QTranslator m_texts;
};

KORVEL_TEST_MAIN(DeskLocaleTest)
#include "DeskLocaleTest.moc"
