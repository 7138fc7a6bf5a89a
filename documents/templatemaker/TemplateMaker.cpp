/*
 * Builds the workshop's receipts and client letters as .xltx workbooks, laid out on a six-column
 * page with bracketed tokens such as [DocNum] standing where the values go. Page wraps one
 * spreadsheet: its constructor sets the common format, its row helpers select cells, style them by
 * a Look and write the text, and save() sets the print area and writes the file. The four document
 * methods each create their own Page, fill it at fixed row numbers and call save() last with the
 * last row to print. makeAll() creates the folder, runs the four and passes the same folder to
 * CounterTemplateMaker.
 */
#include "documents/templatemaker/TemplateMaker.h"

#include "documents/OoxmlSpreadsheet.h"
#include "documents/templatemaker/CounterTemplateMaker.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Align = SpreadsheetApplication::HorizontalAlignment;

// The format of one cell or merged range. It is filled by position in braces throughout, so a new
// member belongs at the end and the order must stay: {11, true, false, Align::General, false,
// true} means 11 points, bold, not italic, no alignment of its own, no wrapping, shrunk to fit.
struct Look
{
    // Must equal the size the Page constructor gives the columns, because format() takes this
    // value to mean that nothing needs setting.
    double size = 10;
    bool bold = false;
    bool italic = false;
    Align align = Align::General;
    // A person's text goes on over as many lines as it needs, its row growing with it.
    bool wrap = false;
    // A value of one piece (a number, a date, a phone) is set smaller rather than cut.
    bool shrink = false;
};

// The looks shared by the documents. Those for free text set wrap and those for one-piece values
// set shrink; none sets both, since text that wraps has no need to shrink.
const Look Title{13, true, false, Align::Center, true};
const Look Subtitle{10, false, true, Align::Center, true};
const Look Label{};
const Look RightLabel{10, false, false, Align::Right};
const Look Caption{7, false, true, Align::Center};
const Look Fine{8, false, false, Align::General, true};
const Look Words{9, false, true, Align::General, true};
const Look Text{10, false, false, Align::General, true};
const Look StrongText{10, true, false, Align::General, true};
const Look Value{10, false, false, Align::General, false, true};
const Look StrongValue{10, true, false, Align::General, false, true};
const Look SmallRight{9, false, false, Align::Right};
const Look SmallText{9, false, false, Align::General, true};

// One A4 page of six columns, A to F, in Arial, every cell aligned to the top so a label
// stays level with the first line of a value that takes several.
class Page
{
public:
    // Formats whole columns first, so the cells written later start from Arial 10 aligned to the
    // top and format() has only the differences to add.
    Page() : m_sheet(QString())
    {
        m_sheet.addWorkbook();
        m_sheet.selectRange(u"A:F"_s);
        m_sheet.setFontName(u"Arial"_s);
        m_sheet.setFontSize(10);
        m_sheet.setVerticalAlignment(SpreadsheetApplication::VerticalAlignment::Top);
        // Narrow enough for the page between its margins in every spreadsheet at full size.
        const double widths[] = {18, 22, 9, 16, 9, 14};
        // c counts from 0 for the array while columns are numbered from 1: c = 0 gives A:A the
        // width 18 and c = 5 gives F:F the width 14. The six widths add up to 88, so widening one
        // column means narrowing another to stay within the page.
        for (int c = 0; c < 6; ++c)
            m_sheet.setColumnWidth(CellRange::columnName(c + 1) + u':' + CellRange::columnName(c + 1),
                                   widths[c]);
    }

    // Rows and columns count from 1. The cell is styled even when the text is empty, and it is
    // left selected afterwards.
    void cell(int row, int column, const QString& text, const Look& look = Label)
    {
        // The selection has to come before format(), which takes no range and styles whatever is
        // selected.
        m_sheet.selectCell(row, column);
        format(look);
        if (!text.isEmpty())
            m_sheet.setCellText(row, column, text);
    }

