#pragma once

// The modem listening for calls: caller ID on (AT+CLIP=1 for a GSM modem; a landline modem's
// "NMBR = ..." lines are read too) and each ringing call's number told once, however many
// RING lines it sends. The port is let go while something else needs it (pause) and taken
// back afterwards, so the SMS sender and the listener take turns instead of fighting.

#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;

namespace korvel {

class CallerIdListener : public QObject
{
    Q_OBJECT

public:
    explicit CallerIdListener(QString device, int speed = 115200, QObject* parent = nullptr);
    ~CallerIdListener() override;

    // False, with errorText(), when the port cannot be opened.
    bool start();
    void pause();
    bool resume() { return start(); }
    bool listening() const;
    QString errorText() const { return m_error; }

    // The number of a caller-ID line, or empty for any other line.
    static QString numberIn(const QByteArray& line);

signals:
    void ringing(const QString& number);

private:
    void readLines();

    QString m_device;
    int m_speed;
    QSerialPort* m_port = nullptr;
    QByteArray m_buffer;
    QString m_error;
    QString m_lastNumber;
    QTimer* m_callOver;
};

} // namespace korvel
