#pragma once

// The window shown while the main window is being created, with one line telling what the
// program is busy with.

#include <QWidget>

class QLabel;

namespace korvel {

class Splash : public QWidget
{
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);

    // Shows the text at once, without waiting for the event loop.
    void setStatus(const QString& text);
    QString status() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_status;
};

} // namespace korvel
