/*
 * Builds the xlsx templates for receipts on 58 and 80 mm rolls and for two sizes of label, writing
 * bracketed tokens where an order's values are to go. The make methods lay a document out from top
 * to bottom through Strip, which wraps one spreadsheet of two columns and remembers the last row
 * used. Strip's constructor sets the common font and the column widths, the cell methods add text
 * and formats, and save comes last, as it sets the page and print area and checks the layout
 * before writing. The receipts carry a running row number, since a field takes one row or two
 * depending on the roll.
 */
#include "documents/templatemaker/CounterTemplateMaker.h"

#include "core/Exception.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetLayout.h"

#include <QDir>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Align = SpreadsheetApplication::HorizontalAlignment;

// The looks are filled by position, so the order of these fields matters: {8, false, Align::Right}
// still wraps, and a fourth value of false turns wrapping off. Size 8 and General mean that
// format() leaves the cell as it is, so the default size has to agree with the one Strip's
// constructor sets.
struct Look
{
    double size = 8;
    bool bold = false;
    Align align = Align::General;
    bool wrap = true;
    bool italic = false;
};

const Look Small{7, false, Align::General, true, true};
const Look Plain{};
const Look Strong{8, true};
const Look Centred{8, false, Align::Center};
const Look Heading{9, true, Align::Center};

// A narrow sheet of two columns, A and B, in Arial: a paper of its own, every cell aligned to
// the top.
class Strip
{
public:
    // shareA: column A's part of the width between the margins.
    Strip(double paperWidthMm, double paperHeightMm, double marginMm, double shareA)
        : m_sheet(QString()), m_width(paperWidthMm), m_height(paperHeightMm), m_margin(marginMm)
    {
        m_sheet.addWorkbook();
        m_sheet.selectRange(u"A:B"_s);
        m_sheet.setFontName(u"Arial"_s);
        m_sheet.setFontSize(8);
        m_sheet.setVerticalAlignment(SpreadsheetApplication::VerticalAlignment::Top);
        // Widths count the default font's digits; a little is kept back for the spreadsheets'
        // rounding, so both columns stay on one page.
        const double digit =
            SheetLayout::textWidth(SheetLayout::fontOf(m_sheet.workbook().styles().format(0)), u"0"_s);
        // The width between the margins in points, less 4 percent. For the 80 mm roll it is (80 -
        // 8.5) / 25.4 * 72 * 0.96, about 194.6, of which column A's 0.34 is about 66.2. Were a
        // digit 5 points wide, that would be 13.23 digits, cut down to 13.0: rounding to quarters
        // goes downwards so that the two columns never add up to more than the room.
        const double room = (paperWidthMm - 2 * marginMm) / 25.4 * 72 * 0.96;
        m_sheet.workbook().sheet().setColumnWidth(1, 1, std::floor(room * shareA / digit * 4) / 4);
        m_sheet.workbook().sheet().setColumnWidth(2, 2, std::floor(room * (1 - shareA) / digit * 4) / 4);
    }

    void cell(int row, int column, const QString& text, const Look& look = Plain)
    {
        // The selection comes first because format() works on whatever is selected. An empty text
        // still formats the cell and counts its row as used.
        m_sheet.selectCell(row, column);
        format(look);
        if (!text.isEmpty())
            m_sheet.setCellText(row, column, text);
        m_last = std::max(m_last, row);
    }

    // Over both columns.
    void wide(int row, const QString& text, const Look& look = Plain)
    {
        // The text goes into column 1, the top left cell of the merged pair, which is the one a
        // merged range shows.
        m_sheet.selectRange(CellRange{row, 1, row, 2}.address());
        m_sheet.mergeSelection();
        format(look);
        if (!text.isEmpty())
            m_sheet.setCellText(row, 1, text);
        m_last = std::max(m_last, row);
    }

    // A label and its value: side by side on a wide roll, the value under its label on a
    // narrow one. Returns the next free row.
    int field(int row, bool sideBySide, const QString& label, const QString& token, const Look& look = Plain)
    {
        // The caller has to carry on from the returned row. The eight fields of makeGetting take 8
        // rows side by side and 16 when stacked.
        if (sideBySide) {
            cell(row, 1, label, Small);
            cell(row, 2, token, look);
            return row + 1;
        }
        wide(row, label, Small);
        wide(row + 1, token, look);
        return row + 2;
    }

