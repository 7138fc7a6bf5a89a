// bench_start [RUNS]: times the program from its start to its main window painted, on the
// register of 100,000 orders, beside three Qt programs: one that shows one empty window, one
// that shows a table of text with no data behind it, and the least start of a register
// (LeastStartWindow.cpp) on the same register. All run offscreen with the probe preloaded
// (ShownProbe.cpp), which reports the first paint. Then it lists the archive in the program
// once and reports the resident set.

#include "data/Database.h"
#include "data/Schema.h"
#include "register/SampleRegister.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0) +
           (double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0);
}

// Runs a program until the probe's report that starts with `until`; returns that line.
QString runToProbe(const QString& program, const QStringList& args, bool archive, Timing* timing)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"LD_PRELOAD"_s, QStringLiteral(KORVEL_PROBE));
    if (archive)
        env.insert(u"KORVEL_PROBE_ARCHIVE"_s, u"1"_s);
    else
        env.remove(u"KORVEL_PROBE_ARCHIVE"_s);
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    QByteArray err;
    const QByteArray wanted = archive ? "probe rss" : "probe shown";
    QString line;
    while (line.isEmpty() && p.waitForReadyRead(120000)) {
        err += p.readAllStandardError();
        for (const QByteArray& l : err.split('\n'))
            if (l.startsWith(wanted))
                line = QString::fromUtf8(l);
    }
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    if (line.isEmpty()) {
        std::fprintf(stderr, "%s gave no report:\n%s\n", qPrintable(program), err.constData());
        std::exit(1);
    }
    if (timing)
        *timing = {wall, childrenCpuMs() - cpuBefore};
    return line;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString registerPath = QDir(QStringLiteral(KORVEL_BENCH_DIR)).filePath(u"large-register.dat"_s);
    {
        const bool fresh = !QFile::exists(registerPath);
        auto db = Database::openSqlite(registerPath);
        if (fresh) {
            Schema::create(*db);
            SampleRegister::fill(*db, 100000);
        }
        Schema::upgrade(*db); // once here, not inside the timed starts
    }
    QTemporaryDir home;
    {
        Settings settings(home.filePath(u"korvel2.ini"_s));
        settings.set(keys::BasePath, registerPath);
    }
    const QString program = QStringLiteral(KORVEL_PROGRAM);
    const QStringList programArgs{u"--home"_s, home.path()};

    // The program last in each round; the ratios are taken within each round, whose starts
    // are close in time: a burst of the machine's other load then skews one round, not the
    // median of one program.
    struct Contender
    {
        const char* name;
        QString path;
        QStringList args;
        QList<double> wall, cpu;
    };
    QList<Contender> contenders{
        {"empty window", QStringLiteral(KORVEL_EMPTY_WINDOW), {}, {}, {}},
        {"text window", QStringLiteral(KORVEL_TEXT_WINDOW), {}, {}, {}},
        {"least start", QStringLiteral(KORVEL_LEAST_START), {registerPath}, {}, {}},
        {"program", program, programArgs, {}, {}},
    };

    // The probe ends the program abruptly, which leaves its lock behind as a crash would;
    // each start is timed as a normal one, after a program that closed.
    const QString lock = home.filePath(u"korvel2.lock"_s);
    runToProbe(program, programArgs, false, nullptr); // the page cache holds the register after this
    for (int i = 0; i < runs; ++i)
        for (Contender& c : contenders) {
            QFile::remove(lock);
            Timing t;
            runToProbe(c.path, c.args, false, &t);
            c.wall << t.wallMs;
            c.cpu << t.cpuMs;
        }
    auto ratio = [&](const Contender& a, const Contender& b, QList<double> Contender::*field) {
        QList<double> r;
        for (int i = 0; i < runs; ++i)
            r << (a.*field).at(i) / (b.*field).at(i);
        return median(r);
    };
    std::printf("start to the main window shown, median of %d, offscreen, 100,000 orders:\n", runs);
    for (const Contender& c : contenders)
        std::printf("  %-13s %8.1f ms wall %8.1f ms CPU   %5.2f x the empty window\n", c.name, median(c.wall),
                    median(c.cpu), ratio(c, contenders.first(), &Contender::wall));
    const Contender& ours = contenders.constLast();
    for (qsizetype i = 0; i + 1 < contenders.size(); ++i) {
        const Contender& yardstick = contenders.at(i);
        std::printf("  ratio to the %-13s %5.2f wall %5.2f CPU%s\n", yardstick.name,
                    ratio(ours, yardstick, &Contender::wall), ratio(ours, yardstick, &Contender::cpu),
                    i == 0 ? "   (goal <= 2; median of the rounds' ratios)" : "");
    }

    // The archive of every year: without the month and year of today preset at start.
    QTemporaryDir everyYear;
    {
        Settings settings(everyYear.filePath(u"korvel2.ini"_s));
        settings.set(keys::BasePath, registerPath);
        settings.set(keys::AutoFilterApply, false);
    }
    const QString report = runToProbe(program, {u"--home"_s, everyYear.path()}, true, nullptr);
    const QStringList f = report.split(u' ');
    std::printf("resident set with the archive listed (%s rows): %.1f MB, peak %.1f MB (goal <= 120 MB)\n",
                qPrintable(f.value(6)), f.value(2).toDouble() / 1024.0, f.value(4).toDouble() / 1024.0);
    return 0;
}
