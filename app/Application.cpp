#include "app/Application.h"

#include "app/DeskLocale.h"
#include "app/ProgramStyle.h"

using namespace Qt::StringLiterals;

namespace korvel {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QString::fromUtf16(u"korvel2"));
    setApplicationVersion(u"2.07"_s);
    setStyle(new ProgramStyle);
    if (DeskLocale::loadQtTranslation(m_qtTexts))
        installTranslator(&m_qtTexts);
    DeskLocale::applyFormats(false); // until the settings are read
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

void Application::reportCurrentException()
{
    const std::exception_ptr error = std::current_exception();
    // The message box runs its own event loop; an error raised while it is up is logged
    // but not shown again on top of it.
    if (m_reporting > 0) {
        QStringList chain;
        QString message;
        ErrorLog::describe(error, chain, message);
        m_errorLog.append(chain, message);
        return;
    }
    ++m_reporting;
    try {
        m_errorLog.report(error);
    } catch (...) {
        // Not even the message could be shown: standard error is what is left.
        QStringList chain;
        QString message;
        ErrorLog::describe(error, chain, message);
        m_errorLog.toStandardError(chain, message);
    }
    --m_reporting;
}

} // namespace korvel
