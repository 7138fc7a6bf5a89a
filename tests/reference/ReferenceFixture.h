#pragma once

// Helpers of the reference-book tests: orders that use a firm, type, client or master, and
// a driver for the modal dialogs (the name-entry dialog, the client and staff editors) that
// a command opens while the test waits in it.

#include "data/Database.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>

namespace korvel::test {

// An order naming the given rows: Order().firm(id).status(4).inBin()
struct Order
{
    qint64 masterId = 0;
    qint64 clientId = 0;
    qint64 typeId = 0;
    qint64 firmId = 0;
    int statusCode = 1;
    bool erased = false;

    Order& master(qint64 id)
    {
        masterId = id;
        return *this;
    }
    Order& client(qint64 id)
    {
        clientId = id;
        return *this;
    }
    Order& type(qint64 id)
    {
        typeId = id;
        return *this;
    }
    Order& firm(qint64 id)
    {
        firmId = id;
        return *this;
    }
    Order& status(int code)
    {
        statusCode = code;
        return *this;
    }
    Order& inBin()
    {
        erased = true;
        return *this;
    }
};

inline qint64 addOrder(Database& db, const Order& o)
{
    static int docNum = 100;
    return db.append(QStringLiteral("MainTable"),
                     {o.masterId, o.clientId, o.statusCode, QDate(2024, 3, 1), o.typeId, o.firmId,
                      QStringLiteral("Model"), QString(), QString(), QString(), false, false, o.erased,
                      ++docNum, QString()});
}

// Guards a command that must open no dialog: a dialog that comes anyway is cancelled and
// recorded, so the test fails instead of hanging.
class NoModalGuard
{
public:
    NoModalGuard() : m_seen(onNextModal([](QWidget* dialog) { dialog->close(); })) {}
    ~NoModalGuard() { m_seen->stop = true; }
    bool sawDialog() const { return m_seen->appeared; }

private:
    std::shared_ptr<ModalSeen> m_seen;
};

// Types text character by character, as a keyboard would (QTest's key clicks know Latin-1 only).
inline void typeText(QLineEdit* edit, const QString& text)
{
    for (QChar c : text)
        edit->insert(QString(c));
}

// Types text into the name-entry dialog and confirms it.
inline std::shared_ptr<ModalSeen> answerName(const QString& text)
{
    return onNextModal([text](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        edit->clear();
        typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // A refused empty field keeps the dialog open: cancel it so the test goes on.
        if (dialog->isVisible())
            clickButton(dialog, QStringLiteral("cancelButton"));
    });
}

inline std::shared_ptr<ModalSeen> cancelModal()
{
    return onNextModal([](QWidget* dialog) { clickButton(dialog, QStringLiteral("cancelButton")); });
}

inline void click(QWidget* window, const QString& button)
{
    auto* b = window->findChild<QPushButton*>(button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

inline void trigger(QWidget* window, const QString& action)
{
    auto* a = window->findChild<QAction*>(action);
    QVERIFY2(a, qPrintable(action));
    a->trigger();
}

// The open in-place editor of a tree, if any.
inline QLineEdit* nameEditor(QTreeWidget* tree)
{
    const QList<QLineEdit*> editors = tree->findChildren<QLineEdit*>(QStringLiteral("nameEditor"));
    for (QLineEdit* e : editors)
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into the open in-place editor and presses Return: the editor's text afterwards, or
// nothing when it closed.
inline std::optional<QString> typeIntoEditor(QTreeWidget* tree, const QString& text)
{
    QLineEdit* editor = nameEditor(tree);
    if (!editor)
        return QStringLiteral("<no editor>");
    editor->clear();
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QPointer<QLineEdit> guard(editor);
    QApplication::processEvents();
    if (guard && guard->isVisible())
        return guard->text();
    return std::nullopt;
}

} // namespace korvel::test
