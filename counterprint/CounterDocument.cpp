/*
 * Builds a small spreadsheet for a counter printer and has PageRaster turn it into dots. The
 * public constructor opens a template, has DocumentGenerator fill it through MacroExpander, then
 * calculates it and fits the rows; testPage() writes its cells itself and goes through the private
 * constructor. Either way the object ends up with a sheet and a name, and roll() and label() draw
 * from that sheet.
 */
#include "counterprint/CounterDocument.h"

#include "core/Exception.h"
#include "counterprint/PageRaster.h"
#include "data/OrderSummaryCode.h"
#include "documents/Code128.h"
#include "documents/SheetLayout.h"
#include "documents/TemplateDiagnosis.h"
#include "documents/XlsxWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace korvel {

QString CounterDocument::templatePath(const QString& documentsFolder, Kind kind, int paperWidthMm)
{
    QString name;
    switch (kind) {
    case ReceiptOnAcceptance:
        // Widths are split by a threshold, not matched exactly: 72 mm takes the 80 mm template, 69
        // mm the 58 mm one.
        name = paperWidthMm >= 70 ? u"GettingRoll80.xltx"_s : u"GettingRoll58.xltx"_s;
        break;
    case ReceiptOnIssue:
        name = paperWidthMm >= 70 ? u"SendingRoll80.xltx"_s : u"SendingRoll58.xltx"_s;
        break;
    case Label:
        name = paperWidthMm <= 40 ? u"Label40x30.xltx"_s : u"Label58x40.xltx"_s;
        break;
    }
    return QDir(documentsFolder).filePath(name);
}

QString CounterDocument::title(Kind kind)
{
    switch (kind) {
    case ReceiptOnAcceptance:
        return u"Квитанция о получении в ремонт"_s;
    case ReceiptOnIssue:
        return u"Квитанция о выдаче аппарата"_s;
    case Label:
        break;
    }
    return u"Этикетка аппарата"_s;
}

CounterDocument::CounterDocument(const QString& templatePath, const DocumentGenerator::Order& order,
                                 const QDate& today, const QString& title)
    : m_sheet(std::make_unique<OoxmlSpreadsheet>(QString()))
{
    // Tested first so that a missing file is reported by its path and does not go to the diagnosis
    // below.
    if (!QFileInfo(templatePath).isFile())
        throw DocumentError(u"Файл шаблона ("_s + QDir::toNativeSeparators(templatePath) +
                            u") не обнаружен."_s);
    try {
        m_sheet->openTemplate(templatePath);
    } catch (const TemplateError&) {
        // This handler must stand before the next: TemplateError derives from DocumentError and
        // would otherwise be diagnosed a second time.
        throw;
    } catch (const DocumentError& e) {
        throw TemplateDiagnosis::errorFor(templatePath, e);
    }
    m_sheet->setPageLimit(DocumentGenerator::PageLimit);
    MacroExpander macros(*m_sheet, order.attributes, order.parts, order.currencySuffix);
    // The macros get the caller's date, the same one calculate() is given below, so the two cannot
    // differ around midnight.
    macros.setToday([today] { return today; });
    macros.setIntakeDate(order.intakeDate);
    DocumentGenerator generator(QString(), {});
    generator.setProcessEvents({});
    generator.fill(*m_sheet, macros);
    m_sheet->calculate(QDateTime(today, QTime::currentTime()));
    m_sheet->fitWrittenRows();
    // The attributes function may be empty; the name is then the title alone.
    const QString number = order.attributes ? order.attributes(OrderSummaryCode::ReceiptNumber) : QString();
    m_name = title;
    if (!number.isEmpty())
        m_name += u" № "_s + number;
    m_sheet->setDocumentName(m_name);
}

CounterDocument::CounterDocument(std::unique_ptr<OoxmlSpreadsheet> sheet, QString name)
    : m_sheet(std::move(sheet)), m_name(std::move(name))
{}

std::shared_ptr<CounterDocument> CounterDocument::testPage(const QString& where, bool label, int paperWidthMm)
{
    auto sheet = std::make_unique<OoxmlSpreadsheet>(QString());
    sheet->addWorkbook();
    sheet->selectRange(u"A:A"_s);
    sheet->setFontName(u"Arial"_s);
    sheet->setFontSize(label ? 7 : 9);
    const double marginMm = label ? 2 : (paperWidthMm >= 70 ? 4.25 : 5.25);
    // Column A as wide as the paper between its margins, in the default font's digits.
    const double digit =
        SheetLayout::textWidth(SheetLayout::fontOf(sheet->workbook().styles().format(0)), u"0"_s);
    // For 58 mm paper with 5.25 mm margins, 47.5 mm is 134.6 points; 0.96 leaves 129.3, and a
    // digit 5 points wide would give a column of about 25.9.
    sheet->workbook().sheet().setColumnWidth(1, 1, (paperWidthMm - 2 * marginMm) / 25.4 * 72 * 0.96 / digit);
    const QStringList lines{u"Проверка принтера"_s,
                            where,
                            QLocale().toString(QDateTime::currentDateTime(), u"dd.MM.yyyy hh:mm"_s),
                            u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_s,
                            u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"_s,
                            u"0123456789 №%()+-=.,:;"_s};
    int row = 1;
    for (const QString& line : lines) {
        sheet->selectCell(row, 1);
        sheet->workbook().applyStyle(sheet->selection(), {StyleChange::WrapText, true});
        if (row == 1)
            sheet->setBold(true);
        sheet->setCellText(row++, 1, line);
        // row already points at the next free row: a label stops after three lines with the
        // barcode in row 4, a roll writes all six and has it in row 7.
        if (label && row > 3)
            break; // a label has room for the heading, the place and the barcode
    }
    sheet->addPicture(Code128::picture(u"1234567890"_s, row, 1));
    sheet->workbook().sheet().setRowHeight(row, 38);
    // The barcode's digits in plain text, to compare with what a scanner reads.
    sheet->setCellText(row + 1, 1, u"1234567890"_s);
    PageSetup page;
    page.paperWidthMm = paperWidthMm;
    page.paperHeightMm = label ? (paperWidthMm <= 40 ? 30 : 40) : 120;
    page.fitToPage = false;
    page.centerHorizontally = false;
    // Page margins are in inches: 5.25 mm becomes about 0.207.
    page.left = page.right = marginMm / 25.4;
    page.top = page.bottom = 2 / 25.4;
    page.header = page.footer = 0;
    sheet->workbook().sheet().setPageSetup(page);
    sheet->fitWrittenRows();
    // make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<CounterDocument>(new CounterDocument(std::move(sheet), u"Пробная страница"_s));
}

MonoRaster CounterDocument::roll(int dpi, int widthDots) const
{
    // The raster is built anew on each call and not kept, with the same page limit that the
    // filling used.
    return PageRaster(m_sheet->workbook(), dpi, DocumentGenerator::PageLimit).roll(widthDots);
}

MonoRaster CounterDocument::label(int dpi, int widthDots) const
{
    return PageRaster(m_sheet->workbook(), dpi, DocumentGenerator::PageLimit).label(widthDots);
}

} // namespace korvel
