// Loaded into a Qt Widgets program with LD_PRELOAD by bench_start, so that the program
// itself carries no code for the benchmark. Through Qt's start-up hook (the one debugging
// tools use) it watches every event, and when a main window paints for the first time it
// writes "probe shown" to stderr. With KORVEL_PROBE_ARCHIVE set it then presses the
// archive mode button, waits for the whole list (asking the model through Qt's
// meta-object system) and writes "probe rss KB hwm KB rows N". Then it ends the process.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

extern quintptr qtHookData[]; // Qt's own table of hooks, exported by QtCore

namespace {

constexpr int StartupHook = 5; // QHooks::Startup: called once the application object exists

qint64 statusKb(const QByteArray& field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void listArchiveAndReport()
{
    QAbstractButton* archive = nullptr;
    int rows = -1;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("modeButton4"))
            archive = qobject_cast<QAbstractButton*>(w);
    if (archive)
        archive->click();
    QCoreApplication::processEvents();
    QAbstractItemModel* model = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<QAbstractItemView*>(w);
            view && view->model() && view->model()->inherits("korvel::MainTableModel"))
            model = view->model();
    // The list arrives between the window's events after its first screen.
    bool fetching = model != nullptr;
    while (fetching) {
        QMetaObject::invokeMethod(model, "isFetching", Q_RETURN_ARG(bool, fetching));
        if (fetching)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (model)
        rows = model->rowCount();
    std::fprintf(stderr, "probe rss %lld hwm %lld rows %d\n", statusKb("VmRSS"), statusKb("VmHWM"), rows);
    std::fflush(stderr);
    std::_Exit(0);
}

class Probe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && qobject_cast<QMainWindow*>(watched)) {
            m_seen = true;
            std::fprintf(stderr, "probe shown\n");
            std::fflush(stderr);
            if (qEnvironmentVariableIsSet("KORVEL_PROBE_ARCHIVE"))
                QTimer::singleShot(0, &listArchiveAndReport);
            else
                std::_Exit(0);
        }
        return false;
    }

private:
    bool m_seen = false;
};

void startup()
{
    QCoreApplication::instance()->installEventFilter(new Probe(QCoreApplication::instance()));
}

[[maybe_unused]] const bool installed = [] {
    qtHookData[StartupHook] = reinterpret_cast<quintptr>(&startup);
    return true;
}();

} // namespace
