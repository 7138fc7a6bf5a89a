/*
 * Moves every value of the settings window between the store and one plain struct. load() and
 * save() walk the same two field lists with opposite visitors, so a field named in a list is both
 * read and written under one key. The database location, the server text and the planned backup
 * day need a rule of their own and are handled between those walks. The helpers that build texts
 * and dates keep no state, and the colour table fixes the order shared by the tree and the colour
 * array.
 */
#include "settings/editors/ConfigValues.h"

#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

constexpr const char16_t* MainColors = u"Основные цвета";
constexpr const char16_t* Warnings = u"Предупреждения";

} // namespace

const std::array<ColorRow, 8>& colorRows()
{
    // Built on the first call and shared by reference from then on. A row's position is its
    // identity: colors[i] belongs to rows[i], so a reordering or insertion here must keep both
    // arrays the same length and order.
    static const std::array<ColorRow, 8> rows{{
        {MainColors, u"Фон в таблице", keys::BackgroundColor},
        {MainColors, u"Фон выделенной строки", keys::SelectedBackColor},
        {MainColors, u"Шрифт выделенной строки", keys::SelectedFontColor},
        {MainColors, u"Строка ввода", keys::EditBoxColor},
        {Warnings, u"Нераспределенный аппарат", keys::Attention1Color},
        {Warnings, u"Срочный ремонт", keys::Attention2Color},
        {Warnings, u"Очень долго не забирают из ремонта", keys::Attention3Color},
        {Warnings, u"Аппарат возвращен по гарантии", keys::Attention4Color},
    }};
    return rows;
}

QString ConfigValues::defaultBasePath(const Settings& settings)
{
    // completeBaseName() cuts at the last dot: "shop.main.ini" gives "shop.main.dat" in the folder
    // of the settings file.
    const QFileInfo ini(settings.path());
    return ini.dir().filePath(ini.completeBaseName() + u".dat"_s);
}

QString ConfigValues::serverText(const Settings& settings)
{
    // As the start reads it: Main/Engine "postgresql" (or "postgres") is a shared server.
    const QString engine = settings.get(keys::Engine).trimmed().toLower();
    // The empty result doubles as the mark of a register file; save() tests it before it writes
    // the location.
    if (engine != u"postgresql" && engine != u"postgres")
        return {};
    // The arg() overload with several arguments fills all places in one pass, so a "%1" inside a
    // host or database name is not expanded again.
    return u"сервер PostgreSQL %1, порт %2, база данных \"%3\", пользователь \"%4\""_s.arg(
        settings.get(keys::ServerHost), QString::number(settings.get(keys::ServerPort)),
        settings.get(keys::ServerDatabase), settings.get(keys::ServerUser));
}

QDate ConfigValues::plannedBackup(int automateType, const QDate& today)
{
    switch (automateType) {
    case Daily:
        return today.addDays(1);
    case Weekly:
        return today.addDays(7);
    // addMonths() falls back to the last day of a shorter month: from 31 January the plan is 28 or
    // 29 February.
    case Monthly:
        return today.addMonths(1);
    default:
        return {};
    }
}

QString ConfigValues::trashText(int position)
{
    if (position <= 0)
        return u"удалять все"_s;
    // The end positions are words, not numbers: 0 deletes everything, 1 to 50 show as a count, and
    // 51 keeps everything.
    if (position >= 51)
        return u"хранить все удаленные"_s;
    return QString::number(position) + u" записи(ей)"_s;
}

namespace {

// The plain fields with their keys, in the order "ОК" writes them: those before the planned
// backup day and those after it. BasePath (whose default depends on the file's place) and
// NextDate (written only on a rule) are handled around these lists.
template <typename Values, typename Visit> void fieldsBeforePlan(Values& v, Visit&& visit)
{
    // Values is const when saving and plain when loading, which lets one list serve both
    // directions.
    visit(keys::MoneyValue, v.moneyValue);
    visit(keys::CompressBaseShown, v.compressBase);
    visit(keys::MinimizeToTray, v.minimizeToTray);
    visit(keys::AutoFilterApply, v.autoFilterApply);
    visit(keys::LongColor, v.longColor);
    visit(keys::OutputKeepDays, v.outputKeepDays);
    visit(keys::DocumentOutput, v.documentOutput);
    visit(keys::BackupDir, v.backupDir);
    visit(keys::BackupAuto, v.backupAuto);
    visit(keys::AutomateType, v.automateType);
}

template <typename Values, typename Visit> void fieldsAfterPlan(Values& v, Visit&& visit)
{
    visit(keys::InSilent, v.inSilent);
    visit(keys::TrashHowMuch, v.trashHowMuch);
    visit(keys::TrashAutoEmpty, v.trashAutoEmpty);
    visit(keys::ComPortShown, v.comPort);
    visit(keys::ToneDialing, v.toneDialing);
    // The colours pair up by index, so the loop relies on both arrays having the same size.
    for (std::size_t i = 0; i < colorRows().size(); ++i)
        visit(colorRows()[i].key, v.colors[i]);
    visit(keys::OrgName, v.orgName);
    visit(keys::OrgAddress, v.orgAddress);
    visit(keys::OrgPhone, v.orgPhone);
    visit(keys::OrgFax, v.orgFax);
    visit(keys::OrgEMail, v.orgEMail);
    visit(keys::OrgDirector, v.orgDirector);
    visit(keys::OrgAccounter, v.orgAccounter);
}

} // namespace

ConfigValues ConfigValues::load(const Settings& settings)
{
    ConfigValues v;
    const auto read = [&settings](const auto& key, auto& field) { field = settings.get(key); };
    v.basePath = settings.readString(QString::fromUtf16(keys::BasePath.section),
                                     QString::fromUtf16(keys::BasePath.key), defaultBasePath(settings));
    v.server = serverText(settings);
    fieldsBeforePlan(v, read);
    fieldsAfterPlan(v, read);
    // Any other number leaves the first choice, as the window starts with it.
    if (v.automateType < Daily || v.automateType > AtExit)
        v.automateType = Daily;
    // Runs after the schedule has been put in range: a stored 7 has become Daily, so the plan is
    // tomorrow. With Auto off the day stays null.
    if (v.backupAuto)
        v.plannedDate = plannedBackup(v.automateType, QDate::currentDate());
    return v;
}

void ConfigValues::save(Settings& settings) const
{
    const auto write = [&settings](const auto& key, const auto& field) { settings.set(key, field); };
    // With a server in use the stored file location is left as it was.
    if (server.isEmpty())
        settings.set(keys::BasePath, basePath);
    fieldsBeforePlan(*this, write);
    // When one of these conditions fails, a NextDate already in the store keeps its value.
    if (backupAuto && automateType != AtExit && plannedDate.isValid())
        settings.set(keys::NextDate, plannedDate);
    fieldsAfterPlan(*this, write);
}

} // namespace korvel