    // Neither this nor height() moves m_last, so a row needs a cell() or wide() of its own to be
    // inside the print area.
    void rule(int row)
    {
        m_sheet.workbook().applyStyle(CellRange{row, 1, row, 2}, {StyleChange::Border, u"bottom"_s});
    }
    void height(int row, double points) { m_sheet.workbook().sheet().setRowHeight(row, points); }

    void save(const QString& path)
    {
        XlsxWorkbook& book = m_sheet.workbook();
        PageSetup page;
        page.paperWidthMm = m_width;
        page.paperHeightMm = m_height;
        page.fitToPage = false;
        page.centerHorizontally = false;
        // Margins are kept in inches, hence the 25.4. Top and bottom are held to 2 mm at most: a
        // roll with side margins of 5.25 mm gets 2, the small label keeps its 1.5.
        page.left = page.right = m_margin / 25.4;
        page.top = page.bottom = std::min(m_margin, 2.0) / 25.4;
        page.header = page.footer = 0;
        book.sheet().setPageSetup(page);
        book.setPrintArea(CellRange{1, 1, m_last, 2});
        m_sheet.selectCell(1, 1);
        book.setTemplate(true);
        // Nothing is scaled to fit the page, so columns that are too wide would put B on a page of
        // its own. The layout is made once the paper, margins and print area are set, and a page
        // without both columns throws before a file is written. The number of pages downwards is
        // not checked.
        const SheetLayout layout(book);
        for (const SheetLayout::Page& p : layout.pages())
            if (p.firstColumn != 1 || p.lastColumn != 2)
                throw DocumentError(u"The columns of %1 do not fit its paper"_s.arg(path));
        m_sheet.saveAs(path);
    }

private:
    // Only what differs from the constructor's settings is applied, and nothing is ever switched
    // off: a second look on the same cell would add to the first.
    void format(const Look& look)
    {
        if (look.size != 8)
            m_sheet.setFontSize(look.size);
        if (look.bold)
            m_sheet.setBold(true);
        if (look.italic)
            m_sheet.workbook().applyStyle(m_sheet.selection(), {StyleChange::Italic, true});
        if (look.align != Align::General)
            m_sheet.setHorizontalAlignment(look.align);
        if (look.wrap)
            m_sheet.workbook().applyStyle(m_sheet.selection(), {StyleChange::WrapText, true});
    }

    OoxmlSpreadsheet m_sheet;
    double m_width;
    double m_height;
    double m_margin;
    int m_last = 1;
};

// A roll's page: as wide as the roll, the printer's head (48 or 72 mm) between the margins;
// as long as A4, a long list going on over further pages that the roll prints one after the
// other.
Strip rollStrip(CounterTemplateMaker::Roll roll)
{
    // Half the narrow roll goes to column A, where the stacked fields use both columns anyway.
    // Both returns build the Strip directly in the caller's variable, so the spreadsheet inside is
    // neither copied nor moved.
    if (roll == CounterTemplateMaker::Roll80)
        return Strip(80, 297, 4.25, 0.34);
    return Strip(58, 297, 5.25, 0.5);
}

// The workshop at the top of a receipt, rows 1 to 3; returns the next row.
int letterhead(Strip& s)
{
    s.wide(1, u"[OrgName]"_s, Heading);
    s.wide(2, u"[OrgAddress]"_s, Centred);
    s.wide(3, u"[OrgPhone]"_s, Centred);
    s.rule(3);
    // Row 4 stays empty below the rule.
    return 5;
}

} // namespace

QString CounterTemplateMaker::gettingName(Roll roll)
{
    // The enumerator's own value becomes part of the file name, so changing the value renames the
    // template.
    return u"GettingRoll%1.xltx"_s.arg(int(roll));
}

QString CounterTemplateMaker::sendingName(Roll roll)
{
    return u"SendingRoll%1.xltx"_s.arg(int(roll));
}

