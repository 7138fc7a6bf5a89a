// The photo strip on a real register: files from the chooser, a drop and the clipboard land
// as thumbnails and rows, refusals and the limit are told in one message, removal asks with
// "нет" as the default; waiting photos of the wizard are written once the order exists; the
// viewer steps through the order's photos and zooms.

#include "photos/PhotoStrip.h"

#include "data/Database.h"
#include "data/OrderRow.h"
#include "photos/PhotoViewer.h"
#include "settings/Settings.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

struct Desk
{
    explicit Desk(const QString& engine = u"sqlite"_s)
        : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s)), store(t.db())
    {
        scripted().clear();
        order = t->append(u"MainTable"_s, OrderRow().model(u"KV-29"_s).values());
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        QString path = t.dir().filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString jpegFile(const QString& name, int width = 640)
    {
        return file(name, encoded(halves(width, width * 3 / 4), "jpeg"));
    }

    TestDatabase t;
    Settings settings;
    PhotoStore store;
    qint64 order = 0;
};

QStringList messageTexts()
{
    QStringList texts;
    for (const ShownMessage& m : scripted().messages)
        texts << m.text;
    return texts;
}

} // namespace

class PhotoStripTest : public QObject
{
    Q_OBJECT

private slots:
    void filesFromTheChooserAreWrittenAtOnce_data() { addEngineColumn(); }
    void filesFromTheChooserAreWrittenAtOnce()
    {
        QFETCH(QString, engine);
        Desk d(engine);
        PhotoStrip strip(d.t.db(), d.settings);
        strip.setOrder(d.order);
        strip.setKind(PhotoKind::Repair);
        QCOMPARE(strip.findChild<QLabel*>(u"photoCount"_s)->text(), u"Снимков: 0 из 12"_s);
        scripted().fileNames << d.jpegFile(u"front.jpg"_s);
        QVERIFY(clickButton(&strip, u"addPhotoButton"_s));
        QCOMPARE(scripted().fileDialogTitles, QStringList{u"Добавить снимки аппарата"_s});
        QCOMPARE(strip.count(), 1);
        QCOMPARE(strip.list()->count(), 1);
        QVERIFY(!strip.list()->item(0)->icon().isNull());
        QVERIFY(strip.list()->item(0)->text().startsWith(u"при ремонте\n"_s));
        QVERIFY(strip.list()->item(0)->toolTip().startsWith(u"при ремонте, "_s));
        QCOMPARE(strip.findChild<QLabel*>(u"photoCount"_s)->text(), u"Снимков: 1 из 12"_s);
        const QList<PhotoEntry> stored = d.store.list(d.order);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().kind, PhotoKind::Repair);
        QVERIFY(scripted().messages.isEmpty());

