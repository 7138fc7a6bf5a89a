// korvel_templatemaker FOLDER: writes the four document templates into FOLDER.

#include "documents/templatemaker/TemplateMaker.h"

#include "core/Exception.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Rows are fitted to their texts with the fonts' metrics, which need a GUI application;
    // no window is shown, so no display is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList args = QGuiApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: korvel_templatemaker FOLDER\n";
        return 2;
    }
    try {
        korvel::TemplateMaker::makeAll(args.at(1));
    } catch (const korvel::Exception& e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}
