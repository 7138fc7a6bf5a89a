#pragma once

// The INI settings store. Every read goes to the file at the moment of use and every write
// reaches the file at once, so another copy of the program or a later start sees it.
// Section and key names match in any letter case. A value that does not parse as the
// requested type reads as the key's default; a write that fails raises FileError.
// The keys themselves, with their types and defaults, are declared in SettingsKeys.h.

#include "settings/SettingsKeys.h"

#include <QDate>
#include <QString>

namespace korvel {

class Settings
{
public:
    explicit Settings(QString path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    int readInt(const QString& section, const QString& key, int fallback) const;
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    QDate readDate(const QString& section, const QString& key, const QDate& fallback) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeDate(const QString& section, const QString& key, const QDate& value);

    // Typed access through the declared keys.
    QString get(const StringKey& k) const { return readString(s(k.section), s(k.key), k.fallback()); }
    int get(const IntKey& k) const { return readInt(s(k.section), s(k.key), k.fallback); }
    bool get(const BoolKey& k) const { return readBool(s(k.section), s(k.key), k.fallback); }
    QDate get(const DateKey& k) const { return readDate(s(k.section), s(k.key), k.fallback()); }
    int get(const ColorKey& k) const { return readInt(s(k.section), s(k.key), k.fallback); }
    void set(const StringKey& k, const QString& v) { writeString(s(k.section), s(k.key), v); }
    void set(const IntKey& k, int v) { writeInt(s(k.section), s(k.key), v); }
    void set(const BoolKey& k, bool v) { writeBool(s(k.section), s(k.key), v); }
    void set(const DateKey& k, const QDate& v) { writeDate(s(k.section), s(k.key), v); }
    void set(const ColorKey& k, int v) { writeInt(s(k.section), s(k.key), v); }

private:
    static QString s(const char16_t* text) { return QString::fromUtf16(text); }
    // The raw text of a key, or a null string when the file, the section or the key is absent.
    QString rawValue(const QString& section, const QString& key) const;
    void writeRaw(const QString& section, const QString& key, const QString& value);

    // Dates are kept in one form whatever the locale, with the four-digit year.
    static constexpr QStringView DateFormat = u"dd.MM.yyyy";

    QString m_path;
};

} // namespace korvel
