// A program for the kill test: runs one maintenance operation on a register and stops
// itself with SIGKILL at the chosen step, as a power cut or a killed process would.
//
//   test_app_maintenance_child backup|restore|compact DATABASE SETTINGS COPY KILL_AT
//
// KILL_AT counts the file steps from 1; 0 runs the operation through. Each step is printed
// as "at <step>" when reached, the number of steps seen as "steps=N" when the operation
// ends, and then every message shown as "message: <text>", its line breaks written "\n".

#include "app/Maintenance.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDate>
#include <csignal>
#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;
using namespace korvel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    const QString& op = args[1];
    const int killAt = args[5].toInt();
    auto* scripted = new test::ScriptedInteraction;
    setInteraction(std::unique_ptr<Interaction>(scripted));
    int steps = 0;
    safefile::setCheckpointHook([&](const char* step) {
        std::printf("at %s\n", step);
        std::fflush(stdout);
        if (++steps == killAt) {
#ifdef Q_OS_WIN
            ::TerminateProcess(::GetCurrentProcess(), 9);
#else
            std::raise(SIGKILL);
#endif
        }
    });

    ConnectionParams p;
    p.path = args[2];
    Database db(p);
    Settings settings(args[3]);
    Maintenance m(db, settings);
    bool done = false;
    if (op == u"backup") {
        db.open();
        done = m.makeBackup(false, QDate(2026, 2, 1));
    } else if (op == u"restore") {
        db.open();
        done = m.restoreFrom(args[4]) == Maintenance::RestoreResult::Restored;
    } else if (op == u"compact") {
        m.compactDatabaseFile(false);
        done = true;
    }
    std::printf("steps=%d\n", steps);
    for (const test::ShownMessage& shown : std::as_const(scripted->messages))
        std::printf("message: %s\n", QString(shown.text).replace(u'\n', u"\\n"_s).toUtf8().constData());
    return done ? 0 : 3;
}
