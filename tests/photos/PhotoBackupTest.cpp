// Photos are rows of the register: a backup carries them and a restore brings them back,
// byte for byte, to every desk, on either engine.

#include "app/Maintenance.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/Schema.h"
#include "photos/PhotoStore.h"
#include "settings/Settings.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

// Takes a backup, changes the photos, restores, and compares what comes back with what was stored
// at the time of the copy. A second test restores a copy from before photos existed over a
// register that has one. Both run once per engine, with settings and copies in a temporary folder.
class PhotoBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void aRestoredBackupShowsThePhotos_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void aRestoredBackupShowsThePhotos()
    {
        QFETCH(QString, engine);
        QTemporaryDir work;
        Settings settings(work.filePath(u"korvel2.ini"_s));
        settings.set(keys::BackupDir, work.filePath(u"copies"_s));
        TestDatabase t(engine);
        const qint64 order = t->append(u"MainTable"_s, OrderRow().model(u"KV-29"_s).values());
        PhotoStore store(t.db());
        // Kept for the whole test as the reference for the byte comparisons. 2000×1500 is scaled
        // by 0.8 to fit 1600, which gives the 1600×1200 checked at the end.
        const ImportedPhoto front =
            PhotoImport::fromBytes(encoded(halves(2000, 1500), "jpeg"), u"front.jpg"_s);
        QVERIFY(front.ok());
        const qint64 kept = store.add(order, PhotoKind::Intake, front, 12);

        Maintenance m(t.db(), settings);
        // A fixed day, given to both makeBackup() and backupFilePath(), so that the restore names
        // the very file the backup wrote.
        const QDate day(2026, 12, 30);
        QVERIFY(m.makeBackup(false, day));
        // After the copy: this one goes, another comes.
        store.remove(kept);
        store.add(order, PhotoKind::Repair, PhotoImport::fromImage(halves(300, 300)), 12);

        // restoreBackup() takes its file from this queue, so the path has to be there before the
        // call.
        scripted().fileNames.enqueue(Maintenance::backupFilePath(settings.get(keys::BackupDir), day));
        QCOMPARE(m.restoreBackup(), Maintenance::RestoreResult::Restored);

        // Reading through another desk's connection shows that the restored rows are in the
        // database itself, not just in the state of the first one.
        const auto desk = t.secondDesk();
        PhotoStore other(*desk);
        const QList<PhotoEntry> list = other.list(order);
        QCOMPARE(list.size(), 1);
        // The register held one photo before the restore too, the Repair one, so the count alone
        // proves little. The key, the kind and the bytes tell that it is the old one.
        QCOMPARE(list.first().id, kept);
        QCOMPARE(list.first().kind, PhotoKind::Intake);
        QCOMPARE(list.first().thumbnail, front.thumbnail);
        QCOMPARE(other.picture(kept), front.picture);
        QCOMPARE(QImage::fromData(other.picture(kept)).size(), QSize(1600, 1200));
        // New photos take keys after the restored ones.
        QVERIFY(PhotoStore(t.db()).add(order, PhotoKind::Issue, front, 12) > kept);
    }

    // A copy made before there were photos: the register's photos do not outlive its restore.
    void aCopyFromBeforePhotosLeavesNone_data() { aRestoredBackupShowsThePhotos_data(); }
    void aCopyFromBeforePhotosLeavesNone()
    {
        QFETCH(QString, engine);
        QTemporaryDir work;
        Settings settings(work.filePath(u"korvel2.ini"_s));
        const QString copy = work.filePath(u"old.kvb"_s);
        // The restore works on a copy in the temporary folder, which leaves the shared fixture as
        // it was.
        QVERIFY(QFile::copy(TestDatabase::fixturePath(3, engine), copy));
        TestDatabase t(engine);
        const qint64 order = t->append(u"MainTable"_s, OrderRow().values());
        // Without a photo here the final zero would prove nothing, since the register would have
        // had none to lose.
        PhotoStore(t.db()).add(order, PhotoKind::Intake, PhotoImport::fromImage(halves(100, 100)), 12);
        QCOMPARE(Maintenance(t.db(), settings).restoreFrom(copy), Maintenance::RestoreResult::Restored);
        // The restore may leave the connection closed, and the two checks below query it.
        if (!t.db().isOpen())
            t.db().open();
        // The old copy has to come out at the current schema version.
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(PhotoStore::totals(t.db()).photos, 0);
    }
};

KORVEL_TEST_MAIN(PhotoBackupTest)
#include "PhotoBackupTest.moc"
