/*
 * Makes an order's document from a template and shows it. generate() finds the template by tag,
 * opens it through the spreadsheet factory, lets fill() scan the cells and pass their text to the
 * macros, then computes the formulas, names the document and shows it. The order matters: formulas
 * read the values the macros wrote, so they are computed after the scan. The callbacks for
 * progress, busy state and events are optional and tested before use.
 */
#include "documents/DocumentGenerator.h"

#include "core/Exception.h"
#include "documents/TemplateDiagnosis.h"

#include "documents/BusyGuard.h"

#include "data/Interaction.h"
#include "data/OrderSummaryCode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The documents by tag: template file and the menu command's text.
struct Kind
{
    int tag;
    const char16_t* file;
    const char16_t* title;
};
constexpr Kind Kinds[] = {
    {DocumentGenerator::Getting, u"Getting.xltx", u"Квитанция о получении в ремонт"},
    {DocumentGenerator::Sending, u"Sending.xltx", u"Квитанция о выдаче аппарата"},
    {DocumentGenerator::Attention, u"Attention.xltx", u"Предупреждение клиенту о задержке"},
    {DocumentGenerator::Success, u"Success.xltx", u"Уведомление о выполнении заказа"},
};

// Null for an unknown tag, which templateName() and title() turn into an empty text; generate()
// then returns before touching anything.
const Kind* kindOf(int tag)
{
    for (const Kind& k : Kinds)
        if (k.tag == tag)
            return &k;
    return nullptr;
}

// Lets fill() pass over plain numbers: "125" is skipped, while "12.5" or a number beyond 64 bits
// still goes to the macros.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

} // namespace

// The default event handler does nothing without an application object, so the generator also runs
// where there is none.
DocumentGenerator::DocumentGenerator(QString programFolder, SpreadsheetFactory spreadsheet)
    : m_programFolder(std::move(programFolder)), m_spreadsheet(std::move(spreadsheet)), m_processEvents([] {
          if (QCoreApplication::instance())
              QCoreApplication::processEvents();
      })
{}

QString DocumentGenerator::templateName(int tag)
{
    const Kind* kind = kindOf(tag);
    return kind ? u"Documents/"_s + QString::fromUtf16(kind->file) : QString();
}

QString DocumentGenerator::title(int tag)
{
    const Kind* kind = kindOf(tag);
    return kind ? QString::fromUtf16(kind->title) : QString();
}

QString DocumentGenerator::templatePath(int tag) const
{
    const QString name = templateName(tag);
    return name.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(m_programFolder).filePath(name));
}

void DocumentGenerator::progress(int percent)
{
    if (m_progress)
        m_progress(percent, u" "_s);
}

QString DocumentGenerator::generate(int tag, const Order& order)
{
    const QString path = templatePath(tag);
    if (path.isEmpty())
        return {};
    // Tested before the window is switched busy, so the message appears over a window still
    // enabled.
    if (!QFileInfo(path).isFile()) {
        ShowInfo(u"Файл шаблона квитанции ("_s + path + u") не обнаружен."_s, u"Печать квитанции"_s, true);
        return {};
    }

    // Declared before the spreadsheet and so destroyed after it: the window stays busy through
    // show() and until the spreadsheet object is gone.
    BusyGuard busy(m_busy, m_progress);
    std::unique_ptr<SpreadsheetApplication> sheet = m_spreadsheet();
    try {
        sheet->openTemplate(path);
    } catch (const TemplateError&) {
        // Passed on unchanged; other document errors are replaced by what the diagnosis makes of
        // the path and the error.
        throw;
    } catch (const DocumentError& e) {
        throw TemplateDiagnosis::errorFor(path, e);
    }
    // A receipt of a few thousand parts fits; a cell far out in a template would send
    // hundreds of thousands of pages to the printer.
    sheet->setPageLimit(PageLimit);
    MacroExpander macros(*sheet, order.attributes, order.parts, order.currencySuffix);
    if (m_today)
        macros.setToday(m_today);
    macros.setIntakeDate(order.intakeDate);
    macros.setIntakePhotos(order.intakePhotos);
    fill(*sheet, macros);
    // The template's formulas from the values just written, as the spreadsheet would show them.
    const QDate today = m_today ? m_today() : QDate::currentDate();
    // The date follows setToday() when it is set, as the macros' date does; the time is always the
    // clock's.
    sheet->calculate(QDateTime(today, QTime::currentTime()));

    sheet->selectCell(1, 1);
    progress(0);
    // Without an attribute source or a number, the document is named by its title alone.
    const QString number = order.attributes ? order.attributes(OrderSummaryCode::OrderNumber) : QString();
    sheet->setDocumentName(number.isEmpty() ? title(tag) : title(tag) + u" № "_s + number);
    return sheet->show();
}

void DocumentGenerator::fill(SpreadsheetApplication& sheet, MacroExpander& macros)
{
    static const QString StopString = u"[STOPSTRING]"_s;
    static const QString StopDocument = u"[STOPDOCUMENT]"_s;
    static const QString SkipStrings = u"[SKIPSTRINGS]"_s;

    progress(0);
    const std::optional<CellRange> used = sheet.usedRange();
    if (!used)
        return;
    // Scanned from A1, so a used range that starts further in is covered too. Only the cells
    // present are visited: a lone cell far out costs one step, not the box up to it.
    const int rows = used->lastRow;
    const int columns = used->lastColumn;

    for (std::optional<int> row = sheet.nextUsedRow(1); row && *row <= rows;) {
        // A copy, because a skip command moves it ahead before the next row is looked up.
        int r = *row;
        for (std::optional<int> column = sheet.nextUsedColumn(r, 1); column && *column <= columns;
             column = sheet.nextUsedColumn(r, *column + 1)) {
            const int c = *column;
            const QString text = sheet.cellText(r, c);
            if (text.isEmpty() || isWholeNumber(text))
                continue;
            const QString upper = text.toUpper();
            if (upper == StopString) {
                sheet.setCellText(r, c, QString());
                // Leaves only the columns; the progress and the step to the next row below still
                // run.
                break;
            }
            if (upper == StopDocument) {
                sheet.setCellText(r, c, QString());
                return;
            }
            if (text.size() > 12 && upper.startsWith(SkipStrings)) {
                const qsizetype equals = text.indexOf(u'=');
                bool ok = false;
                // Without "=" or with an unreadable number, ok stays false and the text goes to
                // the macros like any other.
                const int skip = equals < 0 ? 0 : text.mid(equals + 1).toInt(&ok);
                if (ok) {
                    // In row 5, "[SkipStrings]=3" makes r 8, so the search goes on from row 9. A
                    // negative count becomes 0 and just ends the row.
                    sheet.setCellText(r, c, QString());
                    // Rows only go down, and no further than the sheet has.
                    r += std::clamp(skip, 0, CellRange::MaxRow);
                    break;
                }
            }
            macros.expand(r, c, upper);
            if (m_processEvents)
                m_processEvents();
        }
        // Row 10 of 40 reports 25. A skip can carry r past the last row, hence the cap at 100.
        progress(std::min(100, int(std::lround(r * 100.0 / rows))));
        row = sheet.nextUsedRow(r + 1);
    }
}

} // namespace korvel
