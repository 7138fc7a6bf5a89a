#pragma once

// The main window's commands for the counter printers: a label for the current order (also
// from the grid's popup menu), its receipts on the roll, what the desk prints after an
// intake, and the settings page of the printers.

#include <QObject>

namespace korvel {

class CounterPrinting;
class MainWindow;

class CounterPrintCommands : public QObject
{
    Q_OBJECT

public:
    explicit CounterPrintCommands(MainWindow* window);

    // The order just taken in is the current one.
    void afterIntake();
    void label();
    void receipt(int tag);

private:
    template <typename Print> void withCurrentOrder(Print print);
    CounterPrinting printing() const;

    MainWindow* m_window;
};

} // namespace korvel