QString CounterTemplateMaker::labelName(Label label)
{
    return label == Label58x40 ? u"Label58x40.xltx"_s : u"Label40x30.xltx"_s;
}

QStringList CounterTemplateMaker::names()
{
    // These have to stay the same files that makeAll writes.
    return {gettingName(Roll58), gettingName(Roll80),   sendingName(Roll58),
            sendingName(Roll80), labelName(Label58x40), labelName(Label40x30)};
}

void CounterTemplateMaker::makeAll(const QString& folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    // A DocumentError from save() ends the run here, leaving the templates already made in the
    // folder.
    for (Roll roll : {Roll58, Roll80}) {
        makeGetting(dir.filePath(gettingName(roll)), roll);
        makeSending(dir.filePath(sendingName(roll)), roll);
    }
    for (Label label : {Label58x40, Label40x30})
        makeLabel(dir.filePath(labelName(label)), label);
}

void CounterTemplateMaker::makeGetting(const QString& path, Roll roll)
{
    Strip s = rollStrip(roll);
    const bool side = roll == Roll80;
    // In the pairs below r++ stands in the last call for a row, so label, value, height and rule
    // share it. On the 80 mm roll the fields start at row 9 and the signatures end at row 21; on
    // the 58 mm roll they end at row 29.
    int r = letterhead(s);
    s.wide(r++, u"КВИТАНЦИЯ О ПРИЕМЕ АППАРАТА В РЕМОНТ"_s, Heading);
    s.cell(r, 1, u"Квитанция №"_s, Small);
    s.cell(r++, 2, u"[DocNum]"_s, {12, true});
    s.cell(r, 1, u"Принят:"_s, Small);
    s.cell(r++, 2, u"[GetDate]"_s, Strong);
    s.cell(r, 1, u"[DocNumBarcode]"_s);
    s.height(r++, 38);
    r = s.field(r, side, u"Заказчик:"_s, u"[ClientName]"_s, Strong);
    r = s.field(r, side, u"Телефон:"_s, u"[ClientHomePhone]"_s);
    r = s.field(r, side, u"Аппарат:"_s, u"[HardwareFullName]"_s, Strong);
    r = s.field(r, side, u"Заводской №:"_s, u"[HardwareNumber]"_s);
    r = s.field(r, side, u"Комплектность:"_s, u"[HardwareComplection]"_s);
    r = s.field(r, side, u"Неисправность:"_s, u"[HardwarePreDiagnose]"_s);
    r = s.field(r, side, u"Примечание:"_s, u"[Memo]"_s);
    r = s.field(r, side, u"Мастер:"_s, u"[MasterName]"_s);
    ++r;
    s.wide(r++,
           u"Аппарат принят без разборки и проверки внутренних неисправностей. Стоимость ремонта "
           u"определяется после диагностики и согласуется с заказчиком. Аппарат выдается по "
           u"предъявлении этой квитанции."_s,
           Small);
    ++r;
    s.cell(r, 1, u"Сдал:"_s, Small);
    s.rule(r++);
    s.cell(r, 1, u"Принял:"_s, Small);
    s.rule(r);
    s.save(path);
}

