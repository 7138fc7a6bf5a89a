#pragma once

// Every value the settings window edits, read from the store in one go and written back in
// one go, in the order the window confirms them. The window only moves these values to and
// from its controls.

#include "settings/SettingsKeys.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace korvel {

class Settings;

// One row of the colour tree: its group, its caption and the key it edits.
struct ColorRow
{
    const char16_t* group;
    const char16_t* caption;
    ColorKey key;
};

// The colour rows in tree order.
const std::array<ColorRow, 8>& colorRows();

struct ConfigValues
{
    enum Schedule
    {
        Daily = 1,
        Weekly = 2,
        Monthly = 3,
        AtExit = 4,
    };

    QString basePath;
    // On a desk whose register is on a server, where that is; empty on a register file. The
    // file location is then neither shown nor written.
    QString server;
    QString moneyValue;
    bool autoFilterApply = true;
    bool compressBase = true;
    bool minimizeToTray = true;
    bool longColor = false;
    int outputKeepDays = 30; // 0 keeps generated documents
    int documentOutput = 0;  // see keys::DocumentOutput

    QString backupDir;
    bool backupAuto = false;
    int automateType = Daily; // 0 when no schedule is chosen
    // The planned day shown to the user; stored only while Auto is on and the schedule is
    // not "at exit".
    QDate plannedDate;
    bool inSilent = true;

    int trashHowMuch = 15;
    bool trashAutoEmpty = false;

    int comPort = 4; // 1 for COM1 .. 4 for COM4
    bool toneDialing = false;

    std::array<int, 8> colors{}; // in the order of colorRows()

    QString orgName;
    QString orgAddress;
    QString orgPhone;
    QString orgFax;
    QString orgEMail;
    QString orgDirector;
    QString orgAccounter;

    static ConfigValues load(const Settings& settings);
    void save(Settings& settings) const;

    // The program's own file name with ".dat" in place of its extension.
    static QString defaultBasePath(const Settings& settings);
    // The server the settings name, in words; empty when they name a register file.
    static QString serverText(const Settings& settings);
    // The next backup day for a schedule started today; invalid for "at exit" and unknown ones.
    static QDate plannedBackup(int automateType, const QDate& today);
    // The text below the recycle-bin scale.
    static QString trashText(int position);
};

} // namespace korvel
