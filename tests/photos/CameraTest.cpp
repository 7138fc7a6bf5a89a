// The camera window on frames a test feeds it: the live picture shows the latest frame, one
// key takes it into the order's strip, as many as the limit lets; a camera that fails or is
// missing says so. The strip offers the camera only where the build has one.

#include "photos/CameraDialog.h"
#include "photos/FrameSource.h"
#include "photos/PhotoStrip.h"

#include "data/Database.h"
#include "data/OrderRow.h"
#include "settings/Settings.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// Frames fed by the test; records whether the camera runs.
class FedFrames : public FrameSource
{
public:
    // The flag belongs to the test and must outlive the source. It is kept outside so that it can
    // still be read once the dialog that owns the source is gone.
    explicit FedFrames(bool* running) : m_running(running) {}
    void start() override { *m_running = true; }
    void stop() override { *m_running = false; }
    QString name() const override { return u"Тестовая камера"_s; }
    // The tests act on the frame as soon as this returns, with no wait of their own, so the dialog
    // has to have taken it in by then.
    void feed(const QImage& image) { emit frame(image); }
    void fail(const QString& message) { emit failed(message); }

private:
    bool* m_running;
};

} // namespace

class CameraTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }
    // The factory is global and captures locals of its test by reference. Left in place, it would
    // point at dead variables and would also give the test without a camera one.
    void cleanup() { FrameSource::setFactory({}); }

    void aKeyTakesTheLatestFrameIntoTheStrip()
    {
        TestDatabase t;
        Settings settings(t.dir().filePath(u"korvel2.ini"_s));
        // Two pictures fill the order, so the third attempt below meets the limit.
        settings.set(keys::PhotosPerOrder, 2);
        const qint64 order = t->append(u"MainTable"_s, OrderRow().values());
        bool running = false;
        FedFrames* fed = nullptr;
        // Ownership goes to the caller; fed is a borrowed pointer, set when the camera is opened
        // and good while that source lives.
        FrameSource::setFactory([&] {
            auto source = std::make_unique<FedFrames>(&running);
            fed = source.get();
            return source;
        });
        PhotoStrip strip(t.db(), settings);
        strip.setOrder(order);
        QVERIFY(strip.findChild<QPushButton*>(u"cameraButton"_s)->isEnabled());

        QStringList statuses;
        // These start as the wrong answers, so a script that leaves early fails the checks instead
        // of passing them.
        bool snapBeforeFrame = true;
        bool snapWhenFull = true;
        QString title;
        bool closed = false;
        // Plays the user while the dialog is open. Results go into locals and are checked
        // afterwards, because QVERIFY leaves with a plain return, which a lambda returning int
        // cannot do.
        scripted().onDialog = [&](QDialog& dialog) {
            dialog.show();
            // Focus and key presses need an active window. If it never becomes active the script
            // gives up, and closed stays false.
            if (!QTest::qWaitForWindowActive(&dialog))
                return 0;
            title = dialog.windowTitle();
            auto* snap = dialog.findChild<QPushButton*>(u"snapButton"_s);
            auto* status = dialog.findChild<QLabel*>(u"cameraStatus"_s);
            snapBeforeFrame = snap->isEnabled();
            QTest::keyClick(&dialog, Qt::Key_Space); // nothing to take yet
            fed->feed(halves(1920, 1080));
            // The key goes to the focused widget, as a real one would. A button may react to Space
            // by itself, and the status must still count a single picture.
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Space);
            statuses << status->text();
            QImage second = halves(1080, 1920);
            fed->feed(second);
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
            statuses << status->text();
            snapWhenFull = snap->isEnabled();
            // A new frame is there to take, so it is the limit that stops the third picture and
            // not a lack of frames.
            fed->feed(halves(640, 480));
            QTest::keyClick(&dialog, Qt::Key_Space); // the order is full
            closed = clickButton(&dialog, u"closeButton"_s);
            return dialog.result();
        };
        // The whole script above runs within this click, so its results are ready on the next
        // line.
        QVERIFY(clickButton(&strip, u"cameraButton"_s));
        QCOMPARE(scripted().dialogs, QStringList{u"cameraDialog"_s});
        QCOMPARE(title, u"Снимок с камеры: Тестовая камера"_s);
        QVERIFY(closed);
        QVERIFY(!snapBeforeFrame);
        QCOMPARE(statuses, (QStringList{u"Снимков сделано: 1. Пробел или Enter — еще один."_s,
                                        u"Снимков сделано: 2. Больше к заказу не приложить."_s}));
        QVERIFY(!snapWhenFull);
        QVERIFY(!running); // closed with the window
        const PhotoStore store(t.db());
        const QList<PhotoEntry> stored = PhotoStore(t.db()).list(order);
        QCOMPARE(stored.size(), 2);
        // Scaled as any photo, the second one upright as it was given.
        QCOMPARE(QImage::fromData(PhotoStore(t.db()).picture(stored[0].id)).size(), QSize(1600, 900));
        // The longer side is brought to 1600: 1920 by 1080 times 5/6 gives 1600 by 900, and the
        // upright frame gives 900 by 1600.
        QCOMPARE(QImage::fromData(PhotoStore(t.db()).picture(stored[1].id)).size(), QSize(900, 1600));
        QVERIFY(scripted().messages.isEmpty());
        // Two of two photos are stored, so the strip no longer offers the camera for this order.
        QVERIFY(!strip.findChild<QPushButton*>(u"cameraButton"_s)->isEnabled());
    }

    void aFailingCameraSaysSo()
    {
        bool running = false;
        auto source = std::make_unique<FedFrames>(&running);
        // Taken before the move below; the dialog then owns the source, and the pointer stays good
        // as long as the dialog does.
        FedFrames* fed = source.get();
        int taken = 0;
        CameraDialog dialog(
            std::move(source),
            [&](const QImage&) {
                ++taken;
                return true;
            },
            [] { return true; });
        dialog.show();
        QVERIFY(running);
        // A good frame comes before the failure on purpose: without it takePicture would have
        // nothing to take and the count of zero would prove nothing.
        fed->feed(halves(64, 48));
        fed->fail(u"Камера не включилась: устройство занято"_s);
        dialog.takePicture();
        QCOMPARE(dialog.findChild<QLabel*>(u"cameraPreview"_s)->text(),
                 u"Камера не включилась: устройство занято"_s);
        QVERIFY(!dialog.findChild<QPushButton*>(u"snapButton"_s)->isEnabled());
        // The frame from before the failure is not taken.
        QCOMPARE(taken, 0);
        // The flag is checked while the dialog still exists, so it is the closing that must stop
        // the camera and not the destructor.
        dialog.reject();
        QVERIFY(!running);
    }

    // Without a camera on this build the button is off and tells why.
    void noCameraNoButton()
    {
        TestDatabase t;
        Settings settings(t.dir().filePath(u"korvel2.ini"_s));
        PhotoStrip strip(t.db(), settings);
        // With an order set and no photos in it, the missing camera is what is left to turn the
        // button off.
        strip.setOrder(t->append(u"MainTable"_s, OrderRow().values()));
        auto* button = strip.findChild<QPushButton*>(u"cameraButton"_s);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), u"Камера недоступна: программа собрана без модуля Qt Multimedia."_s);
        // Called directly, past the disabled button: it must open no window either.
        strip.openCamera();
        QVERIFY(scripted().dialogs.isEmpty());
        // A null source is allowed here; the window then shows the reason in place of a picture.
        CameraDialog missing(
            nullptr, [](const QImage&) { return true; }, [] { return true; });
        QCOMPARE(missing.findChild<QLabel*>(u"cameraPreview"_s)->text(),
                 u"На этом рабочем месте камера недоступна."_s);
    }
};

KORVEL_TEST_MAIN(CameraTest)
#include "CameraTest.moc"
