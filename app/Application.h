#pragma once

// The program's QApplication. Whatever a command lets escape ends here: it is written to
// errors.log and the user is told; the program goes on with the state the failed command
// left behind.

#include "app/ErrorLog.h"

#include <QApplication>
#include <QTranslator>

namespace korvel {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    static constexpr const char16_t* Title = u"Корвель v2.07";

    bool notify(QObject* receiver, QEvent* event) override;

    ErrorLog& errorLog() { return m_errorLog; }
    // Logs and reports the exception in flight (call from a catch block).
    void reportCurrentException();

    static Application* instance();

private:
    ErrorLog m_errorLog;
    QTranslator m_qtTexts;
    int m_reporting = 0;
};

} // namespace korvel
