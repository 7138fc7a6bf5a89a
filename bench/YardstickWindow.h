#pragma once

// What the yardsticks of bench_start show as any register's window does: a menu, a tool bar,
// a table and a status bar, in one size. Shared so that they differ only in what they add.

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

inline QTableWidget* dressAsRegister(QMainWindow& window, int rows, int columns)
{
    window.menuBar()->addMenu(QStringLiteral("База данных"));
    window.addToolBar(QStringLiteral("Работа"))->addAction(QStringLiteral("Новый"));
    auto* table = new QTableWidget(rows, columns, &window);
    window.setCentralWidget(table);
    window.statusBar()->showMessage(QStringLiteral("1 : %1").arg(rows));
    window.resize(1000, 700);
    return table;
}