    // Merged over columns first..last.
    void span(int row, int first, int last, const QString& text, const Look& look = Label)
    {
        // CellRange takes first row, first column, last row, last column, so the merge stays
        // within a single row.
        m_sheet.selectRange(CellRange{row, first, row, last}.address());
        m_sheet.mergeSelection();
        format(look);
        // The text goes to the first column, because a merged range shows the content of its top
        // left cell.
        if (!text.isEmpty())
            m_sheet.setCellText(row, first, text);
    }

    // A line to sign on, with what signs under it.
    void signature(int row, int first, int last, const QString& who)
    {
        // Takes two rows: the line is the bottom border of row, the caption goes into row + 1. The
        // caller must keep the row below free and count it in the last row given to save().
        border(row, first, last, u"bottom"_s);
        span(row + 1, first, last, who, Caption);
    }

    // Names its range itself instead of using the selection, so it can be called before or after
    // the cells of the row are written. side is the edge's name, "top" or "bottom" here.
    void border(int row, int first, int last, const QString& side)
    {
        m_sheet.workbook().applyStyle(CellRange{row, first, row, last}, {StyleChange::Border, side});
    }

    void height(int row, double points) { m_sheet.workbook().sheet().setRowHeight(row, points); }

    // A heading over the whole width, in a row of its own height with the text in its middle.
    void heading(int row, const QString& text, const Look& look, double points)
    {
        // span() must come first: the vertical alignment below acts on the selection, which has to
        // be the range just merged, and it replaces the top alignment set for the columns.
        span(row, 1, 6, text, look);
        m_sheet.setVerticalAlignment(SpreadsheetApplication::VerticalAlignment::Center);
        height(row, points);
    }

    // The workshop's name, address and contacts over a rule, rows 1 to 4.
    void letterhead()
    {
        // The name and address wrap, so a long one makes its row taller instead of being cut.
        // Content of the document proper starts at row 5 or below, under the rule of row 4.
        span(1, 1, 6, u"[OrgName]"_s, {14, true, false, Align::Center, true});
        span(2, 1, 6, u"[OrgAddress]"_s, {9, false, false, Align::Center, true});
        cell(3, 1, u"тел.:"_s, SmallRight);
        span(3, 2, 3, u"[OrgPhone]"_s, SmallText);
        cell(3, 4, u"факс:"_s, SmallRight);
        span(3, 5, 6, u"[OrgFax]"_s, SmallText);
        cell(4, 1, u"e-mail:"_s, SmallRight);
        span(4, 2, 6, u"[OrgMail]"_s, SmallText);
        border(4, 1, 6, u"bottom"_s);
    }

    // Receipt number, order number and a date in one row.
    void receiptLine(int row, const QString& dateToken)
    {
        // Fills the row from A to F. The date's token is a parameter because the receipt on
        // acceptance dates itself with [GetDate] and the one on issue with [Date]. The number
        // stands in column B, and barcode() relies on that.
        cell(row, 1, u"Квитанция №"_s, RightLabel);
        cell(row, 2, u"[DocNum]"_s, StrongValue);
        cell(row, 3, u"заказ №"_s, RightLabel);
        cell(row, 4, u"[HardwareId]"_s, Value);
        cell(row, 5, u"от"_s, RightLabel);
        cell(row, 6, dateToken, StrongValue);
    }

    // The receipt number's barcode under the number of the receipt line above, in a row as
    // high as the symbol and a little more.
    void barcode(int row)
    {
        // Column 2 matches the place of [DocNum] in receiptLine(), so this is called for the row
        // right after it: row 6 for the line, row 7 for the symbol.
        cell(row, 2, u"[DocNumBarcode]"_s);
        height(row, 38);
    }

    // Label in A, value over B..F.
    void field(int row, const QString& label, const QString& token, const Look& look = Text)
    {
        // The look applies to the value; the label keeps the plain one.
        cell(row, 1, label);
        span(row, 2, 6, token, look);
    }

    // Two labelled values in a row: the first over B..C, the second over E..F.
    void pair(int row, const QString& label, const QString& token, const QString& secondLabel,
              const QString& secondToken)
    {
        cell(row, 1, label);
        span(row, 2, 3, token, Text);
        cell(row, 4, secondLabel, RightLabel);
        span(row, 5, 6, secondToken, Text);
    }

