#pragma once

// A counter printer's document for one order: a roll receipt or a device label filled from
// its template in the Documents folder, by the same scan and macros as the sheet documents,
// then drawn as the printer's dots.

#include "counterprint/MonoRaster.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"

#include <QDate>
#include <memory>

namespace korvel {

class CounterDocument
{
public:
    enum Kind
    {
        ReceiptOnAcceptance,
        ReceiptOnIssue,
        Label,
    };

    // The template file, in documents, for the kind on a roll (58 or 80 mm) or a label
    // (58 x 40 or 40 x 30 mm, by the label's width: 40 and below takes the small one).
    static QString templatePath(const QString& documentsFolder, Kind kind, int paperWidthMm);
    static QString title(Kind kind);

    // Throws DocumentError (TemplateError for a template that does not open) like the sheet
    // documents do; a missing template says so with its path.
    CounterDocument(const QString& templatePath, const DocumentGenerator::Order& order, const QDate& today,
                    const QString& title);

    // A page that tries a printer out: its name and place, the alphabet, digits, a barcode,
    // on the printer's roll or label.
    static std::shared_ptr<CounterDocument> testPage(const QString& where, bool label, int paperWidthMm);

    OoxmlSpreadsheet& sheet() { return *m_sheet; }
    const OoxmlSpreadsheet& sheet() const { return *m_sheet; }
    // The document drawn at dpi: a roll widthDots wide as long as its content, or a label.
    MonoRaster roll(int dpi, int widthDots) const;
    MonoRaster label(int dpi, int widthDots) const;
    // The name it goes by: the title and the receipt number ("Этикетка аппарата № 154").
    QString name() const { return m_name; }

private:
    CounterDocument(std::unique_ptr<OoxmlSpreadsheet> sheet, QString name);

    std::unique_ptr<OoxmlSpreadsheet> m_sheet;
    QString m_name;
};

} // namespace korvel
