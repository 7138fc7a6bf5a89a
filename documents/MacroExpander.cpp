/*
 * Replaces the token in a cell with what it stands for in an order's document. expand() looks the
 * cell's text up in Macros and goes by its meaning: a list of parts, a barcode, photos, or one
 * text from value(). The order's data come from functions such as m_attributes and m_parts, called
 * when a token needs them, and the results go to m_sheet. writeList() notes the rows it fills in
 * m_listRows, which expand() checks before it starts another list.
 */
#include "documents/MacroExpander.h"

#include "data/Addition.h"
#include "data/Database.h"
#include "data/OrderSummaryCode.h"
#include "documents/Code128.h"
#include "documents/QrCode.h"
#include "photos/PhotoPrint.h"

#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// What a token stands for: an order summary code, or one of these.
enum Special
{
    // These share Macro::meaning with the order summary codes, and value() passes a number it has
    // no case for to m_attributes, so the two sets must not overlap. Codes added before
    // IntakePhotos must also stay clear of the photo numbers, 201 to 206.
    Today = 100,
    TodayDay,
    TodayMonth,
    TodayYear,
    IntakeDay,
    IntakeMonth,
    IntakeYear,
    PartsTotalInWords,
    RepairPriceInWords,
    PartNames,
    PartPrices,
    ReceiptBarcode,
    ReceiptQrCode,
    // The first 1..MaxPrintedPhotos intake photos.
    IntakePhotos = 200,
};

constexpr int MaxPrintedPhotos = 6;
// One photo 4.5 cm high, a strip 3 cm, never wider than a portrait page's text.
constexpr double PhotoPoints = 128;
constexpr double StripPoints = 85;
constexpr double MaxPhotoWidthPoints = 480;

struct Macro
{
    const char16_t* token;
    int meaning;
};

// In the order they are tested.
constexpr Macro Macros[] = {
    {u"[Date]", Today},
    {u"[DateDay]", TodayDay},
    {u"[DateMonth]", TodayMonth},
    {u"[DateYear]", TodayYear},
    {u"[GetDate]", OrderSummaryCode::IntakeDate},
    {u"[GetDateDay]", IntakeDay},
    {u"[GetDateMonth]", IntakeMonth},
    {u"[GetDateYear]", IntakeYear},
    {u"[MasterName]", OrderSummaryCode::MasterShort},
    {u"[MasterFullName]", OrderSummaryCode::MasterFull},
    {u"[MasterPhone]", OrderSummaryCode::MasterPhone},
    {u"[DocNum]", OrderSummaryCode::ReceiptNumber},
    {u"[DocNumBarcode]", ReceiptBarcode},
    {u"[DocNumQrCode]", ReceiptQrCode},
    {u"[IntakePhoto]", IntakePhotos + 1},
    {u"[IntakePhotos2]", IntakePhotos + 2},
    {u"[IntakePhotos3]", IntakePhotos + 3},
    {u"[IntakePhotos4]", IntakePhotos + 4},
    {u"[IntakePhotos5]", IntakePhotos + 5},
    {u"[IntakePhotos6]", IntakePhotos + MaxPrintedPhotos},
    {u"[HardwareId]", OrderSummaryCode::OrderNumber},
    {u"[HardwareFullName]", OrderSummaryCode::DeviceName},
    {u"[HardwareType]", OrderSummaryCode::TypeName},
    {u"[HardwareFirm]", OrderSummaryCode::FirmName},
    {u"[HardwareModel]", OrderSummaryCode::Model},
    {u"[HardwareNumber]", OrderSummaryCode::SerialNumber},
    {u"[HardwareComplection]", OrderSummaryCode::Completeness},
    {u"[HardwarePreDiagnose]", OrderSummaryCode::StatedFault},
    {u"[Memo]", OrderSummaryCode::Notes},
    {u"[RepairPreDiagnose]", OrderSummaryCode::StatedFault},
    {u"[GuarantyOn]", OrderSummaryCode::WarrantyLength},
    {u"[GuarantyUntil]", OrderSummaryCode::WarrantyEnd},
    {u"[DetailsSumPrice]", OrderSummaryCode::PartsTotal},
    {u"[CapitalDetailsSumPrice]", PartsTotalInWords},
    {u"[RepairPrice]", OrderSummaryCode::RepairPrice},
    {u"[FullPrice]", OrderSummaryCode::FullPrice},
    {u"[CapitalRepairPrice]", RepairPriceInWords},
    {u"[HardwareDiagnose]", OrderSummaryCode::WorkDone},
    {u"[DropDownDetailList]", PartNames},
    {u"[DropDownDetailPrice]", PartPrices},
    {u"[ClientName]", OrderSummaryCode::ClientName},
    {u"[ClientAddress]", OrderSummaryCode::ClientAddress},
    {u"[ClientHomePhone]", OrderSummaryCode::ClientHomePhone},
    {u"[ClientWorkPhone]", OrderSummaryCode::ClientWorkPhone},
    {u"[OrgName]", OrderSummaryCode::WorkshopName},
    {u"[OrgAddress]", OrderSummaryCode::WorkshopAddress},
    {u"[OrgPhone]", OrderSummaryCode::WorkshopPhone},
    {u"[OrgFax]", OrderSummaryCode::WorkshopFax},
    {u"[OrgMail]", OrderSummaryCode::WorkshopEMail},
    {u"[OrgDirector]", OrderSummaryCode::Director},
    {u"[OrgBuh]", OrderSummaryCode::ChiefAccountant},
};

} // namespace

