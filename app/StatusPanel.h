#pragma once

// The main window's status bar: year and month filter labels with the buttons that drop
// their menus, the hint line, the progress bar, the record position and the clock.

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;

namespace korvel {

class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QLabel* yearLabel() const { return m_yearLabel; }
    QLabel* monthLabel() const { return m_monthLabel; }
    QLabel* hintLabel() const { return m_hintLabel; }
    QLabel* recordLabel() const { return m_recordLabel; }
    QLabel* clockLabel() const { return m_clockLabel; }
    // How the server connection stands, when there is something to tell.
    QLabel* connectionLabel() const { return m_connectionLabel; }
    QProgressBar* progressBar() const { return m_progress; }
    QToolButton* yearButton() const { return m_yearButton; }
    QToolButton* monthButton() const { return m_monthButton; }
    // Filled by the main table once the years of the register are known.
    QMenu* yearMenu() const { return m_yearMenu; }
    QMenu* monthMenu() const { return m_monthMenu; }

    // Progress of a long operation, 0..100; a non-empty caption is written on the bar. The bar
    // is redrawn at once, at most every ProgressDrawInterval ms, and always at 0 and 100.
    static constexpr int ProgressDrawInterval = 40;
    void setProgress(int percent, const QString& caption);
    // Shows a hint; hints of several lines (the grid's order hint) stay out of the bar. A hint
    // too long for its room takes that of the idle progress bar, then of the record position
    // and the clock, while it shows.
    void showHint(const QString& hint);
    static bool fitsStatusBar(const QString& hint);

    void updateClock();
    // Tells once how the server connection stands; a text that is not a warning goes away
    // after a while.
    void showConnection(const QString& text, bool lasting = false);
    static constexpr int PassingTextMs = 15000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showProgressBar();
    void makeRoomForHint();
    bool hintFits() const;
    bool m_hintWide = false; // the hint has the room of the idle bar, the record and the clock
    QLabel* m_yearLabel;
    QLabel* m_monthLabel;
    QLabel* m_hintLabel;
    QLabel* m_recordLabel;
    QLabel* m_clockLabel;
    QLabel* m_connectionLabel;
    QTimer* m_connectionShown;
    QProgressBar* m_progress;
    QToolButton* m_yearButton;
    QToolButton* m_monthButton;
    QMenu* m_yearMenu;
    QMenu* m_monthMenu;
    QTimer* m_clock;
    QElapsedTimer m_lastDrawn;
};

} // namespace korvel
