/*
 * Turns the command line into a StartOptions value and holds the usage text. parse goes through
 * the arguments once and returns at the first error, so error must be looked at before the other
 * fields, which then hold only what was read up to it. A path may come as the next argument or
 * after an equals sign.
 */
#include "app/StartOptions.h"

using namespace Qt::StringLiterals;

namespace korvel {

StartOptions StartOptions::parse(const QStringList& arguments)
{
    StartOptions o;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // An argument with a leading dash is not taken as a value: in "--create-database --home
        // DIR" createDatabase stays empty and --home is read in the next turn.
        const bool valueFollows = i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty() &&
                                  !arguments.at(i + 1).startsWith(u'-');
        if (a == u"--create-database") {
            o.create = true;
            if (valueFollows)
                o.createDatabase = arguments.at(++i);
        } else if (a == u"--home") {
            if (valueFollows)
                o.home = arguments.at(++i);
            else
                o.error = u"После %1 нужен путь"_s.arg(a);
        } else if (a == u"--demo") {
            o.demo = true;
        } else if (a == u"--help" || a == u"-h") {
            o.help = true;
        } else if (a.startsWith(u"--create-database=")) {
            o.create = true;
            // Takes everything after the first equals sign, so a path may contain more of them:
            // "--create-database=/a=b" gives "/a=b".
            o.createDatabase = a.section(u'=', 1);
        } else if (a.startsWith(u"--home=")) {
            o.home = a.section(u'=', 1);
        } else if (a.startsWith(u'-')) {
            o.error = u"Неизвестный параметр %1"_s.arg(a);
        }
        // Anything else is left to Qt (for instance -platform offscreen was taken already).
        if (!o.error.isEmpty())
            return o;
    }
    // Can be judged only after the loop, as --home may come after --create-database. The command
    // alone is an error; with either a file or a home folder it passes.
    if (o.create && o.createDatabase.isEmpty() && o.home.isEmpty())
        o.error = u"После --create-database нужен путь к файлу, или укажите папку программы: "
                  u"--home ПАПКА --create-database"_s;
    return o;
}

QString StartOptions::usage()
{
    return u"korvel2 [--home ПАПКА] [--demo]\n"
           u"    запуск программы; --home выбирает папку программы (korvel2.ini, korvel2.dat,\n"
           u"    errors.log, Documents), --demo открывает пример журнала\n"
           u"korvel2 --create-database ФАЙЛ\n"
           u"    создает новую пустую базу данных в файле\n"
           u"korvel2 --home ПАПКА --create-database\n"
           u"    создает базу данных, которую называет ПАПКА/korvel2.ini: на сервере PostgreSQL\n"
           u"    (Main/Engine=postgresql, раздел Server; база данных на сервере должна существовать\n"
           u"    и быть пустой; пароль из Main/DatabasePassword или KORVEL_DB_PASSWORD) или в файле\n"
           u"    (Main/BasePath, иначе ПАПКА/korvel2.dat)\n"
           u"korvel2 --help\n"
           u"    эта справка\n"_s;
}

} // namespace korvel
