#include "app/DeskLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace korvel::DeskLocale {

bool loadQtTranslation(QTranslator& translator)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // A copy of the program that carries its own Qt (as on Windows) carries its texts beside it.
    const QString folders[] = {QCoreApplication::applicationDirPath() + u"/translations"_s,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders)
        if (translator.load(russian, u"qtbase"_s, u"_"_s, folder))
            return true;
    return false;
}

void applyFormats(bool systemFormats)
{
    QLocale::setDefault(systemFormats ? QLocale::system() : QLocale(QLocale::Russian, QLocale::Russia));
}

} // namespace korvel::DeskLocale