// The data functions are kept and called later, so whatever they refer to must last as long as
// they may be called.
MacroExpander::MacroExpander(SpreadsheetApplication& sheet, Attributes attributes, Parts parts,
                             QString currencySuffix)
    : m_sheet(sheet), m_attributes(std::move(attributes)), m_parts(std::move(parts)),
      m_currencySuffix(std::move(currencySuffix)), m_today([] { return QDate::currentDate(); })
{}

QStringList MacroExpander::tokens()
{
    QStringList list;
    for (const Macro& m : Macros)
        list << QString::fromUtf16(m.token);
    return list;
}

// The query runs at each call of the returned function, not here, so db, captured by reference,
// must outlive it. Names and prices are fetched by separate calls. Sorting by name and then by Id
// gives both the same order, so a price stands in its part's row even when two parts share a name.
MacroExpander::Parts MacroExpander::partsFromDatabase(const Database& db, qint64 orderId)
{
    return [&db, orderId] {
        QSqlQuery q = db.query(
            u"SELECT Name, Price FROM Details WHERE HardwareId = %1 ORDER BY %2, Id"_s.arg(orderId).arg(
                db.dialect().collated(u"Name"_s)));
        QList<Part> list;
        while (q.next())
            list.append({q.value(0), q.value(1)});
        return list;
    };
}

// upperText must be the whole text of the cell, already in upper case; a token inside a longer
// text does not match. False means the cell was left as it is.
bool MacroExpander::expand(int row, int column, const QString& upperText)
{
    for (const Macro& m : Macros) {
        if (QString::fromUtf16(m.token).toUpper() != upperText)
            continue;
        if (m.meaning == PartNames || m.meaning == PartPrices) {
            // A part named like a list token is a name: expanding it again would repeat the
            // list down the whole sheet.
            const auto written = m_listRows.find(column);
            // Three parts listed from row 10 fill rows 10 to 12, so a list token met in row 11 or
            // 12 of that column is taken for a part's name.
            if (written != m_listRows.end() && row > written->second.first && row <= written->second.second)
                return false;
            return writeList(row, column, m.meaning == PartPrices);
        }
        if (m.meaning == ReceiptBarcode || m.meaning == ReceiptQrCode) {
            // The token goes; an order without a receipt number gets no barcode.
            m_sheet.setCellText(row, column, QString());
            const QString number = m_attributes(OrderSummaryCode::ReceiptNumber);
            if (!number.isEmpty())
                m_sheet.addPicture(m.meaning == ReceiptBarcode ? Code128::picture(number, row, column)
                                                               : QrCode::picture(number, row, column));
            return true;
        }
        if (m.meaning > IntakePhotos && m.meaning <= IntakePhotos + MaxPrintedPhotos) {
            placePhotos(row, column, m.meaning - IntakePhotos);
            return true;
        }
        // Lists, barcodes and photos have returned by now. value() has no case for them and would
        // ask m_attributes for their numbers.
        m_sheet.setCellText(row, column, value(m.meaning));
        return true;
    }
    return false;
}

