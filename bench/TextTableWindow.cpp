// The second yardstick of bench_start: a Qt Widgets program whose main window shows what
// any register's window must, a menu, a tool bar, a table of text and a status bar, with
// no data behind it. Unlike the empty window it pays for fonts and for painting text.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("База данных"));
    window.addToolBar(QStringLiteral("Работа"))->addAction(QStringLiteral("Новый"));
    constexpr int Rows = 40;
    constexpr int Columns = 5;
    auto* table = new QTableWidget(Rows, Columns, &window);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("Телевизор %1").arg(r * Columns + c)));
    window.setCentralWidget(table);
    window.statusBar()->showMessage(QStringLiteral("1 : %1").arg(Rows));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
