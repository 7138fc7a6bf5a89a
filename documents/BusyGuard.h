#pragma once

// The two things a long document operation tells the main window: how far it is, and that
// the window must not be used meanwhile. BusyGuard switches the window busy for its life
// and resets the progress display, so an error half way leaves neither a disabled window
// nor a half-full bar behind.

#include <QString>
#include <cmath>
#include <functional>

namespace korvel {

// percent 0..100 and the caption shown with it
using ProgressReport = std::function<void(int percent, const QString& caption)>;
// true: disable the window (and its grid); false: enable it again
using BusySwitch = std::function<void(bool busy)>;

// The progress of a run of steps, reported only when the rounded percentage moves: at most
// 101 reports however many steps, so redrawing the bar stays small beside the work.
class ProgressSteps
{
public:
    ProgressSteps(const ProgressReport& progress, int steps) : m_progress(progress), m_steps(steps) {}

    // Step k (0-based) is done. True when the percentage moved, which is also the moment to
    // let the window breathe.
    bool done(int k)
    {
        const int percent = m_steps > 0 ? int(std::lround((k + 1) * 100.0 / m_steps)) : 100;
        if (percent == m_last)
            return false;
        m_last = percent;
        if (m_progress)
            m_progress(percent, QStringLiteral(" "));
        return true;
    }

private:
    const ProgressReport& m_progress;
    int m_steps;
    int m_last = 0; // the bar starts empty
};

class BusyGuard
{
public:
    BusyGuard(const BusySwitch& busy, const ProgressReport& progress) : m_busy(busy), m_progress(progress)
    {
        if (m_busy)
            m_busy(true);
    }
    ~BusyGuard()
    {
        if (m_progress)
            m_progress(0, QStringLiteral(" "));
        if (m_busy)
            m_busy(false);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    const BusySwitch& m_busy;
    const ProgressReport& m_progress;
};

} // namespace korvel
