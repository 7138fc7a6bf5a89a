// The second yardstick of bench_start: a Qt Widgets program whose main window shows what
// any register's window must, a menu, a tool bar, a table of text and a status bar, with
// no data behind it. Unlike the empty window it pays for fonts and for painting text.

#include "YardstickWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    constexpr int Rows = 40;
    constexpr int Columns = 5;
    QTableWidget* table = dressAsRegister(window, Rows, Columns);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("Телевизор %1").arg(r * Columns + c)));
    window.show();
    return app.exec();
}
