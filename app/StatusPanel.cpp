/*
 * Builds the row of filter labels, hint, progress bar, record position and clock, and shares out
 * its width as they change. A hint, a connection text or a resize leads to makeRoomForHint, which
 * decides anew what must give way; setProgress only settles whether the bar shows. Both rely on
 * m_hintWide and on whether the connection label is hidden. One timer keeps the clock going,
 * another takes a passing connection text away.
 */
#include "app/StatusPanel.h"

#include "app/ClockText.h"
#include "data/Addition.h"
#include "data/WindowRoutines.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
    w->setToolTipDuration(15000);
}

QToolButton* dropButton(const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setArrowType(Qt::DownArrow);
    b->setFixedSize(14, 14);
    return b;
}

} // namespace

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"statusPanel"_s);
    setFixedHeight(22);

    m_yearLabel = new QLabel(u"все года"_s, this);
    m_yearLabel->setObjectName(u"yearLabel"_s);
    m_yearButton = dropButton(u"yearButton"_s, this);
    m_monthLabel = new QLabel(u"все месяца"_s, this);
    m_monthLabel->setObjectName(u"monthLabel"_s);
    m_monthButton = dropButton(u"monthButton"_s, this);
    m_hintLabel = new QLabel(this);
    m_hintLabel->setObjectName(u"hintLabel"_s);
    m_hintLabel->setMinimumWidth(60);
    // Ignored keeps a long text from widening the window, so the layout won't make room for it by
    // itself; hintFits measures the text instead.
    m_hintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"progressBar"_s);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setFixedWidth(150);
    // The default format would write the percentage; an empty one leaves the bar without text
    // until a caption comes.
    m_progress->setFormat(QString());
    m_progress->setTextVisible(true);
    setHint(m_progress, u"Процесс выполнения операции"_s);
    m_recordLabel = new QLabel(u"< записи >"_s, this);
    m_recordLabel->setObjectName(u"recordLabel"_s);
    m_recordLabel->setAlignment(Qt::AlignCenter);
    m_recordLabel->setMinimumWidth(80);
    setHint(m_recordLabel, u"Текущая запись и их количество"_s);
    m_clockLabel = new QLabel(this);
    m_clockLabel->setObjectName(u"clockLabel"_s);
    m_clockLabel->setAlignment(Qt::AlignCenter);
    m_clockLabel->setMinimumWidth(110);
    setHint(m_clockLabel, u"Системные дата и время"_s);
    m_connectionLabel = new QLabel(this);
    m_connectionLabel->setObjectName(u"connectionLabel"_s);
    // Hidden explicitly, or it would appear together with the panel; showProgressBar also reads
    // this state.
    m_connectionLabel->hide();
    m_connectionShown = new QTimer(this);
    m_connectionShown->setSingleShot(true);
    m_connectionShown->setInterval(PassingTextMs);
    connect(m_connectionShown, &QTimer::timeout, this, [this] { showConnection(QString()); });

    m_yearMenu = new QMenu(this);
    m_yearMenu->setObjectName(u"yearPopup"_s);
    m_monthMenu = new QMenu(this);
    m_monthMenu->setObjectName(u"monthPopup"_s);
    // Both menus drop where the mouse is, as the buttons are tiny.
    connect(m_yearButton, &QToolButton::clicked, this, [this] { m_yearMenu->popup(QCursor::pos()); });
    connect(m_monthButton, &QToolButton::clicked, this, [this] { m_monthMenu->popup(QCursor::pos()); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(4);
    layout->addWidget(m_yearLabel);
    layout->addWidget(m_yearButton);
    layout->addSpacing(6);
    layout->addWidget(m_monthLabel);
    layout->addWidget(m_monthButton);
    layout->addSpacing(6);
    // The hint and the connection text have the same stretch, but showConnection shows one at a
    // time, so the visible one gets the spare width.
    layout->addWidget(m_hintLabel, 1);
    layout->addWidget(m_connectionLabel, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_recordLabel);
    layout->addWidget(m_clockLabel);

    m_clock = new QTimer(this);
    m_clock->setObjectName(u"clockTimer"_s);
    m_clock->setInterval(500);
    connect(m_clock, &QTimer::timeout, this, &StatusPanel::updateClock);
    m_clock->start();
    updateClock();
}

void StatusPanel::setProgress(int percent, const QString& caption)
{
    // Values out of range are clamped: 120 counts as 100 and so is treated as the end.
    const int value = qBound(0, percent, 100);
    m_progress->setValue(value);
    showProgressBar();
    // An empty caption leaves the previous one on the bar.
    if (!caption.isEmpty() && caption != m_progress->format())
        m_progress->setFormat(caption);
    // Long operations run in this thread, so the bar is drawn at once rather than when the
    // events come round; but no more often than the eye follows, or drawing it would cost
    // more than the operation. The start and the end are always shown.
    if (value == 0 || value == 100 || !m_lastDrawn.isValid() ||
        m_lastDrawn.elapsed() >= ProgressDrawInterval) {
        m_progress->repaint();
        // Restarted only here, so the interval counts from the last drawing, not the last call: of
        // calls 15 ms apart at middling percentages, those at 0 and 45 ms get here.
        m_lastDrawn.start();
    }
}

void StatusPanel::showProgressBar()
{
    // An idle bar gives its room to the connection's state, which is then all there is to say,
    // and to a long hint.
    m_progress->setVisible(m_progress->value() > 0 || (m_connectionLabel->isHidden() && !m_hintWide));
}

bool StatusPanel::hintFits() const
{
    // Widgets may just have been shown or hidden; without laying out now, the width measured would
    // be the one from before.
    layout()->activate();
    const QString text = m_hintLabel->text();
    return m_hintLabel->fontMetrics().horizontalAdvance(text) + 2 * m_hintLabel->margin() <=
           m_hintLabel->contentsRect().width();
}

void StatusPanel::makeRoomForHint()
{
    // Starts over with everything shown, so that a shorter hint or a wider window gives the room
    // back.
    m_hintWide = false;
    m_recordLabel->show();
    m_clockLabel->show();
    showProgressBar();
    if (!isVisible() || m_hintLabel->isHidden() || m_hintLabel->text().isEmpty() || hintFits())
        return;
    // First the idle bar gives way: if the hint has 150 pixels and needs 280, the bar's 150 and
    // its spacing of 4 make 304, and the record and clock stay. A bar with progress on it stays
    // visible, and the next step follows.
    m_hintWide = true;
    showProgressBar();
    if (hintFits())
        return;
    m_recordLabel->hide();
    m_clockLabel->hide();
    layout()->activate();
}

void StatusPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    makeRoomForHint();
}