    // A phone in B and another over D..F.
    void phones(int row, const QString& label, const QString& token, const QString& secondLabel,
                const QString& secondToken)
    {
        cell(row, 1, label);
        cell(row, 2, token, Text);
        cell(row, 3, secondLabel, RightLabel);
        span(row, 4, 6, secondToken, Text);
    }

    // To whom a letter goes, at the top right.
    void addressee(int row)
    {
        // Fills two rows, the name in row and the address in row + 1, and leaves columns A and B
        // empty.
        cell(row, 3, u"Кому:"_s, RightLabel);
        span(row, 4, 6, u"[ClientName]"_s, StrongText);
        cell(row + 1, 3, u"Адрес:"_s, RightLabel);
        span(row + 1, 4, 6, u"[ClientAddress]"_s, Text);
    }

    // The opening of a letter to the client, rows 1 to 16: letterhead, addressee, title,
    // greeting, the first sentence and the receipt and device it is about.
    void letter(const QString& title, const QString& subtitle, const QString& lead)
    {
        // addressee(6) takes rows 6 and 7, which is why the title stands in row 8. Rows 5, 10 and
        // 12 stay blank as spacing, and the letter's own text starts at row 17; adding a row here
        // means moving the rows in makeAttention() and makeSuccess() as well.
        letterhead();
        addressee(6);
        heading(8, title, {14, true, false, Align::Center, true}, 24);
        span(9, 1, 6, subtitle, Subtitle);
        cell(11, 1, u"Уважаемый(ая)"_s);
        span(11, 2, 6, u"[ClientName]"_s, StrongText);
        span(13, 1, 6, lead, Text);
        cell(14, 1, u"Квитанция №"_s);
        cell(14, 2, u"[DocNum]"_s, StrongValue);
        cell(14, 3, u"от"_s, RightLabel);
        cell(14, 4, u"[GetDate]"_s, Value);
        field(15, u"Аппарат:"_s, u"[HardwareFullName]"_s, StrongText);
        field(16, u"Заводской №:"_s, u"[HardwareNumber]"_s);
    }

    // Ends the page. lastRow bounds the print area from A1 to column F, so content below it would
    // not be printed: with 27 the area is A1:F27.
    void save(const QString& path, int lastRow)
    {
        XlsxWorkbook& book = m_sheet.workbook();
        // Full size: a receipt shrunk to its page prints its barcode too small to scan.
        PageSetup page;
        page.fitToPage = false;
        book.sheet().setPageSetup(page);
        book.setPrintArea(CellRange{1, 1, lastRow, 6});
        m_sheet.selectCell(1, 1);
        // Has to be set before saveAs(), so the file is written as a template, in keeping with the
        // .xltx names given in makeAll().
        book.setTemplate(true);
        m_sheet.saveAs(path);
    }

    OoxmlSpreadsheet& sheet() { return m_sheet; }

private:
    // Styles the current selection and only adds: a member left at its default is skipped, not
    // reset. Fine, for example, sets size 8 and wrapping and nothing else. Formatting a cell a
    // second time with a plainer Look would therefore leave its earlier bold or wrapping in place.
    void format(const Look& look)
    {
        if (look.size != 10)
            m_sheet.setFontSize(look.size);
        if (look.bold)
            m_sheet.setBold(true);
        if (look.italic)
            m_sheet.workbook().applyStyle(m_sheet.selection(), {StyleChange::Italic, true});
        if (look.align != Align::General)
            m_sheet.setHorizontalAlignment(look.align);
        if (look.wrap)
            m_sheet.workbook().applyStyle(m_sheet.selection(), {StyleChange::WrapText, true});
        if (look.shrink)
            m_sheet.workbook().applyStyle(m_sheet.selection(), {StyleChange::ShrinkToFit, true});
    }

    // Owned by the Page, so each document starts from a new workbook and no format or text carries
    // over from the one before.
    OoxmlSpreadsheet m_sheet;
};

// Set in 8 points without wrapping, so it stays a single line across the merged columns A to F.
const QString CutLine =
    u"- - - - - - - - - - - - - - - - - - линия отреза - - - - - - - - - - - - - - - - - -"_s;

} // namespace

