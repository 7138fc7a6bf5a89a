#include "app/StartOptions.h"

using namespace Qt::StringLiterals;

namespace korvel {

StartOptions StartOptions::parse(const QStringList& arguments)
{
    StartOptions o;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        auto value = [&](QString& target) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                o.error = u"После %1 нужен путь"_s.arg(a);
                return;
            }
            target = arguments.at(++i);
        };
        if (a == u"--create-database")
            value(o.createDatabase);
        else if (a == u"--home")
            value(o.home);
        else if (a == u"--demo")
            o.demo = true;
        else if (a.startsWith(u"--create-database="))
            o.createDatabase = a.section(u'=', 1);
        else if (a.startsWith(u"--home="))
            o.home = a.section(u'=', 1);
        else if (a.startsWith(u'-'))
            o.error = u"Неизвестный параметр %1"_s.arg(a);
        // Anything else is left to Qt (for instance -platform offscreen was taken already).
        if (!o.error.isEmpty())
            break;
    }
    return o;
}

QString StartOptions::usage()
{
    return u"korvel2 [--home ПАПКА] [--demo]\n"
           u"korvel2 --create-database ФАЙЛ\n"_s;
}

} // namespace korvel
