/*
 * Makes the order's document as PDF bytes without showing it to anyone. The normal document
 * generator fills the template, but its sheet gets a presenter that writes a PDF into a temporary
 * folder. An empty array means that the template, the order or the finished PDF was not there.
 */
#include "notify/NoticePdf.h"

#include "data/Addition.h"
#include "data/Database.h"
#include "documents/DocumentGenerator.h"
#include "documents/MacroExpander.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "register/MainTableQuery.h"
#include "register/OrderAttribute.h"
#include "settings/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace korvel {

QByteArray NoticePdf::make(const Database& db, const Settings& settings, const QString& programFolder,
                           qint64 orderId)
{
    // This generator serves only to locate the template, so it gets no sheet factory.
    DocumentGenerator generator(programFolder, nullptr);
    const QString templatePath = generator.templatePath(DocumentGenerator::Success);
    if (!QFileInfo(templatePath).isFile())
        return {};
    QSqlQuery q = db.query(MainTableQuery::forOrder(orderId));
    if (!q.next())
        return {};
    const QSqlRecord order = q.record();
    q.finish();
    // The folder is deleted with everything in it when the function returns, so the PDF is read
    // into memory before that.
    QTemporaryDir dir;
    QString pdf = dir.filePath(u"notice.pdf"_s);
    const OrderAttribute attr(db, settings);
    DocumentGenerator made(programFolder, [&dir, &pdf] {
        auto sheet = std::make_unique<OoxmlSpreadsheet>(dir.path());
        sheet->setPresenter([&pdf](OoxmlSpreadsheet& filled) {
            SheetRenderer(filled.workbook(), filled.pageLimit()).writePdf(pdf);
            return pdf;
        });
        return sheet;
    });
    made.setProcessEvents([] {});
    // attr and the temporary folder are captured by reference, so both must outlive this call.
    made.generate(DocumentGenerator::Success,
                  {[&attr, order](int code) { return attr.value(order, code); },
                   MacroExpander::partsFromDatabase(db, orderId), CurrencySuffix(settings),
                   [order] { return order.value(u"GetDate"_s).toDate(); }});
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace korvel