void TemplateMaker::makeAll(const QString& folder)
{
    // mkpath() also creates missing parent folders and accepts a folder that already exists, so
    // the templates can be written again into the same place.
    QDir().mkpath(folder);
    const QDir dir(folder);
    makeGetting(dir.filePath(u"Getting.xltx"_s));
    makeSending(dir.filePath(u"Sending.xltx"_s));
    makeAttention(dir.filePath(u"Attention.xltx"_s));
    makeSuccess(dir.filePath(u"Success.xltx"_s));
    CounterTemplateMaker::makeAll(folder);
}

// One sheet in two parts: the client's receipt in rows 1 to 23, the cut line in row 25 and the
// workshop's stub in rows 27 to 38. Row numbers are literal, so inserting a row means renumbering
// those after it and the one given to save().
void TemplateMaker::makeGetting(const QString& path)
{
    Page p;
    p.letterhead();
    p.heading(5, u"КВИТАНЦИЯ О ПРИЕМЕ АППАРАТА В РЕМОНТ"_s, Title, 24);
    p.receiptLine(6, u"[GetDate]"_s);
    p.barcode(7);

    p.field(8, u"Заказчик:"_s, u"[ClientName]"_s, StrongText);
    p.field(9, u"Адрес:"_s, u"[ClientAddress]"_s);
    p.phones(10, u"Телефон дом.:"_s, u"[ClientHomePhone]"_s, u"раб.:"_s, u"[ClientWorkPhone]"_s);

    p.field(12, u"Аппарат:"_s, u"[HardwareFullName]"_s, StrongText);
    p.pair(13, u"Тип:"_s, u"[HardwareType]"_s, u"фирма:"_s, u"[HardwareFirm]"_s);
    p.pair(14, u"Модель:"_s, u"[HardwareModel]"_s, u"Заводской №:"_s, u"[HardwareNumber]"_s);
    p.field(15, u"Комплектность:"_s, u"[HardwareComplection]"_s);
    p.field(16, u"Неисправность:"_s, u"[HardwarePreDiagnose]"_s);
    p.field(17, u"Примечание:"_s, u"[Memo]"_s);
    p.phones(18, u"Мастер:"_s, u"[MasterName]"_s, u"тел.:"_s, u"[MasterPhone]"_s);
    // The device as it came in, when the desk photographed it; the row grows to the photos.
    p.cell(19, 2, u"[IntakePhotos3]"_s);

    // The free storage of one month stated here is the term makeAttention() calls expired and
    // makeSuccess() repeats, so a change of the period concerns all three texts.
    p.span(
        20, 1, 6,
        u"Условия ремонта. Аппарат принят без разборки и проверки внутренних неисправностей; заказчик "
        u"согласен, что неисправности, которые могут быть обнаружены при ремонте, возникли до приема "
        u"аппарата в ремонт. Стоимость ремонта определяется после диагностики и согласуется с заказчиком. "
        u"Аппарат выдается по предъявлении этой квитанции. Отремонтированный аппарат хранится в мастерской "
        u"бесплатно в течение одного месяца со дня уведомления заказчика о готовности."_s,
        Fine);
    // Both signatures share row 22, the client's over B..C and the receiver's over E..F; their
    // captions fill row 23.
    p.cell(22, 1, u"Аппарат сдал:"_s);
    p.signature(22, 2, 3, u"(подпись заказчика)"_s);
    p.cell(22, 4, u"Аппарат принял:"_s, RightLabel);
    p.signature(22, 5, 6, u"(подпись приемщика)"_s);

    p.span(25, 1, 6, CutLine, {8, false, false, Align::Center});
    p.span(27, 1, 6, u"КОРЕШОК КВИТАНЦИИ (остается в мастерской)"_s, {11, true, false, Align::Center, true});
    // The stub repeats the receipt's number and date from the same tokens, so the two halves can
    // be matched after they are cut apart.
    p.receiptLine(28, u"[GetDate]"_s);
    p.field(29, u"Заказчик:"_s, u"[ClientName]"_s, StrongText);
    p.phones(30, u"Телефон дом.:"_s, u"[ClientHomePhone]"_s, u"раб.:"_s, u"[ClientWorkPhone]"_s);
    p.field(31, u"Аппарат:"_s, u"[HardwareFullName]"_s);
    p.field(32, u"Заводской №:"_s, u"[HardwareNumber]"_s);
    p.field(33, u"Комплектность:"_s, u"[HardwareComplection]"_s);
    p.field(34, u"Неисправность:"_s, u"[RepairPreDiagnose]"_s);
    p.field(35, u"Мастер:"_s, u"[MasterFullName]"_s);
    p.span(37, 1, 3, u"С условиями ремонта согласен:"_s);
    p.signature(37, 4, 6, u"(подпись заказчика)"_s);
    // The last signature line is in row 37 and its caption in row 38, hence 38.
    p.save(path, 38);
}

