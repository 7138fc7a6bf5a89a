#pragma once

// A label that acts as a link: it underlines while the mouse is over it and reports a
// left-button click.

#include <QLabel>

namespace korvel {

class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    LinkLabel(const QString& name, const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderlined(bool on);
};

} // namespace korvel
