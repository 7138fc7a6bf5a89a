#pragma once

// A small register for the intake and properties tests: two masters, two categories with
// firms, two device types with one price, a handful of clients, and helpers to add orders
// and to read rows back.

#include "data/Database.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QWidget>

namespace korvel::test {

struct IntakeFixture
{
    explicit IntakeFixture(const QString& engine = QStringLiteral("sqlite"), bool withBooks = true)
        : t(engine), settings(t.dir().filePath(QStringLiteral("korvel2.ini")))
    {
        scripted().clear();
        if (!withBooks)
            return;
        Database& db = t.db();
        sidorov = db.append(QStringLiteral("Users"), {QStringLiteral("Сидоров"), QStringLiteral("Петр"),
                                                      QStringLiteral("Ильич"), QString(), QString(), 1, 0.0});
        andreev =
            db.append(QStringLiteral("Users"), {QStringLiteral("Андреев"), QStringLiteral("Олег"),
                                                QStringLiteral("Борисович"), QString(), QString(), 1, 0.0});
        imported = db.append(QStringLiteral("Categories"), {QStringLiteral("Импорт")});
        const qint64 domestic = db.append(QStringLiteral("Categories"), {QStringLiteral("Отечественные")});
        sony = db.append(QStringLiteral("Firms"), {imported, QStringLiteral("Sony")});
        horizont = db.append(QStringLiteral("Firms"), {domestic, QStringLiteral("Горизонт")});
        orphanFirm = db.append(QStringLiteral("Firms"), {QVariant(), QStringLiteral("Akai")});
        tv = db.append(QStringLiteral("Types"), {QStringLiteral("Телевизор")});
        radio = db.append(QStringLiteral("Types"), {QStringLiteral("Магнитола")});
        db.append(QStringLiteral("Prices"), {tv, imported, 1500.5});

        ivanov = addClient(QStringLiteral("Иванов Иван"), QStringLiteral("ул.Ленина 5"),
                           QStringLiteral("21-21-21"), QStringLiteral("22-22-22"));
        ivanenko = addClient(QStringLiteral("Иваненко Петр"), QStringLiteral("ул.Ленинградская 3"),
                             QVariant(), QVariant());
        petrov = addClient(QStringLiteral("Петров Сергей"), QStringLiteral("г.Тверь, ул.Садовая"),
                           QStringLiteral("33-33-33"), QString());
    }

    qint64 addClient(const QString& name, const QVariant& address, const QVariant& home, const QVariant& work,
                     bool bad = false, bool good = false)
    {
        return t->append(QStringLiteral("Clients"), {name, address, home, work, bad, good});
    }

    // An order in the given status; DocNum may be null.
    qint64 addOrder(const QVariant& docNum, int status = 1, qint64 master = 0, qint64 client = 0)
    {
        return t->append(QStringLiteral("MainTable"),
                         {master, client, status, QDate(2024, 3, 1), tv, sony, QStringLiteral("M"), QString(),
                          QString(), QString(), false, false, false, docNum, QString()});
    }

    QSqlRecord row(const QString& table, qint64 id)
    {
        QSqlQuery q = t->query(QStringLiteral("SELECT * FROM %1 WHERE Id = %2").arg(table).arg(id));
        return q.next() ? q.record() : QSqlRecord();
    }

    int count(const QString& table)
    {
        return t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    TestDatabase t;
    Settings settings;
    qint64 sidorov = 0, andreev = 0;
    qint64 imported = 0, sony = 0, horizont = 0, orphanFirm = 0;
    qint64 tv = 0, radio = 0;
    qint64 ivanov = 0, ivanenko = 0, petrov = 0;
};

// Types text into a widget key by key, as a keyboard would; QTest's own key clicks know
// Latin-1 only.
inline void typeKeys(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A control of a window by its object name; a missing one ends the test run.
template <typename T = QWidget> T* child(QWidget* window, const QString& name)
{
    T* w = window->findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

inline QStringList items(QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// The last message shown, as "caption: text".
inline QString lastMessage()
{
    const auto& m = scripted().messages;
    return m.isEmpty() ? QString() : m.constLast().caption + QStringLiteral(": ") + m.constLast().text;
}

} // namespace korvel::test
