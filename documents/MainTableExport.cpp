#include "documents/MainTableExport.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
constexpr double SheetWidthInCharacters = 81.5;
// Rows 1 and 2 hold the merged titles and row 5 the headers; nothing is written to rows 3 and 4.
constexpr int FirstDataRow = 6;
constexpr int HeaderRow = 5;
constexpr int White = 2;
constexpr int Grey = 16;

// A date written in a format of fixed width made of dd, MM, yyyy and separators, as the
// locale's short formats are; read by hand, as the general parser costs more than the rest
// of a cell's export. None when the format or the text is of another shape, or the date
// does not exist: the general parser decides those.
std::optional<QDate> fixedWidthDate(QStringView text, QStringView format)
{
    if (text.size() != format.size())
        return std::nullopt;
    int day = -1;
    int month = -1;
    int year = -1;
    for (qsizetype i = 0; i < format.size();) {
        const QChar f = format[i];
        if (!f.isLetter() && f != u'\'') {
            if (text[i] != f)
                return std::nullopt;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == f)
            ++run;
        int* field = nullptr;
        if (f == u'd' && run == 2)
            field = &day;
        else if (f == u'M' && run == 2)
            field = &month;
        else if (f == u'y' && run == 4)
            field = &year;
        if (!field || *field >= 0)
            return std::nullopt;
        int value = 0;
        for (qsizetype k = i; k < i + run; ++k) {
            const char16_t c = text[k].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        *field = value;
        i += run;
    }
    const QDate date(year, month, day);
    if (day < 0 || month < 0 || year < 0 || !date.isValid())
        return std::nullopt;
    return date;
}
// The width, in characters of the sheet's default font, a value of the type needs in the list's
// Tahoma 8: with many columns shown their share of the page would print dates and numbers
// as "###". The page is then fitted to their sum.
double leastWidth(ColumnType type)
{
    switch (type) {
    case ColumnType::Date:
        return 8.5; // "31.12.2026"
    case ColumnType::Key:
    case ColumnType::Integer:
        return 6; // seven digits
    case ColumnType::Real:
        return 8; // "1234567,89"
    default:
        return 0;
    }
}

} // namespace

MainTableExport::MainTableExport(SpreadsheetFactory spreadsheet)
    : m_spreadsheet(std::move(spreadsheet)), m_processEvents([] {
          if (QCoreApplication::instance())
              QCoreApplication::processEvents();
      })
{}

QString MainTableExport::title(int selectionMode)
{
    // An unknown mode gives an empty text, and the title row then stays blank.
    switch (selectionMode) {
    case 1:
        return u"список устройств в ремонте"_s;
    case 2:
        return u"список отремонтированных устройств"_s;
    case 3:
        return u"список устройств, находящихся на гарантии"_s;
    case 4:
        return u"список устройств в архиве"_s;
    case 5:
        return u"список устройств в корзине"_s;
    default:
        return {};
    }
}

QVariant MainTableExport::cellValue(const QAbstractItemModel& model, int row, int column, ColumnType type)
{
    const QModelIndex index = model.index(row, column);
    QVariant value = model.data(index, Qt::EditRole);
    if (!value.isValid())
        value = model.data(index, Qt::DisplayRole);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.isEmpty())
            return {};
        // Dates come as text from SQLite (ISO) or from a display role (short format).
        if (type == ColumnType::Date && text.size() == 10 && text[0].isDigit()) {
            QDate date = QDate::fromString(text, Qt::ISODate);
            if (!date.isValid()) {
                const QLocale locale;
                const QString format = locale.dateFormat(QLocale::ShortFormat);
                const std::optional<QDate> quick = fixedWidthDate(text, format);
                date = quick ? *quick : locale.toDate(text, format);
            }
            if (date.isValid())
                return date;
        }
    }
    return value;
}

