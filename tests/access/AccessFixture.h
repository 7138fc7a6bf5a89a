#pragma once

// Helpers of the access tests: typing as a keyboard does (Cyrillic included), clicking a
// named button, and acting on the next modal dialog while a command waits in exec().

#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace korvel::test {

// The engine column of a data-driven test.
inline void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

// One key press per character, with the character as the key's text. QTest::keyClicks
// knows Latin-1 only, so it cannot type a Cyrillic login.
inline void typeKeys(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline bool clickButton(QWidget* window, const QString& name)
{
    auto* button = window->findChild<QPushButton*>(name);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

struct ModalSeen
{
    bool appeared = false;
    bool stop = false;
};

// Runs action on the next modal dialog once it is up; gives up after two seconds, so a
// dialog that never comes cannot leak into the next test. An action that leaves the dialog
// open must close it itself.
inline std::shared_ptr<ModalSeen> onNextModal(std::function<void(QWidget*)> action)
{
    auto seen = std::make_shared<ModalSeen>();
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [seen, tries, poll, action] {
        QWidget* dialog = seen->stop ? nullptr : QApplication::activeModalWidget();
        if (!dialog) {
            if (!seen->stop && ++*tries < 200)
                QTimer::singleShot(10, *poll);
            else
                *poll = nullptr;
            return;
        }
        seen->appeared = true;
        action(dialog);
        *poll = nullptr; // breaks the cycle
    };
    QTimer::singleShot(0, *poll);
    return seen;
}

} // namespace korvel::test
