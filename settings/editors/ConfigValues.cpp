#include "settings/editors/ConfigValues.h"

#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The window shows 0 for a colour that is not set, whatever the readers elsewhere assume.
constexpr ColorKey shownAsZero(ColorKey k)
{
    return {k.section, k.key, 0};
}

constexpr const char16_t* MainColors = u"Основные цвета";
constexpr const char16_t* Warnings = u"Предупреждения";

} // namespace

const std::array<ColorRow, 8>& colorRows()
{
    static const std::array<ColorRow, 8> rows{{
        {MainColors, u"Фон в таблице", shownAsZero(keys::BackgroundColor)},
        {MainColors, u"Фон выделенной строки", shownAsZero(keys::SelectedBackColor)},
        {MainColors, u"Шрифт выделенной строки", shownAsZero(keys::SelectedFontColor)},
        {MainColors, u"Строка ввода", shownAsZero(keys::EditBoxColor)},
        {Warnings, u"Нераспределенный аппарат", shownAsZero(keys::Attention1Color)},
        {Warnings, u"Срочный ремонт", shownAsZero(keys::Attention2Color)},
        {Warnings, u"Очень долго не забирают из ремонта", shownAsZero(keys::Attention3Color)},
        {Warnings, u"Аппарат возвращен по гарантии", shownAsZero(keys::Attention4Color)},
    }};
    return rows;
}

QString ConfigValues::defaultBasePath(const Settings& settings)
{
    const QFileInfo ini(settings.path());
    return ini.dir().filePath(ini.completeBaseName() + u".dat"_s);
}

QDate ConfigValues::plannedBackup(int automateType, const QDate& today)
{
    switch (automateType) {
    case Daily:
        return today.addDays(1);
    case Weekly:
        return today.addDays(7);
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
    if (position >= 51)
        return u"хранить все удаленные"_s;
    return QString::number(position) + u" записи(ей)"_s;
}

ConfigValues ConfigValues::load(const Settings& settings)
{
    ConfigValues v;
    v.basePath = settings.readString(QString::fromUtf16(keys::BasePath.section),
                                     QString::fromUtf16(keys::BasePath.key), defaultBasePath(settings));
    v.moneyValue = settings.get(keys::MoneyValue);
    v.autoFilterApply = settings.get(keys::AutoFilterApply);
    v.compressBase = settings.get(keys::CompressBaseShown);
    v.minimizeToTray = settings.get(keys::MinimizeToTray);
    v.longColor = settings.get(keys::LongColor);

    v.backupDir = settings.get(keys::BackupDir);
    v.backupAuto = settings.get(keys::BackupAuto);
    const int type = settings.get(keys::AutomateType);
    // Any other number leaves the first choice, as the window starts with it.
    v.automateType = type >= Daily && type <= AtExit ? type : Daily;
    if (v.backupAuto)
        v.plannedDate = plannedBackup(v.automateType, QDate::currentDate());
    v.inSilent = settings.get(keys::InSilent);

    v.trashHowMuch = settings.get(keys::TrashHowMuch);
    v.trashAutoEmpty = settings.get(keys::TrashAutoEmpty);

    v.comPort = settings.get(keys::ComPortShown);
    v.toneDialing = settings.get(keys::ToneDialing);

    for (std::size_t i = 0; i < colorRows().size(); ++i)
        v.colors[i] = settings.get(colorRows()[i].key);

    v.orgName = settings.get(keys::OrgName);
    v.orgAddress = settings.get(keys::OrgAddress);
    v.orgPhone = settings.get(keys::OrgPhone);
    v.orgFax = settings.get(keys::OrgFax);
    v.orgEMail = settings.get(keys::OrgEMail);
    v.orgDirector = settings.get(keys::OrgDirector);
    v.orgAccounter = settings.get(keys::OrgAccounter);
    return v;
}

void ConfigValues::save(Settings& settings) const
{
    settings.set(keys::BasePath, basePath);
    settings.set(keys::MoneyValue, moneyValue);
    settings.set(keys::CompressBaseShown, compressBase);
    settings.set(keys::MinimizeToTray, minimizeToTray);
    settings.set(keys::AutoFilterApply, autoFilterApply);
    settings.set(keys::LongColor, longColor);

    settings.set(keys::BackupDir, backupDir);
    settings.set(keys::BackupAuto, backupAuto);
    settings.set(keys::AutomateType, automateType);
    if (backupAuto && automateType != AtExit && plannedDate.isValid())
        settings.set(keys::NextDate, plannedDate);
    settings.set(keys::InSilent, inSilent);

    settings.set(keys::TrashHowMuch, trashHowMuch);
    settings.set(keys::TrashAutoEmpty, trashAutoEmpty);

    settings.set(keys::ComPortShown, comPort);
    settings.set(keys::ToneDialing, toneDialing);

    for (std::size_t i = 0; i < colorRows().size(); ++i)
        settings.set(colorRows()[i].key, colors[i]);

    settings.set(keys::OrgName, orgName);
    settings.set(keys::OrgAddress, orgAddress);
    settings.set(keys::OrgPhone, orgPhone);
    settings.set(keys::OrgFax, orgFax);
    settings.set(keys::OrgEMail, orgEMail);
    settings.set(keys::OrgDirector, orgDirector);
    settings.set(keys::OrgAccounter, orgAccounter);
}

} // namespace korvel
