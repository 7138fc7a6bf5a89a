#pragma once

// The two things a long document operation tells the main window: how far it is, and that
// the window must not be used meanwhile. BusyGuard switches the window busy for its life
// and resets the progress display, so an error half way leaves neither a disabled window
// nor a half-full bar behind.

#include <QString>
#include <functional>

namespace korvel {

// percent 0..100 and the caption shown with it
using ProgressReport = std::function<void(int percent, const QString& caption)>;
// true: disable the window (and its grid); false: enable it again
using BusySwitch = std::function<void(bool busy)>;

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
