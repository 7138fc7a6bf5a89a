#pragma once

// Driving real windows from a test: typing as a keyboard does (QTest's key clicks know
// Latin-1 only, so they cannot type Cyrillic), clicking a named button, and acting on the
// next modal dialog while a command waits in exec().

#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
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

// Makes the window the active one as a window manager would; offscreen there is none.
// (Qt 6.5 calls this deprecated in favour of activateWindow(), which offscreen does not do.)
inline void makeActive(QWidget* window)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

// One key press per character, with the character as the key's text.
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

// What a modal dialog showed before the test acted on it.
struct ModalSeen
{
    bool appeared = false;
    bool stop = false; // set to call off the wait
    QString title;
    QString label;   // the name-entry dialog's label
    QString initial; // the name-entry dialog's field
};

// Runs action on the next modal dialog once it is up; gives up after two seconds, so a
// dialog that never comes cannot leak into the next test. An action that leaves the dialog
// open must close it itself. The polling timer belongs to the application, so one still
// waiting when the tests end is freed with it.
inline std::shared_ptr<ModalSeen> onNextModal(std::function<void(QWidget*)> action)
{
    auto seen = std::make_shared<ModalSeen>();
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, action, tries = 0]() mutable {
        timer->setInterval(10);
        QWidget* dialog = seen->stop ? nullptr : QApplication::activeModalWidget();
        if (!dialog) {
            if (seen->stop || ++tries >= 200) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        // The action may outlive this call's captures (a nested loop may delete the timer).
        const auto act = action;
        const auto found = seen;
        timer->stop();
        timer->deleteLater();
        found->appeared = true;
        found->title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QWidget*>(QStringLiteral("nameLabel")))
            found->label = label->property("text").toString();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit")))
            found->initial = edit->text();
        act(dialog);
    });
    timer->start(0);
    return seen;
}

} // namespace korvel::test
