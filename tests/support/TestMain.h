#pragma once

// KORVEL_TEST_MAIN(TestClass): a QtTest main for the program's tests. It pins the Russian
// locale (dates dd.MM.yyyy, decimal comma) and installs the scripted interaction, so no
// test opens a message box, a file dialog, a browser or a mail program.

#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

namespace korvel::test {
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
