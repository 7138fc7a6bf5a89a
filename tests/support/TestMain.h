#pragma once

// KORVEL_TEST_MAIN(TestClass): a QtTest main for the program's tests. It pins the Russian
// locale (dates dd.MM.yyyy, decimal comma) and installs the scripted interaction, so no
// test opens a message box, a file dialog, a browser or a mail program.

#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

namespace korvel::test {
// The C library's name of the desk's Russian locale (decimal comma).
#ifdef Q_OS_WIN
inline constexpr const char* RussianCLocale = "Russian_Russia.1251";
#else
inline constexpr const char* RussianCLocale = "ru_RU.UTF-8";
#endif

inline void prepareTestRun()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    setInteraction(std::make_unique<ScriptedInteraction>());
}
} // namespace korvel::test

#define KORVEL_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        korvel::test::prepareTestRun();                                                                      \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
