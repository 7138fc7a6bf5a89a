// What the program loads before its window shows: the workbook library and the libraries
// it brings only once a workbook is opened. A program of its own, so that no other test
// has opened one first.

#include "app/MainWindow.h"
#include "documents/ZipPackage.h"
#include "register/SampleRegister.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TempProgram;

namespace {

bool loaded(const char* soname)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("/" + QByteArray(soname));
}

} // namespace

class LibraryLoadingTest : public QObject
{
    Q_OBJECT

private slots:
    void workbookLibraryWaitsForTheFirstWorkbook()
    {
        QVERIFY(!loaded(KORVEL_LIBZIP_SONAME));
        TempProgram program;
        {
            auto db = Database::openSqlite(program.folder.defaultDatabasePath());
            SampleRegister::fill(*db, 50);
        }
        MainWindow window(program.folder);
        QVERIFY(window.start());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50); // the work after the first paint
        QVERIFY(!loaded(KORVEL_LIBZIP_SONAME));

        const QString made = program.path(u"made.xlsx"_s);
        ZipPackage package;
        package.setPart(u"[Content_Types].xml"_s, "<Types/>");
        package.write(made);
        QVERIFY(loaded(KORVEL_LIBZIP_SONAME));
        QCOMPARE(ZipPackage::read(made).part(u"[Content_Types].xml"_s), QByteArray("<Types/>"));
    }
};

KORVEL_TEST_MAIN(LibraryLoadingTest)
#include "LibraryLoadingTest.moc"