void CounterTemplateMaker::makeSending(const QString& path, Roll roll)
{
    Strip s = rollStrip(roll);
    const bool side = roll == Roll80;
    int r = letterhead(s);
    s.wide(r++, u"КВИТАНЦИЯ О ВЫДАЧЕ АППАРАТА ИЗ РЕМОНТА"_s, Heading);
    s.cell(r, 1, u"Квитанция №"_s, Small);
    s.cell(r++, 2, u"[DocNum]"_s, {12, true});
    s.cell(r, 1, u"Выдан:"_s, Small);
    s.cell(r++, 2, u"[Date]"_s, Strong);
    s.cell(r, 1, u"[DocNumBarcode]"_s);
    s.height(r++, 38);
    r = s.field(r, side, u"Заказчик:"_s, u"[ClientName]"_s, Strong);
    r = s.field(r, side, u"Аппарат:"_s, u"[HardwareFullName]"_s, Strong);
    r = s.field(r, side, u"Заводской №:"_s, u"[HardwareNumber]"_s);
    r = s.field(r, side, u"Принят:"_s, u"[GetDate]"_s);
    r = s.field(r, side, u"Выполнено:"_s, u"[HardwareDiagnose]"_s);
    r = s.field(r, side, u"Мастер:"_s, u"[MasterName]"_s);
    // r is already the next free row, so the rule goes under the last field, wherever the roll put
    // its value: row 14 at 80 mm, row 20 at 58 mm. It parts the details from the sums.
    s.rule(r - 1);
    s.cell(r, 1, u"Работа:"_s, Small);
    s.cell(r++, 2, u"[RepairPrice]"_s, {8, false, Align::Right});
    s.cell(r, 1, u"Детали:"_s, Small);
    s.cell(r++, 2, u"[DetailsSumPrice]"_s, {8, false, Align::Right});
    s.cell(r, 1, u"ИТОГО:"_s, Strong);
    s.cell(r++, 2, u"[FullPrice]"_s, {10, true, Align::Right});
    s.cell(r, 1, u"Гарантия:"_s, Small);
    s.cell(r++, 2, u"[GuarantyOn]"_s, Strong);
    s.cell(r, 1, u"до:"_s, Small);
    s.cell(r++, 2, u"[GuarantyUntil]"_s, Strong);
    ++r;
    s.cell(r, 1, u"Получил:"_s, Small);
    s.rule(r++);
    ++r;
    // The parts come last: the list goes on downwards in the formats of its first row.
    s.wide(r++, u"Замененные детали"_s, Heading);
    // Names go down column A and prices down column B, so both tokens stand in the same row, and
    // the look given here is the one the whole list gets.
    s.cell(r, 1, u"[DropDownDetailList]"_s, Plain);
    s.cell(r, 2, u"[DropDownDetailPrice]"_s, {8, false, Align::Right});
    s.save(path);
}

void CounterTemplateMaker::makeLabel(const QString& path, Label label)
{
    // Rows of fixed heights: a long text is cut, never pushing the label onto a second one.
    if (label == Label58x40) {
        // The QR code over B1:B2, beside the number and the bars.
        Strip s(58, 40, 2, 0.6);
        // The heights of the six rows add up to 100.5 points. The paper leaves 40 - 2 * 2 = 36 mm,
        // about 102 points, so a row can grow by little more than a point before the label runs
        // onto a second one.
        s.cell(1, 1, u"[DocNum]"_s, {18, true, Align::General, false});
        s.cell(1, 2, u"[DocNumQrCode]"_s);
        s.height(1, 22);
        s.cell(2, 1, u"[DocNumBarcode]"_s);
        s.height(2, 36);
        s.wide(3, u"[ClientName]"_s, {8, true, Align::General, false});
        s.height(3, 11);
        s.wide(4, u"[HardwareFullName]"_s, {8, false, Align::General, false});
        s.height(4, 10.5);
        s.cell(5, 1, u"[GetDate]"_s, {7, false, Align::General, false});
        s.height(5, 9);
        s.wide(6, u"[HardwarePreDiagnose]"_s, {7, false, Align::General, true});
        s.height(6, 12);
        s.save(path);
        return;
    }
    // Here five rows take 75 points of the 27 mm, about 76.5 points, between the margins. The date
    // takes the place that the QR code has on the larger label.
    Strip s(40, 30, 1.5, 0.6);
    s.cell(1, 1, u"[DocNum]"_s, {14, true, Align::General, false});
    s.cell(1, 2, u"[GetDate]"_s, {6, false, Align::Right, false});
    s.height(1, 16);
    s.cell(2, 1, u"[DocNumBarcode]"_s);
    s.height(2, 34);
    s.wide(3, u"[ClientName]"_s, {7, true, Align::General, false});
    s.height(3, 9);
    s.wide(4, u"[HardwareFullName]"_s, {7, false, Align::General, false});
    s.height(4, 8.5);
    s.wide(5, u"[HardwarePreDiagnose]"_s, {6, false, Align::General, false});
    s.height(5, 7.5);
    s.save(path);
}

} // namespace korvel
