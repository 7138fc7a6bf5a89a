// Photos beside an exported list: every photo of the listed orders as a JPEG named by order,
// number and kind, in a folder only its owner may enter; asked for only when there are any;
// the folder goes with the old documents.

#include "photos/PhotoExport.h"

#include "data/Database.h"
#include "data/OrderRow.h"
#include "photos/PhotoStore.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

// Exports the photos of chosen orders into a folder beside the list file and checks the question,
// the file names, the bytes and the closing message. The folder's name comes from the sheet's
// path, so the tests compute it with folderBeside() instead of being told. The last test removes
// such folders by age, with the current time passed in as an argument.
class PhotoExportTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void photosOfTheListedOrdersAreWritten_data() { addEngineColumn(); }
    void photosOfTheListedOrdersAreWritten()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        PhotoStore store(t.db());
        const qint64 a = t->append(u"MainTable"_s, OrderRow().docNum(1).values());
        const qint64 b = t->append(u"MainTable"_s, OrderRow().docNum(2).values());
        const qint64 unlisted = t->append(u"MainTable"_s, OrderRow().docNum(3).values());
        const ImportedPhoto first = PhotoImport::fromImage(halves(300, 200));
        const ImportedPhoto second = PhotoImport::fromImage(halves(200, 300));
        // The Repair photo goes in before the Intake one on purpose: in the export Intake is
        // number 1 and Repair number 2, so the numbers do not follow the order of adding.
        store.add(a, PhotoKind::Repair, second, 12);
        store.add(a, PhotoKind::Intake, first, 12);
        store.add(b, PhotoKind::Issue, first, 12);
        // A fourth photo, of an order outside the list: the count has to stay 3.
        store.add(unlisted, PhotoKind::Intake, first, 12);

        QTemporaryDir output;
        const QString sheet = output.filePath(u"Список устройств 2027-01-01 10-00-00.xlsx"_s);
        QCOMPARE(PhotoExport::countOf(t.db(), {a, b}), 3);
        // Consent has to be queued before offerBeside() asks; its result is the number of files
        // written.
        scripted().answers << true;
        QCOMPARE(PhotoExport::offerBeside(t.db(), sheet, {a, b}), 3);
        QCOMPARE(scripted().questions.size(), 1);
        QVERIFY(scripted().questions.first().text.contains(u"(3)"_s));
        const QString folder = output.filePath(u"Список устройств 2027-01-01 10-00-00 снимки"_s);
        // The sheet's name without ".xlsx", followed by " снимки".
        QCOMPARE(PhotoExport::folderBeside(sheet), folder);
#ifdef Q_OS_UNIX // Windows keeps a folder private by its access list, not by modes
        // Each of the three bits has to be clear, so the masked value is 0.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 0);
#endif
        // Sorted by name: order a has the lower key and comes first, and the numbers start again
        // at 1 for order b.
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{u"Заказ %1, снимок 1 (при приеме).jpg"_s.arg(a),
                                     u"Заказ %1, снимок 2 (при ремонте).jpg"_s.arg(a),
                                     u"Заказ %1, снимок 1 (при выдаче).jpg"_s.arg(b)}));
        // files[1] is the Repair photo, made from second. Equal bytes mean the stored JPEG is
        // written as it is, with no new encoding.
        QFile written(QDir(folder).filePath(files[1]));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), second.picture);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages.first().text.endsWith(QDir::toNativeSeparators(folder)));
    }

    // No photos, no question; "нет" writes nothing.
    void askedOnlyWhenThereArePhotos()
    {
        TestDatabase t;
        const qint64 a = t->append(u"MainTable"_s, OrderRow().values());
        QTemporaryDir output;
        const QString sheet = output.filePath(u"Список устройств 2027-01-01 10-00-00.xlsx"_s);
        // No answer is queued for this call, as no question may come up.
        QCOMPARE(PhotoExport::offerBeside(t.db(), sheet, {a}), 0);
        QVERIFY(scripted().questions.isEmpty());
        PhotoStore(t.db()).add(a, PhotoKind::Intake, PhotoImport::fromImage(halves(50, 50)), 12);
        scripted().answers << false;
        QCOMPARE(PhotoExport::offerBeside(t.db(), sheet, {a}), 0);
        QCOMPARE(scripted().questions.size(), 1);
        // The folder is made only after consent, so a refusal leaves not even an empty one.
        QVERIFY(!QFileInfo::exists(PhotoExport::folderBeside(sheet)));
    }

    void oldPhotoFoldersGoWithTheDocuments()
    {
        QTemporaryDir output;
        const QDir dir(output.path());
        // Two folders carry a list's name and time, one of them with a "(2)"; the third merely
        // ends in the same word and has to survive.
        for (const QString& name : {u"Список устройств 2026-01-01 10-00-00 снимки"_s,
                                    u"Список устройств 2026-01-01 10-00-00 (2) снимки"_s, u"Мои снимки"_s})
            QVERIFY(dir.mkdir(name));
        // A file inside makes sure that a folder with contents is removed too.
        QFile inside(dir.filePath(u"Список устройств 2026-01-01 10-00-00 снимки/a.jpg"_s));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        const QDateTime now = QDateTime::currentDateTime();
        // The folders are new, so the clock is moved instead of their dates. At age 0 none go; a
        // limit of 0 days removes nothing even after 60; at 31 days with a limit of 30 both go.
        // The removing call comes last, since the others need the folders in place.
        QCOMPARE(PhotoExport::removeOld(output.path(), 30, now), 0);
        QCOMPARE(PhotoExport::removeOld(output.path(), 0, now.addDays(60)), 0);
        QCOMPARE(PhotoExport::removeOld(output.path(), 30, now.addDays(31)), 2);
        QCOMPARE(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"Мои снимки"_s});
    }
};

KORVEL_TEST_MAIN(PhotoExportTest)
#include "PhotoExportTest.moc"