QString MainTableExport::exportTable(const QAbstractItemModel& model, const QStringList& titles,
                                     const QList<int>& pixelWidths, const QList<ColumnType>& types,
                                     int selectionMode)
{
    if (model.rowCount() == 0)
        return {};
    BusyGuard busy(m_busy, m_progress);
    std::unique_ptr<SpreadsheetApplication> sheet = m_spreadsheet();
    sheet->addWorkbook();
    fill(*sheet, model, titles, pixelWidths, types, selectionMode);
    sheet->selectCell(1, 1);
    sheet->setDocumentName(u"Список устройств"_s);
    // Writing a long list takes longer than filling it: the bar starts again for the file.
    sheet->setWriteProgress(fileProgress());
    QString shown = sheet->show();
    if (m_progress)
        m_progress(0, u" "_s);
    return shown;
}

std::function<void(double)> MainTableExport::fileProgress() const
{
    return [this, written = -1](double done) mutable {
        const int percent = std::clamp(int(std::lround(done * 100)), 0, 100);
        if (percent == written)
            return;
        written = percent;
        if (m_progress)
            m_progress(percent, u" "_s);
        if (m_processEvents)
            m_processEvents();
    };
}

void MainTableExport::fill(SpreadsheetApplication& sheet, const QAbstractItemModel& model,
                           const QStringList& titles, const QList<int>& pixelWidths,
                           const QList<ColumnType>& types, int selectionMode)
{
    using H = SpreadsheetApplication::HorizontalAlignment;
    const int columns = int(titles.size());
    if (columns == 0)
        return;
    const QString last = CellRange::columnName(columns);

    // Whole columns rather than the data block, so each new cell takes the look of its
    // column and the rows go in at once.
    sheet.selectRange(u"A:"_s + last);
    sheet.setHorizontalAlignment(H::Left);

    double total = 0;
    for (int i = 0; i < columns; ++i)
        total += pixelWidths.value(i);
    for (int i = 1; i <= columns; ++i) {
        const QString letter = CellRange::columnName(i);
        if (total > 0)
            sheet.setColumnWidth(letter + u':' + letter,
                                 std::max(pixelWidths.value(i - 1) * SheetWidthInCharacters / total,
                                          leastWidth(types.value(i - 1, ColumnType::Text))));
        sheet.selectCell(HeaderRow, i);
        sheet.setHorizontalAlignment(H::Center);
        sheet.setSelectionValue(titles[i - 1]);
        sheet.setBold(true);
        sheet.setFontColorIndex(White);
        sheet.setFillColorIndex(Grey);
    }

    sheet.selectAll();
    sheet.setFontName(u"Tahoma"_s);
    sheet.setFontSize(8);

    sheet.selectRange(u"A1:"_s + last + u'1');
    sheet.mergeSelection();
    sheet.setSelectionValue(title(selectionMode));
    sheet.setBold(true);
    sheet.setHorizontalAlignment(H::Center);

    sheet.selectRange(u"A2:"_s + last + u'2');
    sheet.mergeSelection();
    sheet.setSelectionValue(u"генерировано программой Корвель 2"_s);
    sheet.setFontSize(6);
    sheet.setHorizontalAlignment(H::Center);
    sheet.setVerticalAlignment(SpreadsheetApplication::VerticalAlignment::Top);

    // A list of many pages: its heading on each, each numbered, the columns one page wide.
    PageSetup page;
    page.landscape = true;
    page.fitWidth = 1;
    page.fitHeight = 0;
    page.left = page.right = 0.5;
    page.top = page.bottom = 0.75;
    sheet.setPageSetup(page);
    // The list alone: the look given to whole columns would let a spreadsheet print more.
    sheet.setPrintArea({1, 1, FirstDataRow + model.rowCount() - 1, columns});
    sheet.setPrintTitleRows(HeaderRow, HeaderRow);
    sheet.setHeaderFooter(HeaderFooter::numberedPages(u"Tahoma"_s, 8));

    const int rows = model.rowCount();
    ProgressSteps steps(m_progress, rows);
    QVariantList values(columns);
    for (int k = 0; k < rows; ++k) {
        for (int i = 0; i < columns; ++i)
            values[i] = cellValue(model, k, i, types.value(i, ColumnType::Text));
        sheet.setRowValues(FirstDataRow + k, 1, values);
        if (steps.done(k) && m_processEvents)
            m_processEvents();
    }
}

} // namespace korvel