bool StatusPanel::fitsStatusBar(const QString& hint)
{
    return !hint.contains(u'\r') && !hint.contains(u'\n');
}

void StatusPanel::showHint(const QString& hint)
{
    // A refused hint leaves the earlier one standing.
    if (!fitsStatusBar(hint))
        return;
    m_hintLabel->setText(hint);
    makeRoomForHint();
}

void StatusPanel::updateClock()
{
    m_clockLabel->setText(ClockText::text(QDateTime::currentDateTime()));
}

void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintGradient(painter, rect(), Qt::white, ColorFromWindows(15000804));
}

void StatusPanel::showConnection(const QString& text, bool lasting)
{
    m_connectionLabel->setText(text);
    m_connectionLabel->setToolTip(text);
    // The state of the connection matters more than a menu hint: it takes the hint's room.
    m_connectionLabel->setVisible(!text.isEmpty());
    m_hintLabel->setVisible(text.isEmpty());
    // Must follow both visibility changes, as it reads whether the hint and the connection label
    // are hidden.
    makeRoomForHint();
    // A lasting text must stop the timer, or one started for an earlier passing text would clear
    // it. Starting a running timer begins its time again: a text shown 10 seconds after another
    // goes away at 25 seconds, not 15.
    if (lasting || text.isEmpty())
        m_connectionShown->stop();
    else
        m_connectionShown->start();
}

} // namespace korvel
