#include "counterprint/CounterDocument.h"

#include "core/Exception.h"
#include "counterprint/PageRaster.h"
#include "data/OrderSummaryCode.h"
#include "documents/TemplateDiagnosis.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace korvel {

QString CounterDocument::templatePath(const QString& documentsFolder, Kind kind, int paperWidthMm)
{
    QString name;
    switch (kind) {
    case ReceiptOnAcceptance:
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
    if (!QFileInfo(templatePath).isFile())
        throw DocumentError(u"Файл шаблона ("_s + QDir::toNativeSeparators(templatePath) +
                            u") не обнаружен."_s);
    try {
        m_sheet->openTemplate(templatePath);
    } catch (const TemplateError&) {
        throw;
    } catch (const DocumentError& e) {
        throw TemplateDiagnosis::errorFor(templatePath, e);
    }
    m_sheet->setPageLimit(DocumentGenerator::PageLimit);
    MacroExpander macros(*m_sheet, order.attributes, order.parts, order.currencySuffix);
    macros.setToday([today] { return today; });
    macros.setIntakeDate(order.intakeDate);
    DocumentGenerator generator(QString(), {});
    generator.setProcessEvents({});
    generator.fill(*m_sheet, macros);
    m_sheet->calculate(QDateTime(today, QTime::currentTime()));
    m_sheet->fitWrittenRows();
    const QString number = order.attributes ? order.attributes(OrderSummaryCode::ReceiptNumber) : QString();
    m_name = title;
    if (!number.isEmpty())
        m_name += u" № "_s + number;
    m_sheet->setDocumentName(m_name);
}

MonoRaster CounterDocument::roll(int dpi, int widthDots) const
{
    return PageRaster(m_sheet->workbook(), dpi, DocumentGenerator::PageLimit).roll(widthDots);
}

MonoRaster CounterDocument::label(int dpi, int widthDots) const
{
    return PageRaster(m_sheet->workbook(), dpi, DocumentGenerator::PageLimit).label(widthDots);
}

} // namespace korvel
