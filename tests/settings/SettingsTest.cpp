/*
 * Checks how Settings reads and writes an INI file, from missing files and untidy spelling to
 * dates and failed writes. Most tests prepare a file in a temporary directory, read it through
 * typed keys, and compare with the expected value or default. The raw calls readString, readInt
 * and writeString go around the typed keys, to see the text as stored or to plant text a key would
 * not write. Some tests also open a second Settings, or the file itself, to prove that a value
 * reached the disk.
 */
#include "settings/Settings.h"
#include "core/Exception.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;

class SettingsTest : public QObject
{
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        // Opened without QIODevice::Text, so the \r\n in the test data is written as it stands on
        // every platform. The file is flushed and closed when f goes out of scope, before Settings
        // reads it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void missingFileGivesDefaultsAndFirstWriteCreatesIt()
    {
        QTemporaryDir dir;
        Settings s(dir.filePath(u"korvel2.ini"_s));
        QCOMPARE(s.get(keys::MoneyValue), u"руб."_s);
        QCOMPARE(s.get(keys::TrashHowMuch), 15);
        QCOMPARE(s.get(keys::MinimizeToTray), true);
        QCOMPARE(s.get(keys::CompressBaseAtExit), false);
        QCOMPARE(s.get(keys::CompressBaseShown), true);
        QCOMPARE(s.get(keys::NextDate), QDate::currentDate());
        QCOMPARE(s.get(keys::DatabasePassword), u"2840062"_s);
        // Reading defaults must not create the file; only the set below may do that.
        QVERIFY(!QFile::exists(s.path()));

        s.set(keys::MoneyValue, u"грн."_s);
        QVERIFY(QFile::exists(s.path()));
        // A fresh Settings on the same path has nothing in memory from s, so the value must come
        // from the file.
        QCOMPARE(Settings(s.path()).get(keys::MoneyValue), u"грн."_s);
    }

    void namesMatchInAnyLetterCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"k.ini"_s);
        writeFile(path, "[COLORS]\r\nBackGround=255\r\n[main]\r\nlongcolor=1\r\n");
        Settings s(path);
        QCOMPARE(s.get(keys::BackgroundColor), 255);
        QCOMPARE(s.get(keys::LongColor), true);
        // A write to the same key in other spelling replaces the line instead of adding one.
        s.set(keys::BackgroundColor, 65280);
        // A third spelling of the key finds the new value, so raw reads ignore case just as typed
        // keys do.
        QCOMPARE(s.readInt(u"colors"_s, u"BACKGROUND"_s, 0), 65280);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The search text drops the first letter, so a second line spelled backGround= would be
        // counted as well.
        QCOMPARE(f.readAll().count("ackGround="), 1);
    }

    void blanksAroundNamesAndValuesAreLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"k.ini"_s);
        // Blanks stand here in each place they may occur: around a key, around a value, inside the
        // section brackets, and as a lone tab that makes up a whole value.
        writeFile(
            path,
            "[Main]\r\nBasePath = /srv/korvel2.dat \r\nMoneyValue =\t\r\n[ Trash ]\r\nHowMuch = 20\r\n");
        Settings s(path);
        QCOMPARE(s.get(keys::BasePath), u"/srv/korvel2.dat"_s);
        QCOMPARE(s.get(keys::MoneyValue), QString()); // present but empty, not the default
        QCOMPARE(s.get(keys::TrashHowMuch), 20);
        s.set(keys::BasePath, u"/srv/other.dat"_s);
        QCOMPARE(s.get(keys::BasePath), u"/srv/other.dat"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The stored name is followed by a blank. If the write failed to match it, a second
        // BasePath line would be added and the count would be 2.
        QCOMPARE(f.readAll().count("BasePath"), 1);
    }

    void wrongTypeReadsAsDefault_data()
    {
        // Each line value holds two INI lines, which the test puts under [Trash]. One key is a
        // number and the other a flag, so both conversions are checked on the same kind of input.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("howMuch");
        QTest::addColumn<bool>("autoEmpty");
        QTest::newRow("numbers") << QByteArray("HowMuch=7\r\nAutoEmpty=0") << 7 << false;
        // Text that is not a number gives 15, the same default a missing file gives, and the flag
        // reads as false.
        QTest::newRow("text") << QByteArray("HowMuch=много\r\nAutoEmpty=да") << 15 << false;
        // The flag is true for 5, not just for 1, and blanks around the 3 do not stop it from
        // being read as a number.
        QTest::newRow("other integer is true") << QByteArray("HowMuch= 3 \r\nAutoEmpty=5") << 3 << true;
        QTest::newRow("empty values") << QByteArray("HowMuch=\r\nAutoEmpty=") << 15 << false;
    }
    void wrongTypeReadsAsDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, howMuch);
        QFETCH(bool, autoEmpty);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"k.ini"_s);
        writeFile(path, "[Trash]\r\n" + line + "\r\n");
        Settings s(path);
        QCOMPARE(s.get(keys::TrashHowMuch), howMuch);
        QCOMPARE(s.get(keys::TrashAutoEmpty), autoEmpty);
    }

    void datesUseTheShortFormatAndBadDatesReadAsToday()
    {
        QTemporaryDir dir;
        Settings s(dir.filePath(u"k.ini"_s));
        s.set(keys::NextDate, QDate(2007, 3, 5));
        // The raw read shows the stored text: day and month are padded to two digits and the day
        // comes first.
        QCOMPARE(s.readString(u"BackUp"_s, u"NextDate"_s, {}), u"05.03.2007"_s);
        QCOMPARE(s.get(keys::NextDate), QDate(2007, 3, 5));
        // Written as raw text because the typed key takes only a QDate and could not store a word.
        s.writeString(u"BackUp"_s, u"NextDate"_s, u"вчера"_s);
        QCOMPARE(s.get(keys::NextDate), QDate::currentDate());
    }

    void datesRoundTripWithAFourDigitYearInEveryLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("localeText"); // the same date as an older file may hold it
        // The texts all mean 15 December 2026 but differ in order, separator and year length. Day
        // 15 cannot be a month, so swapping day and month would give no valid date.
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << u"15.12.2026"_s;
        QTest::newRow("uk_UA") << QLocale(QLocale::Ukrainian, QLocale::Ukraine) << u"15.12.26"_s;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"12/15/26"_s;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << u"15.12.26"_s;
    }
    void datesRoundTripWithAFourDigitYearInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, localeText);
        // The default locale belongs to the whole process, and a failed QCOMPARE returns from the
        // function at once. The guard restores it on every way out, and must capture the old
        // locale before setDefault changes it.
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(locale);
        QTemporaryDir dir;
        Settings s(dir.filePath(u"k.ini"_s));
        // 1 January 2027 needs padding in both day and month, and 29 February exists only if the
        // leap year 2028 survives the round trip.
        for (const QDate& d : {QDate(2026, 12, 15), QDate(2027, 1, 1), QDate(2028, 2, 29)}) {
            s.set(keys::NextDate, d);
            // The expected text uses a fixed pattern, so under en_US the first date must still be
            // stored as 15.12.2026, not month first.
            QCOMPARE(s.readString(u"BackUp"_s, u"NextDate"_s, {}), d.toString(u"dd.MM.yyyy"_s));
            QCOMPARE(s.get(keys::NextDate), d);
        }
        // The locale's own form, two-digit year included, still reads as this century.
        s.writeString(u"BackUp"_s, u"NextDate"_s, localeText);
        // QLocale by default reads a two-digit year as 19xx, which would turn 26 into 1926; the
        // expected year is 2026.
        QCOMPARE(s.get(keys::NextDate), QDate(2026, 12, 15));
    }

    void writesKeepOtherSectionsAndReachTheFileAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"k.ini"_s);
        writeFile(path,
                  "; comment\r\n[Main]\r\nMoneyValue=руб.\r\n\r\n[Organization]\r\nName=Мастерская\r\n");
        Settings a(path);
        // Made before a writes anything, so the checks on b would fail if it kept answering from
        // the content it started with.
        Settings b(path);
        a.set(keys::LongColor, true);
        a.set(keys::OrgPhone, u"22-33-44"_s);
        QCOMPARE(b.get(keys::LongColor), true);
        QCOMPARE(b.get(keys::OrgPhone), u"22-33-44"_s);
        // These two values were in the file from the start and must survive both writes, one of
        // which goes into the section holding MoneyValue.
        QCOMPARE(b.get(keys::OrgName), u"Мастерская"_s);
        QCOMPARE(b.get(keys::MoneyValue), u"руб."_s);
    }

    void failedWriteRaisesFileError()
    {
        QTemporaryDir dir;
        // QFile does not create missing folders, so the file cannot be opened for writing. The
        // constructor accepts such a path; the error comes with the first set.
        Settings s(dir.filePath(u"no/such/folder/k.ini"_s));
        QVERIFY_THROWS_EXCEPTION(FileError, s.set(keys::LongColor, true));
        // The macro above proves that the exception is thrown but does not hand it over, so the
        // write is repeated to inspect it. On its own this block would pass even if nothing were
        // thrown.
        try {
            s.set(keys::LongColor, true);
        } catch (const FileError& e) {
            // The chain lists the base class first and the thrown class last.
            QCOMPARE(e.classChain(), QStringList({u"Exception"_s, u"FileError"_s}));
        }
    }
};

KORVEL_TEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
