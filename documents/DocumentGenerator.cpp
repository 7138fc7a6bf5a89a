#include "documents/DocumentGenerator.h"

#include "documents/BusyGuard.h"

#include "data/Interaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

} // namespace

DocumentGenerator::DocumentGenerator(QString programFolder, SpreadsheetFactory spreadsheet)
    : m_programFolder(std::move(programFolder)), m_spreadsheet(std::move(spreadsheet)), m_processEvents([] {
          if (QCoreApplication::instance())
              QCoreApplication::processEvents();
      })
{}

QString DocumentGenerator::templateName(int tag)
{
    switch (tag) {
    case Getting:
        return u"Documents/Getting.xltx"_s;
    case Sending:
        return u"Documents/Sending.xltx"_s;
    case Attention:
        return u"Documents/Attention.xltx"_s;
    case Success:
        return u"Documents/Success.xltx"_s;
    default:
        return {};
    }
}

QString DocumentGenerator::title(int tag)
{
    switch (tag) {
    case Getting:
        return u"Квитанция о получении в ремонт"_s;
    case Sending:
        return u"Квитанция о выдаче аппарата"_s;
    case Attention:
        return u"Предупреждение клиенту о задержке"_s;
    case Success:
        return u"Уведомление о выполнении заказа"_s;
    default:
        return {};
    }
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
    if (!QFileInfo(path).isFile()) {
        ShowInfo(u"Файл шаблона квитанции ("_s + path + u") не обнаружен."_s, u"Печать квитанции"_s, true);
        return {};
    }

    BusyGuard busy(m_busy, m_progress);
    std::unique_ptr<SpreadsheetApplication> sheet = m_spreadsheet();
    sheet->openTemplate(path);
    MacroExpander macros(*sheet, order.attributes, order.parts, order.currencySuffix);
    if (m_today)
        macros.setToday(m_today);
    fill(*sheet, macros);

    sheet->selectCell(1, 1);
    progress(0);
    const QString number = order.attributes ? order.attributes(0) : QString();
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
    // Scanned from A1, so a used range that starts further in is covered too.
    const int rows = used->lastRow;
    const int columns = used->lastColumn;

    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QString text = sheet.cellText(r, c);
            if (text.isEmpty() || isWholeNumber(text))
                continue;
            const QString upper = text.toUpper();
            if (upper == StopString) {
                sheet.setCellText(r, c, QString());
                break;
            }
            if (upper == StopDocument) {
                sheet.setCellText(r, c, QString());
                return;
            }
            if (text.size() > 12 && upper.startsWith(SkipStrings)) {
                const qsizetype equals = text.indexOf(u'=');
                bool ok = false;
                const int skip = equals < 0 ? 0 : text.mid(equals + 1).toInt(&ok);
                if (ok) {
                    sheet.setCellText(r, c, QString());
                    r = std::max(0, r + skip);
                    break;
                }
            }
            macros.expand(r, c, upper);
            if (m_processEvents)
                m_processEvents();
        }
        progress(std::min(100, int(std::lround(r * 100.0 / rows))));
    }
}

} // namespace korvel