// Here the document's own date is [Date], and the day of acceptance appears separately as
// [GetDate] in row 12.
void TemplateMaker::makeSending(const QString& path)
{
    Page p;
    p.letterhead();
    p.heading(5, u"КВИТАНЦИЯ О ВЫДАЧЕ АППАРАТА ИЗ РЕМОНТА"_s, Title, 24);
    p.receiptLine(6, u"[Date]"_s);
    p.barcode(7);

    p.field(8, u"Заказчик:"_s, u"[ClientName]"_s, StrongText);
    p.phones(9, u"Телефон дом.:"_s, u"[ClientHomePhone]"_s, u"раб.:"_s, u"[ClientWorkPhone]"_s);

    p.field(11, u"Аппарат:"_s, u"[HardwareFullName]"_s, StrongText);
    p.pair(12, u"Заводской №:"_s, u"[HardwareNumber]"_s, u"принят:"_s, u"[GetDate]"_s);
    p.field(13, u"Неисправность:"_s, u"[HardwarePreDiagnose]"_s);
    p.field(14, u"Выполнено:"_s, u"[HardwareDiagnose]"_s);
    p.field(15, u"Мастер:"_s, u"[MasterFullName]"_s);

    // Rows 18 and 19 follow the same columns, with the amount in B so the figures stand under each
    // other. The amounts shrink to fit, while the texts over C..F wrap.
    p.cell(17, 1, u"Стоимость работ:"_s);
    p.cell(17, 2, u"[RepairPrice]"_s, Value);
    p.span(17, 3, 6, u"[CapitalRepairPrice]"_s, Words);
    p.cell(18, 1, u"Стоимость деталей:"_s);
    p.cell(18, 2, u"[DetailsSumPrice]"_s, Value);
    p.span(18, 3, 6, u"[CapitalDetailsSumPrice]"_s, Words);
    p.cell(19, 1, u"Итого к оплате:"_s, {10, true});
    p.cell(19, 2, u"[FullPrice]"_s, {11, true, false, Align::General, false, true});
    // A top border on the total's row draws the rule between the two costs and their sum, across
    // the full width.
    p.border(19, 1, 6, u"top"_s);

    p.cell(21, 1, u"Гарантия:"_s, {10, true});
    p.cell(21, 2, u"[GuarantyOn]"_s, StrongValue);
    p.cell(21, 3, u"до"_s, RightLabel);
    p.cell(21, 4, u"[GuarantyUntil]"_s, StrongValue);
    p.span(22, 1, 6,
           u"Гарантия распространяется на выполненную работу и замененные детали. Гарантия не действует при "
           u"механических повреждениях, попадании внутрь аппарата жидкости, насекомых или посторонних "
           u"предметов, при нарушении пломб мастерской и следах ремонта в другом месте, а также при "
           u"нарушении правил эксплуатации. Гарантийный ремонт выполняется по предъявлении этой квитанции."_s,
           Fine);

    p.span(24, 1, 3, u"Аппарат получил, претензий не имею:"_s);
    p.signature(24, 4, 6, u"(подпись заказчика)"_s);
    p.cell(26, 1, u"Выдал:"_s);
    p.signature(26, 2, 3, u"(подпись)"_s);
    p.cell(26, 4, u"Гл. бухгалтер:"_s, RightLabel);
    p.span(26, 5, 6, u"[OrgBuh]"_s, Text);

    // The parts come last: the list goes on downwards, over further pages, in the formats of
    // its first row.
    p.span(29, 1, 6, u"ПЕРЕЧЕНЬ ЗАМЕНЕННЫХ ДЕТАЛЕЙ"_s, {11, true, false, Align::Center, true});
    // The headings cover the same columns as the list row below, B..E for the name and F for the
    // price, so both rows must be changed together.
    p.span(30, 2, 5, u"Наименование"_s, {10, true});
    p.cell(30, 6, u"Цена"_s, {10, true, false, Align::Right});
    p.border(30, 2, 6, u"bottom"_s);
    // This single row serves as the pattern for the whole list. Nothing may be placed beneath it,
    // as the parts continue downwards from here.
    p.span(31, 2, 5, u"[DropDownDetailList]"_s, Text);
    p.cell(31, 6, u"[DropDownDetailPrice]"_s, {10, false, false, Align::Right, false, true});
    p.save(path, 31);
}

