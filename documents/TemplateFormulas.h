#pragma once

// The formulas a template may hold, computed once the document is filled, so that what the
// program draws is what a spreadsheet shows after computing them on opening: each formula
// cell keeps its formula and gets its value beside it. What can be computed is
// FormulaParser's; shared formulas are taken apart by their offsets. Anything else is
// refused by name, so the desk learns which cell of which template to change rather than
// printing a value the template was saved with.

#include <QDateTime>

namespace korvel {

class XlsxWorkbook;

class TemplateFormulas
{
public:
    // Throws DocumentError naming the file, the cell and what cannot be computed.
    static void calculate(XlsxWorkbook& book, const QDateTime& now);
};

} // namespace korvel
