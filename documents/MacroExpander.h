#pragma once

// The macros of a document template. A cell whose whole text is a token such as
// "[DocNum]" or "[ClientName]" gets the value of the current order or of the workshop; the
// two list tokens write the order's parts one per row downwards, over rows that take the
// token's formats and a print area that grows to hold them; "[DocNumBarcode]" empties
// its cell and puts the receipt number there as a Code 128 picture ("[DocNumQrCode]" as a
// QR code); "[IntakePhoto]" puts the first photo taken at intake there, "[IntakePhotos3]"
// the first three side by side. The text arrives upper-cased, so tokens match in any letter
// case; a token with anything around it is not one.
//
// The expander knows no window and no query of the main table: the order's attributes come
// through a callable by OrderSummaryCode and the parts through another, so a document can be
// made from any order.

#include "documents/SpreadsheetApplication.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

namespace korvel {

class Database;

class MacroExpander
{
public:
    // One part used in the repair, as stored.
    struct Part
    {
        QVariant name;
        QVariant price;
    };
    using Attributes = std::function<QString(int code)>;
    using Parts = std::function<QList<Part>()>;
    using IntakeDate = std::function<QDate()>;
    // The first count photos taken at intake, as stored (JPEG).
    using Photos = std::function<QList<QByteArray>(int count)>;

    // currencySuffix: the blank and currency word the amounts end with (" руб.").
    MacroExpander(SpreadsheetApplication& sheet, Attributes attributes, Parts parts, QString currencySuffix);

    // The order's parts from the Details table, ordered by name.
    static Parts partsFromDatabase(const Database& db, qint64 orderId);
    // Every token in the order they are tested.
    static QStringList tokens();

    // Expands the macro in the cell; false when the text is no token (the cell is left).
    bool expand(int row, int column, const QString& upperText);

    // The date the date tokens take as today; the system date unless set.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // The order's intake date as stored, for the day, month and year tokens; they stay
    // empty without it.
    void setIntakeDate(IntakeDate intakeDate) { m_intakeDate = std::move(intakeDate); }
    // For "[IntakePhoto]" and "[IntakePhotos2]".."[IntakePhotos6]"; without it they only
    // empty their cells.
    void setIntakePhotos(Photos photos) { m_intakePhotos = std::move(photos); }

private:
    QString value(int macro) const;
    bool writeList(int row, int column, bool prices);
    void placePhotos(int row, int column, int count);
    QString withoutSuffix(const QString& amount) const;

    SpreadsheetApplication& m_sheet;
    Attributes m_attributes;
    Parts m_parts;
    QString m_currencySuffix;
    std::function<QDate()> m_today;
    IntakeDate m_intakeDate;
    Photos m_intakePhotos;
    // By column, the first and last row the latest list wrote.
    std::map<int, std::pair<int, int>> m_listRows;
};

} // namespace korvel
