/*
 * Exports two reference lists, firms under their categories and device types, each into a new
 * workbook that is then shown. Both exports read all their names before adding the workbook, then
 * write a title, the lines and a closing note. The final order of names comes from
 * CompareRussian(), not from the queries.
 */
#include "documents/ReferenceListExport.h"

#include "data/Database.h"
#include "data/RussianCollation.h"
#include "documents/SpreadsheetApplication.h"

#include <QLocale>
#include <QSqlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

struct Named
{
    qint64 id;
    QString name;
};

// The trees sort their lines by text as they are added.
void sortByName(QList<Named>& list)
{
    // Stable, so names that compare equal keep the order the query gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](const Named& a, const Named& b) { return CompareRussian(a.name, b.name) < 0; });
}

QList<Named> named(const Database& db, const QString& sql)
{
    QList<Named> list;
    QSqlQuery q = db.query(sql);
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    sortByName(list);
    return list;
}

// Moves the selection to the cell it writes, which is why the exports select the first cell again
// before show().
void put(SpreadsheetApplication& sheet, int row, int column, const QString& text)
{
    sheet.selectCell(row, column);
    sheet.setSelectionValue(text);
}

} // namespace

QList<ReferenceListExport::Line> ReferenceListExport::firmLines(const Database& db)
{
    QList<Line> lines;
    for (const Named& category : named(db, u"SELECT Id, Name FROM Categories ORDER BY Id"_s)) {
        lines.append({category.name, true});
        const QList<Named> firms =
            named(db, u"SELECT Id, Name FROM Firms WHERE Category = %1 ORDER BY Name"_s.arg(category.id));
        // A category without firms still gets a line below it, placed in the firms' column.
        if (firms.isEmpty())
            lines.append({u"пусто"_s, false});
        for (const Named& firm : firms)
            lines.append({firm.name, false});
    }
    return lines;
}

QStringList ReferenceListExport::typeNames(const Database& db)
{
    QStringList names;
    for (const Named& type : named(db, u"SELECT Id, Name FROM Types ORDER BY Id"_s))
        names << type.name;
    return names;
}

QString ReferenceListExport::exportFirms(SpreadsheetApplication& sheet, const Database& db,
                                         const ProgressReport& progress)
{
    const QList<Line> lines = firmLines(db);
    sheet.addWorkbook();
    put(sheet, 1, 1, u"Список фирм-производителей оборудования"_s);
    const int n = int(lines.size());
    ProgressSteps steps(progress, n);
    for (int k = 0; k < n; ++k) {
        // Line k goes to row k + 3, leaving row 2 blank. Four lines fill rows 3 to 6, and the note
        // at n + 5 lands in row 9 after two blank rows.
        sheet.setRowValues(k + 3, lines[k].isCategory ? 1 : 2, {lines[k].text});
        steps.done(k);
    }
    put(sheet, n + 5, 1, u"Список сгенерирован программой Корвель"_s);
    // Sent after the last step so that the caller's indicator ends at zero with a blank text.
    if (progress)
        progress(0, u" "_s);
    sheet.selectCell(1, 1);
    // Has to come before show(), which names the file after it, and replaces any name
    // addWorkbook() filled in.
    sheet.setDocumentName(u"Список фирм"_s);
    return sheet.show();
}

QString ReferenceListExport::exportTypes(SpreadsheetApplication& sheet, const Database& db,
                                         const ProgressReport& progress)
{
    const QStringList names = typeNames(db);
    sheet.addWorkbook();
    put(sheet, 1, 1, u"Список типов устройств"_s);
    const int n = int(names.size());
    ProgressSteps steps(progress, n);
    for (int k = 0; k < n; ++k) {
        sheet.setRowValues(k + 3, 1, {names[k]});
        steps.done(k);
    }
    // With no types at all the note stands in row 5.
    put(sheet, n + 5, 1, u"Список сгенерирован программой Корвель"_s);
    if (progress)
        progress(0, u" "_s);
    sheet.selectCell(1, 1);
    sheet.setDocumentName(u"Список типов устройств"_s);
    return sheet.show();
}

} // namespace korvel
