// A second program on a register file: writes intakes through the program's own intake
// routine, one after another, until the stop file appears, then a few more. Each outcome is
// printed on a line of its own as soon as it is known:
//
//   saved N | failed N: message        (while the other program works on the file)
//   after saved N | after failed N: message        (once the stop file is there)
//
//   test_app_intake_child DATABASE STOPFILE FIRST_RECEIPT_NUMBER

#include "core/Exception.h"
#include "data/Database.h"
#include "register/intake/Intake.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace korvel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    auto* scripted = new test::ScriptedInteraction;
    setInteraction(std::unique_ptr<Interaction>(scripted));
    const QString& stop = args[2];
    int number = args[3].toInt();

    ConnectionParams p;
    p.path = args[1];
    Database db(p);
    db.open();
    const QTemporaryDir dir;
    const Settings settings(dir.filePath(u"korvel2.ini"_s));
    Intake intake(db, settings);

    const auto one = [&](const char* prefix) {
        IntakeOrder order;
        order.intakeDate = QDate(2026, 3, 5);
        order.model = u"модель %1"_s.arg(number);
        order.clientName = u"Клиент %1"_s.arg(number);
        order.diagnose = QString(200, u'ж');
        QString failure;
        try {
            scripted->messages.clear();
            if (intake.write(order, number).outcome != IntakeOutcome::Ok)
                failure = scripted->messages.isEmpty() ? u"refused"_s : scripted->messages.last().text;
        } catch (const Exception& e) {
            failure = e.message();
        }
        if (failure.isEmpty())
            std::printf("%ssaved %d\n", prefix, number);
        else
            std::printf("%sfailed %d: %s\n", prefix, number, failure.simplified().toUtf8().constData());
        std::fflush(stdout);
        ++number;
    };
    while (!QFileInfo::exists(stop)) {
        one("");
        QThread::msleep(2); // a desk writes now and then, not back to back
    }
    for (int i = 0; i < 3; ++i)
        one("after ");
    return 0;
}
