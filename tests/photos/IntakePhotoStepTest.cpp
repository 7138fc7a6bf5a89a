// The intake wizard's photo step: a fifth step that may be skipped; the photos taken there
// are written with the new order in one go, and only when the order is.

#include "photos/PhotoStore.h"
#include "photos/PhotoStrip.h"
#include "register/intake/AddingDialog.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/register/intake/IntakeFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// Drives the intake dialog step by step with next(), then counts the rows of Photos and MainTable
// to see what was written and at which moment. Labels, buttons and the strip are found by object
// name among the dialog's children. File choices and questions are answered from the scripted()
// queues, so an answer has to be queued before the action that asks for it.
struct Wizard
{
    explicit Wizard(const QString& engine = u"sqlite"_s) : f(engine)
    {
        dialog = std::make_unique<AddingDialog>(f.t.db(), f.settings);
        dialog->show();
    }
    QString comment() { return child<QLabel>(dialog.get(), u"stepComment"_s)->text(); }
    QString nextText() { return child<QPushButton>(dialog.get(), u"nextButton"_s)->text(); }
    PhotoStrip* strip() { return child<PhotoStrip>(dialog.get(), u"photoStrip"_s); }
    // Writes the same 800×600 JPEG under whatever name is given. The QFile closes on return, so
    // the bytes are on disk before the dialog reads the path.
    QString photoFile(const QString& name)
    {
        QString path = f.t.dir().filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(encoded(halves(800, 600), "jpeg"));
        return path;
    }
    int photos() { return f.t->scalar(u"SELECT COUNT(*) FROM Photos"_s).toInt(); }
    int orders() { return f.t->scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(); }

    // Declared before the dialog because members are destroyed in reverse order: the dialog, built
    // on this fixture's database and settings, has to go first.
    IntakeFixture f;
    std::unique_ptr<AddingDialog> dialog;
};

} // namespace

class IntakePhotoStepTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so the counts of messages and questions
    // below start from zero.
    void init() { scripted().clear(); }

    void fiveStepsTheLastOneSkippable()
    {
        Wizard w;
        QCOMPARE(w.dialog->lastStep(), 5);
        QCOMPARE(w.comment(), u"Выбор мастера по ремонту и даты принятия (шаг 1 из 5)"_s);
        // Relies on steps 1 to 3 accepting their defaults: a refusal would keep step() below 4 and
        // the loop would not end.
        while (w.dialog->step() < 4)
            w.dialog->next();
        QCOMPARE(w.comment(), u"Заметки (шаг 4 из 5)"_s);
        QCOMPARE(w.nextText(), u"далее"_s);
        // Without a model the last step refuses to create the order, as the next test shows.
        child<QLineEdit>(w.dialog.get(), u"modelEdit"_s)->setText(u"KV-29"_s);
        w.dialog->next();
        QCOMPARE(w.dialog->step(), 5);
        QCOMPARE(w.comment(), u"Снимки аппарата (шаг 5 из 5, можно пропустить)"_s);
        QCOMPARE(w.nextText(), u"готово"_s);
        // focusWidget() is null until the window is active, hence the wait here and the null check
        // before objectName().
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), u"addPhotoButton"_s);
        // Skipped: the order alone.
        w.dialog->next();
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(w.orders(), 1);
        QCOMPARE(w.photos(), 0);
    }

    void photosAreWrittenWithTheOrder_data() { addEngines(); }
    void photosAreWrittenWithTheOrder()
    {
        QFETCH(QString, engine);
        Wizard w(engine);
        while (w.dialog->step() < 5)
            w.dialog->next();
        // The click takes its file name from this queue, while the second photo goes straight to
        // addFiles(), which returns how many it took. Both ways fill the same strip: 1 + 1 = 2.
        scripted().fileNames << w.photoFile(u"front.jpg"_s);
        QVERIFY(clickButtonIn(w.strip(), u"addPhotoButton"_s));
        QCOMPARE(w.strip()->addFiles({w.photoFile(u"back.jpg"_s)}), 1);
        QCOMPARE(w.strip()->count(), 2);
        QCOMPARE(w.photos(), 0);

        // Refused for the missing model: nothing is written, the photos wait.
        w.dialog->next();
        QCOMPARE(w.dialog->step(), 5);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(w.orders(), 0);
        QCOMPARE(w.photos(), 0);

        // The field is filled while the wizard stays on step 5, so the same next() that was
        // refused can now finish with the two waiting photos.
        child<QLineEdit>(w.dialog.get(), u"modelEdit"_s)->setText(u"KV-29"_s);
        w.dialog->next();
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        const qint64 order = w.dialog->createdOrderId();
        QVERIFY(order > 0);
        // The list for this order gives 2 and the whole table gives 2 as well, so no photo was
        // written twice or left under another order by the refused try.
        const QList<PhotoEntry> stored = PhotoStore(w.f.t.db()).list(order);
        QCOMPARE(stored.size(), 2);
        for (const PhotoEntry& e : stored)
            QCOMPARE(e.kind, PhotoKind::Intake);
        QCOMPARE(w.photos(), 2);
    }

    // Photos alone are worth the question before Esc throws them away.
    void escapeAsksOnceAPhotoIsTaken()
    {
        Wizard w;
        while (w.dialog->step() < 5)
            w.dialog->next();
        w.strip()->addFiles({w.photoFile(u"a.jpg"_s)});
        // The "no" to throwing the photo away: the dialog has to stay open after exactly one
        // question.
        scripted().answers << false;
        QTest::keyClick(w.dialog.get(), Qt::Key_Escape);
        QCOMPARE(scripted().questions.size(), 1);
        QVERIFY(w.dialog->isVisible());
        QCOMPARE(w.photos(), 0);
    }

    void theStepCanBeTurnedOff()
    {
        // Wizard builds its dialog in the constructor, before a test could change the setting, so
        // the fixture and the dialog are made by hand here.
        IntakeFixture f;
        f.settings.set(keys::IntakePhotoStep, false);
        AddingDialog dialog(f.t.db(), f.settings);
        QCOMPARE(dialog.lastStep(), 4);
        QCOMPARE(child<QLabel>(&dialog, u"stepComment"_s)->text(),
                 u"Выбор мастера по ремонту и даты принятия (шаг 1 из 4)"_s);
        QVERIFY(!dialog.findChild<PhotoStrip*>());
    }

private:
    static void addEngines()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    // Returns false for a missing button, so the caller's QVERIFY reports it instead of the test
    // crashing on a null pointer.
    static bool clickButtonIn(QWidget* parent, const QString& name)
    {
        auto* b = parent->findChild<QPushButton*>(name);
        if (!b)
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
};

KORVEL_TEST_MAIN(IntakePhotoStepTest)
#include "IntakePhotoStepTest.moc"
