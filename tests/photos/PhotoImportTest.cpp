// Pictures given to the desk come out as upright JPEGs of at most 1600 px carrying nothing
// but pixels; anything that is not a whole JPEG, PNG or WebP, or that would take too much
// memory to decode, is refused with a message before it is decoded.

#include "photos/PhotoImport.h"

#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

long peakKiB()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return long(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

QImage decoded(const QByteArray& jpeg)
{
    QByteArray copy = jpeg;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    return reader.read();
}

} // namespace

class PhotoImportTest : public QObject
{
    Q_OBJECT

private slots:
    // First, while the process is small: its peak shows what the refusal cost.
    void hostileFilesAreRefusedWithoutDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QByteArray jpeg = encoded(halves(800, 600), "jpeg");
        QTest::newRow("a 30000×30000 PNG header")
            << pngHeader(30000, 30000) << u"huge.png"_s
            << u"Снимок «huge.png» слишком велик (30000 × 30000 точек): принимаются снимки не больше 64 мегапикселей."_s;
        QTest::newRow("a PNG stating a 100000 px side")
            << pngHeader(100000, 10) << u"strip.png"_s
            << u"Снимок «strip.png» слишком велик (100000 × 10 точек): принимаются снимки не больше 64 мегапикселей."_s;
        QTest::newRow("a JPEG cut short") << jpeg.left(jpeg.size() * 6 / 10) << u"cut.jpg"_s
                                          << u"Снимок «cut.jpg» поврежден или записан не полностью."_s;
        QTest::newRow("a JPEG without its end marker")
            << jpeg.left(jpeg.size() - 2) << u"end.jpg"_s
            << u"Снимок «end.jpg» поврежден или записан не полностью."_s;
        QTest::newRow("a PNG with no pixels") << pngHeader(100, 100) << u"empty.png"_s
                                              << u"Снимок «empty.png» поврежден или записан не полностью."_s;
        QTest::newRow("text")
            << QByteArray("not a picture at all") << u"note.jpg"_s
            << u"Файл «note.jpg» не является фотографией: принимаются только снимки JPEG, PNG и "
               u"WebP."_s;
        QTest::newRow("nothing")
            << QByteArray() << u"zero.png"_s
            << u"Файл «zero.png» не является фотографией: принимаются только снимки JPEG, PNG и "
               u"WebP."_s;
    }
    void hostileFilesAreRefusedWithoutDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const long before = peakKiB();
        const ImportedPhoto p = PhotoImport::fromBytes(bytes, name);
        QCOMPARE(p.error, message);
        QVERIFY(p.picture.isEmpty());
        QVERIFY(p.thumbnail.isEmpty());
        // 30000×30000 would be 3.4 GiB decoded.
        QVERIFY2(peakKiB() - before < 32L * 1024, qPrintable(QString::number(peakKiB() - before)));
    }

    // Judged by the bytes: a TIFF named .jpg is no JPEG, a PNG named .jpg is a PNG.
    void theContentDecidesNotTheName()
    {
        QTemporaryDir dir;
        const QImage image = halves(300, 200);
        const QByteArray tiff = tiffOf(image);
        QVERIFY(tiff.startsWith("II*") || tiff.startsWith("MM"));
        const QString tiffPath = dir.filePath(u"scan.jpg"_s);
        const QString pngPath = dir.filePath(u"photo.jpg"_s);
        for (const auto& [path, bytes] :
             {std::pair{tiffPath, tiff}, std::pair{pngPath, encoded(image, "png")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QCOMPARE(PhotoImport::fromFile(tiffPath).error,
                 u"Файл «scan.jpg» не является фотографией: принимаются только снимки JPEG, PNG и WebP."_s);
        const ImportedPhoto png = PhotoImport::fromFile(pngPath);
        QVERIFY2(png.ok(), qPrintable(png.error));
        QCOMPARE(png.size, QSize(300, 200));
        QCOMPARE(PhotoImport::fromFile(dir.filePath(u"missing.png"_s)).error.left(34),
                 u"Не удалось прочитать файл «missing"_s);
    }

    void everyAcceptedFormatComesOutAsAScaledJpeg_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<QSize>("thumbnail");
        QTest::newRow("large JPEG") << QByteArray("jpeg") << QSize(4000, 3000) << QSize(1600, 1200)
                                    << QSize(160, 120);
        QTest::newRow("tall PNG") << QByteArray("png") << QSize(1000, 2400) << QSize(666, 1600)
                                  << QSize(66, 160);
        QTest::newRow("WebP") << QByteArray("webp") << QSize(1800, 900) << QSize(1600, 800) << QSize(160, 80);
        // A small one is kept at its size, thumbnail too.
        QTest::newRow("small JPEG") << QByteArray("jpeg") << QSize(120, 90) << QSize(120, 90)
                                    << QSize(120, 90);
        QTest::newRow("exactly 1600")
            << QByteArray("png") << QSize(1600, 1000) << QSize(1600, 1000) << QSize(160, 100);
    }
    void everyAcceptedFormatComesOutAsAScaledJpeg()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, given);
        QFETCH(QSize, kept);
        QFETCH(QSize, thumbnail);
#ifdef Q_OS_WIN
        if (!QImageReader::supportedImageFormats().contains(format))
            QSKIP("no Qt image format plugin for this format on this desk");
#endif
        const QByteArray bytes = encoded(halves(given.width(), given.height()), format.constData());
        QCOMPARE(PhotoImport::formatOf(bytes), format);
        const ImportedPhoto p = PhotoImport::fromBytes(bytes, u"x"_s);
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(PhotoImport::formatOf(p.picture), QByteArray("jpeg"));
        QCOMPARE(PhotoImport::formatOf(p.thumbnail), QByteArray("jpeg"));
        QCOMPARE(p.size, kept);
        const QImage picture = decoded(p.picture);
        QCOMPARE(picture.size(), kept);
        QCOMPARE(decoded(p.thumbnail).size(), thumbnail);
        // Still the picture given: red on the left, blue on the right.
        QVERIFY(similar(picture.pixelColor(kept.width() / 8, kept.height() / 2), Qt::red));
        QVERIFY(similar(picture.pixelColor(kept.width() * 7 / 8, kept.height() / 2), Qt::blue));
    }

    // EXIF orientation 6 (turn a quarter clockwise): the stored picture stands upright with
    // no EXIF, description or text left in it.
    void orientationIsAppliedAndMetadataDropped()
    {
        const QByteArray place = "GPS 55.7558N 37.6173E Moscow";
        const QByteArray jpeg = withExif(encoded(halves(400, 200), "jpeg"), 6, place);
        QVERIFY(jpeg.contains(place));
        QCOMPARE(decoded(jpeg).size(), QSize(400, 200)); // the fixture is what it claims
        const ImportedPhoto p = PhotoImport::fromBytes(jpeg, u"exif.jpg"_s);
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(p.size, QSize(200, 400));
        const QImage upright = decoded(p.picture);
        QCOMPARE(upright.size(), QSize(200, 400));
        QVERIFY(similar(upright.pixelColor(100, 50), Qt::red));
        QVERIFY(similar(upright.pixelColor(100, 350), Qt::blue));
        for (const QByteArray& stored : {p.picture, p.thumbnail}) {
            QVERIFY(!stored.contains("Exif"));
            QVERIFY(!stored.contains("Moscow"));
            QVERIFY(decoded(stored).textKeys().isEmpty());
        }

        QImage tagged = halves(64, 64);
        tagged.setText(u"Location"_s, u"Тверская, 7"_s);
        const QByteArray png = encoded(tagged, "png");
        QVERIFY(png.contains("Location"));
        const ImportedPhoto fromPng = PhotoImport::fromBytes(png, u"tagged.png"_s);
        QVERIFY(fromPng.ok());
        QVERIFY(!fromPng.picture.contains("Location"));
        QVERIFY(decoded(fromPng.picture).textKeys().isEmpty());
    }

    // A frame from the clipboard or a camera goes the same way; a transparent one lies on white.
    void aDecodedFrameIsScaledAndFlattened()
    {
        QImage frame(2000, 1000, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        const ImportedPhoto p = PhotoImport::fromImage(frame);
        QVERIFY(p.ok());
        QCOMPARE(p.size, QSize(1600, 800));
        QVERIFY(similar(decoded(p.picture).pixelColor(10, 10), Qt::white));
        QCOMPARE(PhotoImport::fromImage(QImage()).error, u"В буфере обмена нет снимка."_s);
    }

    void jpegCompletenessFollowsTheSegments()
    {
        const QByteArray jpeg = encoded(halves(64, 64), "jpeg");
        QVERIFY(PhotoImport::jpegComplete(jpeg));
        // Bytes after the end marker (a phone's trailer) do not matter.
        QVERIFY(PhotoImport::jpegComplete(jpeg + QByteArray(100, 'x')));
        // The EXIF block's own bytes may hold an end marker; the walk skips over them.
        const QByteArray exif = withExif(jpeg, 1, QByteArray("\xFF\xD9", 2));
        QVERIFY(PhotoImport::jpegComplete(exif));
        QVERIFY(!PhotoImport::jpegComplete(exif.left(exif.size() / 2)));
        QVERIFY(!PhotoImport::jpegComplete(jpeg.left(4)));
    }
};

KORVEL_TEST_MAIN(PhotoImportTest)
#include "PhotoImportTest.moc"
