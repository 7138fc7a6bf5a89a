#pragma once

// Bytes handed to a printer that takes them raw: a device file (/dev/usb/lp0, a serial port)
// or a socket on the network (port 9100). Each call ends within its timeout however the
// printer behaves (off, out of paper, unplugged, gone in the middle of a job) and returns an
// empty text on success, else a message for the desk saying what happened. The calls block:
// the program makes them off the window's thread.

#include <QByteArray>
#include <QString>
#include <functional>

namespace korvel {

// Asked of a printer before the job: the bytes of its status query, how long an answer is
// waited for, and what the answer means (empty: ready). A printer that does not answer
// in time is sent the job anyway: many do not answer at all.
struct PrinterStatusCheck
{
    QByteArray query;
    int answerBytes = 0;
    int waitMs = 400;
    std::function<QString(const QByteArray& answer)> problem;
};

class PrinterTransport
{
public:
    static constexpr int DefaultTimeoutMs = 5000;
    // How long a network printer is given to close its end after the last byte.
    static constexpr int CloseWaitMs = 2000;

    static QString sendToDevice(const QString& path, const QByteArray& bytes,
                                int timeoutMs = DefaultTimeoutMs);
    static QString sendToSocket(const QString& host, int port, const QByteArray& bytes,
                                int timeoutMs = DefaultTimeoutMs, const PrinterStatusCheck& check = {});
    // Whether this build can reach a printer on the network.
    static bool hasSockets();
};

} // namespace korvel