void MacroExpander::placePhotos(int row, int column, int count)
{
    // The token goes; an order without photos gets none.
    m_sheet.setCellText(row, column, QString());
    if (!m_intakePhotos)
        return;
    QSize pixels;
    const QByteArray image = PhotoPrint::strip(m_intakePhotos(count), &pixels);
    // An image that came out empty must leave here, before its pixel height is divided by.
    if (image.isEmpty())
        return;
    SheetPicture picture;
    picture.row = row;
    picture.column = column;
    picture.offsetX = 2;
    picture.offsetY = 2;
    // The height goes by the number of photos asked for, not the number found. The width keeps the
    // proportions: a strip of 3600 by 900 pixels is 85 points high and 340 wide.
    picture.height = count == 1 ? PhotoPoints : StripPoints;
    picture.width = picture.height * pixels.width() / pixels.height();
    if (picture.width > MaxPhotoWidthPoints) {
        // The height is scaled first, since the factor needs the width before it is cut. A strip
        // 510 wide and 85 high becomes 480 by 80.
        picture.height *= MaxPhotoWidthPoints / picture.width;
        picture.width = MaxPhotoWidthPoints;
    }
    picture.image = image;
    m_sheet.addPicture(picture);
    // The offset counts twice, above and below the picture: a strip 85 high asks for a row of 89.
    m_sheet.raiseRowTo(row, picture.height + 2 * picture.offsetY);
}

QString MacroExpander::withoutSuffix(const QString& amount) const
{
    if (!m_currencySuffix.isEmpty() && amount.endsWith(m_currencySuffix))
        return amount.chopped(m_currencySuffix.size());
    return amount;
}

QString MacroExpander::value(int meaning) const
{
    // Never read back from the shown text: a two-digit year would come back as 19xx.
    const auto intakeDate = [this] { return m_intakeDate ? m_intakeDate() : QDate(); };
    const auto amountInWords = [this](int code) {
        // AmountInWords() is given the suffix separately, so it is taken off the figures first. An
        // empty amount is then worded as 0.
        QString amount = withoutSuffix(m_attributes(code));
        if (amount.isEmpty())
            amount = u"0"_s;
        return AmountInWords(amount, m_currencySuffix);
    };
    switch (meaning) {
    case Today:
        return QLocale().toString(m_today(), QLocale::ShortFormat);
    case TodayDay:
        return QString::number(m_today().day());
    case TodayMonth:
        return MonthName(m_today().month());
    case TodayYear:
        return QString::number(m_today().year());
    case IntakeDay: {
        // Without a valid intake date, or with m_intakeDate not set, the day, month and year come
        // out empty.
        const QDate d = intakeDate();
        return d.isValid() ? QString::number(d.day()) : QString();
    }
    case IntakeMonth: {
        const QDate d = intakeDate();
        return d.isValid() ? MonthName(d.month()) : QString();
    }
    case IntakeYear: {
        const QDate d = intakeDate();
        return d.isValid() ? QString::number(d.year()) : QString();
    }
    case PartsTotalInWords:
        return amountInWords(OrderSummaryCode::PartsTotal);
    case RepairPriceInWords:
        return amountInWords(OrderSummaryCode::RepairPrice);
    default:
        return m_attributes(meaning);
    }
}

// Writes the parts downwards, the first over the token itself. The sheet is told the last row
// before the cells are filled: three parts from row 10 give 12. A part without a price still takes
// its row, with an empty text, so that the prices below stay level with their names.
bool MacroExpander::writeList(int row, int column, bool prices)
{
    const QList<Part> parts = m_parts();
    // With no parts the token's cell is left empty: a token never reaches paper.
    if (parts.isEmpty())
        m_sheet.setCellText(row, column, QString());
    else
        m_sheet.continueList(row, column, row + int(parts.size()) - 1);
    for (int k = 0; k < parts.size(); ++k) {
        const Part& part = parts[k];
        if (!prices)
            m_sheet.setCellValue(row + k, column, part.name);
        else
            m_sheet.setCellText(row + k, column,
                                part.price.isNull() ? QString() : Money::fromStored(part.price).text());
    }
    // Kept for the check in expand(). A single part gives equal first and last rows, and then no
    // row is held back.
    if (!parts.isEmpty())
        m_listRows[column] = {row, row + int(parts.size()) - 1};
    return true;
}

} // namespace korvel
