#pragma once

// The intake wizard's photo step: the device as it came in (scratches, a cracked screen,
// missing parts), taken while the client is at the desk. Nothing is required here; the
// photos wait in the strip until the order is written, and are written with it.

#include <QWidget>

namespace korvel {

class Database;
class PhotoStrip;
class Settings;

class IntakePhotosPage : public QWidget
{
    Q_OBJECT

public:
    IntakePhotosPage(Database& db, const Settings& settings, QWidget* parent = nullptr);

    static QString comment(int step, int steps);
    PhotoStrip* strip() const { return m_strip; }
    // What takes the focus when the step is shown.
    QWidget* focusWidget() const;
    bool anyTaken() const;
    // Writes the photos for the order just made (inside its transaction).
    void writeFor(qint64 order);

private:
    PhotoStrip* m_strip;
};

} // namespace korvel