        // Another strip on the same order (another desk, the dialog opened again) shows it.
        PhotoStrip again(d.t.db(), d.settings);
        again.setOrder(d.order);
        QCOMPARE(again.count(), 1);
    }

    // Of several files the good ones are taken; the refused and those over the limit are
    // named in one message.
    void refusalsAndTheLimitAreToldTogether()
    {
        Desk d;
        d.settings.set(keys::PhotosPerOrder, 3);
        PhotoStrip strip(d.t.db(), d.settings);
        strip.setOrder(d.order);
        const QStringList files = {d.jpegFile(u"a.jpg"_s),
                                   d.file(u"scan.jpg"_s, tiffOf(halves(50, 50))),
                                   d.file(u"huge.png"_s, pngHeader(30000, 30000)),
                                   d.jpegFile(u"b.jpg"_s),
                                   d.jpegFile(u"c.jpg"_s),
                                   d.jpegFile(u"d.jpg"_s)};
        QCOMPARE(strip.addFiles(files), 3);
        QCOMPARE(d.store.count(d.order), 3);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().caption, u"Снимки аппарата"_s);
        const QStringList lines = scripted().messages.first().text.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(u"Файл «scan.jpg» не является фотографией"_s));
        QVERIFY(lines[1].startsWith(u"Снимок «huge.png» слишком велик"_s));
        QCOMPARE(lines[2], u"К заказу можно приложить не больше 3 снимков."_s);
        // Full: adding is off until one goes.
        QVERIFY(!strip.findChild<QPushButton*>(u"addPhotoButton"_s)->isEnabled());
        QVERIFY(!strip.findChild<QPushButton*>(u"pastePhotoButton"_s)->isEnabled());
    }

    void removalAsksWithNoAsTheDefault()
    {
        Desk d;
        PhotoStrip strip(d.t.db(), d.settings);
        strip.setOrder(d.order);
        strip.addFiles({d.jpegFile(u"a.jpg"_s), d.jpegFile(u"b.jpg"_s, 320)});
        strip.list()->setCurrentRow(0);
        scripted().answers << false;
        QTest::keyClick(strip.list(), Qt::Key_Delete);
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().questions.first().text, u"Удалить выбранный снимок?"_s);
        QCOMPARE(scripted().questions.first().defaultAnswer, DefaultAnswer::No);
        QCOMPARE(d.store.count(d.order), 2);
        scripted().answers << true;
        QVERIFY(clickButton(&strip, u"removePhotoButton"_s));
        QCOMPARE(d.store.count(d.order), 1);
        QCOMPARE(strip.count(), 1);
        // The one left is the second, the smaller.
        QCOMPARE(QImage::fromData(d.store.picture(d.store.list(d.order).first().id)).width(), 320);

        strip.setReadOnly(true);
        QVERIFY(!strip.findChild<QPushButton*>(u"removePhotoButton"_s)->isEnabled());
        QCOMPARE(strip.addFiles({d.jpegFile(u"c.jpg"_s)}), 0);
        QCOMPARE(d.store.count(d.order), 1);
    }

    // A drop of files and of a picture, and the clipboard, go the same way.
    void dropsAndTheClipboardAddPhotos()
    {
        Desk d;
        PhotoStrip strip(d.t.db(), d.settings);
        strip.setOrder(d.order);
        strip.resize(600, 250);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));

        QMimeData files;
        files.setUrls(
            {QUrl::fromLocalFile(d.jpegFile(u"a.jpg"_s)), QUrl::fromLocalFile(d.jpegFile(u"b.jpg"_s))});
        const QPoint at = strip.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(d.store.count(d.order), 2);

        QMimeData text;
        text.setText(u"просто текст"_s);
        QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &refused);
        QVERIFY(!refused.isAccepted());

        QApplication::clipboard()->setImage(halves(2400, 1200));
        strip.list()->setFocus();
        QTest::keyClick(strip.list(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.store.count(d.order), 3);
        const QImage pasted = QImage::fromData(d.store.picture(d.store.list(d.order).last().id));
        QCOMPARE(pasted.size(), QSize(1600, 800));

        QApplication::clipboard()->setText(u"не снимок"_s);
        QVERIFY(clickButton(&strip, u"pastePhotoButton"_s));
        QCOMPARE(d.store.count(d.order), 3);
        QCOMPARE(messageTexts(), QStringList{u"Здесь можно вставить только снимок или файлы снимков."_s});
    }

    // The wizard's strip holds its photos until the order exists, then writes them all.
    void waitingPhotosAreWrittenForTheNewOrder_data() { addEngineColumn(); }
    void waitingPhotosAreWrittenForTheNewOrder()
    {
        QFETCH(QString, engine);
        Desk d(engine);
        PhotoStrip strip(d.t.db(), d.settings);
        QCOMPARE(strip.addFiles({d.jpegFile(u"a.jpg"_s), d.jpegFile(u"b.jpg"_s)}), 2);
        QCOMPARE(d.t->scalar(u"SELECT COUNT(*) FROM Photos"_s).toInt(), 0);
        strip.saveTo(d.order);
        QCOMPARE(strip.order(), d.order);
        const QList<PhotoEntry> stored = d.store.list(d.order);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].kind, PhotoKind::Intake);
        QCOMPARE(stored[1].kind, PhotoKind::Intake);
        QCOMPARE(strip.count(), 2);
    }

    // The viewer opens on the photo activated and steps through the order's photos.
    void theViewerStepsAndZooms()
    {
        Desk d;
        PhotoStrip strip(d.t.db(), d.settings);
        strip.setOrder(d.order);
        strip.addFiles(
            {d.jpegFile(u"a.jpg"_s, 400), d.jpegFile(u"b.jpg"_s, 800), d.jpegFile(u"c.jpg"_s, 1200)});
        QList<QSize> seen;
        QString title;
        bool previousAtFirst = true;
        bool largeFits = false;
        QSize firstShown;
        bool exposed = false;
        bool focused = false;
        QList<double> zooms;
        QList<int> widths; // of the picture shown: fitted, zoomed in, at its own size, fitted again
        scripted().onDialog = [&](QDialog& dialog) {
            auto& viewer = dynamic_cast<PhotoViewer&>(dialog);
            viewer.show();
            exposed = QTest::qWaitForWindowActive(&viewer);
            // Keys go where the keyboard is: a button of the viewer has the focus.
            focused = viewer.focusWidget() && viewer.focusWidget() != &viewer;
            const auto press = [&viewer](Qt::Key key) {
                QTest::keyClick(viewer.focusWidget() ? viewer.focusWidget() : &viewer, key);
            };
            title = viewer.windowTitle();
            seen << viewer.image().size();
            // As it opens, before any step: fitted to the laid-out window, here its own size.
            firstShown = viewer.findChild<QLabel*>(u"photoPicture"_s)->size();
            press(Qt::Key_Right);
            seen << viewer.image().size();
            press(Qt::Key_Right); // already the last
            seen << viewer.image().size();
            // The largest fills the room it has along one side.
            auto* room =
                viewer.findChild<QWidget*>(u"photoArea"_s)->findChild<QWidget*>(u"qt_scrollarea_viewport"_s);
            const QSize fittedLarge = viewer.findChild<QLabel*>(u"photoPicture"_s)->size();
            largeFits =
                fittedLarge.width() <= room->width() && fittedLarge.height() <= room->height() &&
                (fittedLarge.width() >= room->width() - 8 || fittedLarge.height() >= room->height() - 8);
            press(Qt::Key_Home);
            seen << viewer.image().size();
            previousAtFirst = viewer.findChild<QPushButton*>(u"previousButton"_s)->isEnabled();

            auto* picture = viewer.findChild<QLabel*>(u"photoPicture"_s);
            zooms << viewer.zoom();
            widths << picture->width();
            press(Qt::Key_Plus);
            widths << picture->width();
            clickButton(&viewer, u"actualSizeButton"_s);
            widths << picture->width();
            press(Qt::Key_Minus);
            zooms << viewer.zoom();
            clickButton(&viewer, u"fitButton"_s);
            zooms << viewer.zoom();
            widths << picture->width();
            return 0;
        };
        strip.list()->setCurrentRow(1);
        QVERIFY(clickButton(&strip, u"openPhotoButton"_s));
        QCOMPARE(scripted().dialogs, QStringList{u"photoViewer"_s});
        QCOMPARE(title, u"Снимок аппарата (2 из 3)"_s);
        QCOMPARE(seen, (QList<QSize>{{800, 600}, {1200, 900}, {1200, 900}, {400, 300}}));
        QVERIFY(!previousAtFirst);
        QCOMPARE(zooms, (QList<double>{0, 0.8, 0}));
        QCOMPARE(widths.size(), 4);
        QVERIFY(exposed);
        QVERIFY(focused);
        QCOMPARE(firstShown, QSize(800, 600));
        QVERIFY(largeFits);
        // The small one is shown at its own size, not blown up.
        QCOMPARE(widths[0], 400);
        QVERIFY(widths[1] > widths[0]);
        QCOMPARE(widths[2], 400);
        QCOMPARE(widths[3], widths[0]);
    }
};

KORVEL_TEST_MAIN(PhotoStripTest)
#include "PhotoStripTest.moc"