// letter() fills rows 1 to 16, and this method adds the sum due, the terms, the contacts and the
// signature from row 17 on.
void TemplateMaker::makeAttention(const QString& path)
{
    Page p;
    p.letter(u"ПРЕДУПРЕЖДЕНИЕ"_s, u"о необходимости получить аппарат из ремонта"_s,
             u"Ремонт Вашего аппарата выполнен:"_s);
    p.field(17, u"К оплате:"_s, u"[FullPrice]"_s, StrongText);

    p.span(
        19, 1, 6,
        u"Аппарат до настоящего времени не получен, хотя срок его бесплатного хранения истек. Просим "
        u"получить аппарат и оплатить ремонт в течение двух недель со дня получения этого предупреждения."_s,
        Text);
    p.span(20, 1, 6,
           u"Обращаем Ваше внимание: в соответствии со статьей 738 Гражданского кодекса Российской Федерации "
           u"по истечении двух месяцев со дня этого предупреждения мастерская вправе продать аппарат, а "
           u"вырученную сумму за вычетом причитающихся мастерской платежей внести в депозит."_s,
           Text);

    p.field(22, u"Адрес мастерской:"_s, u"[OrgAddress]"_s);
    p.field(23, u"Телефон:"_s, u"[OrgPhone]"_s);

    p.cell(25, 1, u"Директор"_s);
    // The caption lands in row 26, between the signature line and the date, so the date has to
    // wait until row 27.
    p.signature(25, 2, 3, u"(подпись)"_s);
    p.span(25, 4, 6, u"[OrgDirector]"_s, Text);
    p.cell(27, 1, u"Дата:"_s);
    p.cell(27, 2, u"[Date]"_s, Value);
    p.save(path, 27);
}

// Also continues from row 17 after letter(). Unlike the warning it has no line to sign on: the
// director's name is printed beside the date in row 27, which is the last row to print.
void TemplateMaker::makeSuccess(const QString& path)
{
    Page p;
    p.letter(u"УВЕДОМЛЕНИЕ"_s, u"о выполнении заказа"_s, u"Сообщаем, что ремонт Вашего аппарата выполнен."_s);
    p.field(17, u"Выполнено:"_s, u"[HardwareDiagnose]"_s);
    p.field(18, u"Мастер:"_s, u"[MasterName]"_s);
    p.field(19, u"К оплате:"_s, u"[FullPrice]"_s, StrongText);

    p.span(21, 1, 6,
           u"Просим получить аппарат в мастерской в течение одного месяца. При себе необходимо иметь "
           u"квитанцию о приеме аппарата в ремонт."_s,
           Text);
    p.field(23, u"Адрес мастерской:"_s, u"[OrgAddress]"_s);
    p.field(24, u"Телефон:"_s, u"[OrgPhone]"_s);
    p.field(25, u"e-mail:"_s, u"[OrgMail]"_s);

    p.cell(27, 1, u"Дата:"_s);
    p.cell(27, 2, u"[Date]"_s, Value);
    p.cell(27, 3, u"Директор"_s, RightLabel);
    p.span(27, 4, 6, u"[OrgDirector]"_s, Text);
    p.save(path, 27);
}

} // namespace korvel
