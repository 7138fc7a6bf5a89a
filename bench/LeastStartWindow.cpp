// The third yardstick of bench_start: the least a register's start can do and still show
// what ours shows. It paints a splash with text in the sizes ours uses, opens the register
// given as its argument and shows the newest orders in a table under a menu and a tool bar.
// It has no features behind it, so no start of ours can be quicker.

#include "YardstickWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class Splash : public QWidget
{
public:
    Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    {
        setFixedSize(473, 243);
        auto* version = new QLabel(QStringLiteral("версия"), this);
        version->setGeometry(300, 150, 160, 20);
        auto* status = new QLabel(QStringLiteral("..::  подключение к базе данных  ::.."), this);
        QFont bold = status->font();
        bold.setBold(true);
        status->setFont(bold);
        status->setGeometry(10, 205, 453, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(67, 84, 112));
        gradient.setColorAt(1, QColor(200, 210, 225));
        painter.fillRect(rect(), gradient);
        QFont title = font();
        title.setPixelSize(56);
        title.setBold(true);
        painter.setFont(title);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 40, width(), 80), Qt::AlignCenter, QStringLiteral("Реестр"));
        QFont sub = font();
        sub.setPixelSize(15);
        painter.setFont(sub);
        painter.drawText(QRect(0, 115, width(), 30), Qt::AlignCenter, QStringLiteral("учет аппаратов"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Splash splash;
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents();

    QMainWindow window;
    constexpr int Rows = 40;
    constexpr int Columns = 5;
    QTableWidget* table = dressAsRegister(window, Rows, Columns);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(app.arguments().value(1));
    if (!db.open())
        return 1;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT Id, GetDate, Model, ClientId, MasterId FROM MainTable "
                                   "ORDER BY Id DESC LIMIT %1")
                        .arg(Rows)))
        return 1;
    for (int r = 0; r < Rows && query.next(); ++r)
        for (int c = 0; c < Columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(query.value(c).toString()));
    splash.hide();
    window.show();
    return app.exec();
}
