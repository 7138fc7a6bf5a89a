// The template scan with its control commands and the macros, on a sheet and an order made
// from the input. Each line is a cell, "B5 text" (a line without a reference goes to the
// next row of column A); "=value" lines give the text every order attribute takes and
// "+name" lines add a part, so the order's own values may look like tokens and commands too.

#include "core/Exception.h"
#include "documents/DocumentGenerator.h"
#include "documents/MacroExpander.h"
#include "documents/OoxmlSpreadsheet.h"

#include <QDate>
#include <QRegularExpression>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QRegularExpression reference(u"^([A-Za-z]{1,3}[0-9]{1,7}) (.*)$"_s,
                                              QRegularExpression::DotMatchesEverythingOption);
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        korvel::OoxmlSpreadsheet sheet(QString{});
        sheet.addWorkbook();
        QString value;
        QList<korvel::MacroExpander::Part> parts;
        int nextRow = 1;
        const QStringList lines = input.split(u'\n');
        for (const QString& line : lines) {
            if (line.startsWith(u'=')) {
                value = line.mid(1);
            } else if (line.startsWith(u'+')) {
                if (parts.size() < 1000)
                    parts.append({line.mid(1), double(parts.size()) / 4});
            } else if (const QRegularExpressionMatch m = reference.match(line); m.hasMatch()) {
                try {
                    const korvel::CellRange cell = korvel::CellRange::parse(m.captured(1));
                    sheet.setCellText(cell.firstRow, cell.firstColumn, m.captured(2));
                } catch (const korvel::DocumentError&) {
                }
            } else {
                sheet.setCellText(nextRow++, 1, line);
            }
        }
        korvel::MacroExpander macros(
            sheet, [&value](int) { return value; }, [&parts] { return parts; }, u" руб."_s);
        macros.setToday([] { return QDate(2026, 3, 8); });
        korvel::DocumentGenerator generator(QString{}, {});
        generator.setProcessEvents({});
        generator.fill(sheet, macros);
    } catch (const korvel::Exception&) {
    }
    return 0;
}
