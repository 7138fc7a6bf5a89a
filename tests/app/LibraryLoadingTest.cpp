// What the program loads before its window shows: neither the workbook library nor the
// image-format plugins, which come only with the first workbook or image. A program of
// its own, with the program's application object, so that no other test has loaded them.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "documents/ZipPackage.h"
#include "register/SampleRegister.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TempProgram;

namespace {

bool loaded(const QByteArray& pathPart)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(pathPart);
}

const QByteArray Libzip = "/" KORVEL_LIBZIP_SONAME;
const QByteArray ImagePlugins = "/imageformats/";

} // namespace

class LibraryLoadingTest : public QObject
{
    Q_OBJECT

private slots:
    void workbookLibraryAndImagePluginsWaitForTheirFirstUse()
    {
        QVERIFY(!loaded(Libzip));
        QVERIFY(!loaded(ImagePlugins));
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
        QVERIFY(!loaded(Libzip));
        QVERIFY(!loaded(ImagePlugins));
        // The pictures the style draws instead of reading them are still there.
        for (const QStyle::StandardPixmap which :
             {QStyle::SP_LineEditClearButton, QStyle::SP_ToolBarHorizontalExtensionButton})
            QVERIFY(!window.style()->standardIcon(which).pixmap(16).toImage().isNull());

        const QString made = program.path(u"made.xlsx"_s);
        ZipPackage package;
        package.setPart(u"[Content_Types].xml"_s, "<Types/>");
        package.write(made);
        QVERIFY(loaded(Libzip));
        QCOMPARE(ZipPackage::read(made).part(u"[Content_Types].xml"_s), QByteArray("<Types/>"));

        const QString picture = program.path(u"picture.png"_s);
        QImage(4, 4, QImage::Format_RGB32).save(picture);
        QVERIFY(!QImage(picture).isNull());
        QVERIFY(loaded(ImagePlugins));
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    korvel::test::prepareTestRun();
    LibraryLoadingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "LibraryLoadingTest.moc"
