#pragma once

// "Дозвон до абонента": the number to ring, "начать дозвон" to have the modem dial it and
// "положить трубку" to release the line once the handset is lifted.

#include <QDialog>

class QLineEdit;
class QSqlRecord;

namespace korvel {

class Database;
class Modem;
class Settings;

class ClientDial : public QDialog
{
    Q_OBJECT

public:
    ClientDial(const Settings& settings, const QString& number, Modem& modem, QWidget* parent = nullptr);

    // Shows the dialer modally with the number preset, on the program's shared modem.
    static void run(QWidget* parent, const Settings& settings, const QString& number = QString());
    // Rings the client of an order (its row of the main query): the home phone or the work
    // phone. Does nothing for an empty record (the main table has no rows).
    static void runForClient(QWidget* parent, const Database& db, const Settings& settings,
                             const QSqlRecord& order, bool home);

    void dial();
    void hangUp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Settings& m_settings;
    Modem& m_modem;
    QLineEdit* m_number;
};

} // namespace korvel
